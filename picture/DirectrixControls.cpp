#include "picture/DirectrixControls.h"

#include <array>

#include "exercise/DirectrixKeypad.h"
#include "picture/DirectrixDrawing.h"

namespace tanrelo::directrix {

namespace {

template <int D>
std::uint32_t DigitKey(TDirectrixDrawing& drawing, const TPress&) {
  drawing.Model().Digit(D);
  return kShownEntry;
}

template <void (Exercise::*Handler)()>
std::uint32_t Key(TDirectrixDrawing& drawing, const TPress&) {
  (drawing.Model().*Handler)();
  return kShownEntry;
}

template <Sbn B>
std::uint32_t Selector(TDirectrixDrawing& drawing, const TPress&) {
  drawing.Model().Click(B);
  return kShownEntry;
}

std::uint32_t KetteiKey(TDirectrixDrawing& drawing, const TPress&) {
  // Fixing the conditions draws a fresh grid with ℓ, the kept hits and F and
  // blanks the strip; moving the selection changes the entry alone.
  if (drawing.BtnKetteiClick() == Kettei::Fixed) return kShownEntry | kShownPicture | kShownStrip;
  return kShownEntry;
}

std::uint32_t SaiKey(TDirectrixDrawing& drawing, const TPress& press) {
  drawing.Model().Syokika(press.ScrollPosition);
  return kShownEntry;
}

std::uint32_t SyuryoKey(TDirectrixDrawing&, const TPress&) {
  // No question and nothing to save.
  return kShownQuit;
}

constexpr std::string_view NameOf(Sbn b) { return DesignOf(b).Name; }

constexpr std::array kControls{
    TControl{"Btn00", "Btn00Click", &DigitKey<0>},
    TControl{"Btn01", "Btn01Click", &DigitKey<1>},
    TControl{"Btn02", "Btn02Click", &DigitKey<2>},
    TControl{"Btn03", "Btn03Click", &DigitKey<3>},
    TControl{"Btn04", "Btn04Click", &DigitKey<4>},
    TControl{"Btn05", "Btn05Click", &DigitKey<5>},
    TControl{"Btn06", "Btn06Click", &DigitKey<6>},
    TControl{"Btn07", "Btn07Click", &DigitKey<7>},
    TControl{"Btn08", "Btn08Click", &DigitKey<8>},
    TControl{"Btn09", "Btn09Click", &DigitKey<9>},
    TControl{"BtnMinus", "BtnMinusClick", &Key<&Exercise::BtnMinusClick>},
    TControl{"BtnDot", "BtnDotClick", &Key<&Exercise::BtnDotClick>},
    TControl{"BtnSenX", "BtnSenXClick", &Key<&Exercise::BtnSenXClick>},
    TControl{"BtnSenY", "BtnSenYClick", &Key<&Exercise::BtnSenYClick>},
    TControl{"BtnKesu", "BtnKesuClick", &Key<&Exercise::BtnKesuClick>},
    TControl{"BtnKettei", "BtnKetteiClick", &KetteiKey},
    TControl{NameOf(Sbn::XZahyo), "SbnXZahyoClick", &Selector<Sbn::XZahyo>},
    TControl{NameOf(Sbn::YZahyo), "SbnYZahyoClick", &Selector<Sbn::YZahyo>},
    TControl{NameOf(Sbn::Sen), "SbnSenClick", &Selector<Sbn::Sen>},
    TControl{NameOf(Sbn::Risinritu), "SbnRisinrituClick", &Selector<Sbn::Risinritu>},
    TControl{NameOf(Sbn::FZahyo), "SbnFZahyoClick", &Selector<Sbn::FZahyo>},
    TControl{"BtnSai", "Syokika", &SaiKey},
    TControl{"BtnSyuryo", "BtnSyuryoClick", &SyuryoKey},
};

}  // namespace

std::span<const TControl> ControlTable() { return kControls; }

const TControl* FindControl(std::string_view name) { return FindControlIn(ControlTable(), name); }

std::uint32_t PressControl(TDirectrixDrawing& drawing, std::string_view name, std::string_view caption,
                           std::int32_t scrollPosition) {
  return PressControlIn(ControlTable(), drawing, name, caption, scrollPosition);
}

}  // namespace tanrelo::directrix
