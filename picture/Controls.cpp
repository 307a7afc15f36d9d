#include "picture/Controls.h"

#include <array>

#include "exercise/Keypad.h"
#include "picture/PlaneDrawing.h"

namespace tanrelo {

namespace {

template <int D>
std::uint32_t DigitKey(TPlaneDrawing& drawing, const TPress&) {
  drawing.Model().Digit(D);
  return kShownEntry;
}

template <void (Exercise::*Handler)()>
std::uint32_t Key(TPlaneDrawing& drawing, const TPress&) {
  (drawing.Model().*Handler)();
  return kShownEntry;
}

template <void (Exercise::*Handler)(std::string_view)>
std::uint32_t KyoriKey(TPlaneDrawing& drawing, const TPress& press) {
  (drawing.Model().*Handler)(press.Caption);
  return kShownEntry;
}

template <Sbn B>
std::uint32_t Selector(TPlaneDrawing& drawing, const TPress&) {
  drawing.Model().Click(B);
  return kShownEntry;
}

std::uint32_t KetteiKey(TPlaneDrawing& drawing, const TPress&) {
  // Fixing the conditions draws a fresh grid with F1 and F2 and blanks the
  // strip; moving the selection changes the entry alone.
  if (drawing.BtnKetteiClick() == Kettei::Fixed) return kShownEntry | kShownPicture | kShownStrip;
  return kShownEntry;
}

std::uint32_t SaiKey(TPlaneDrawing& drawing, const TPress& press) {
  drawing.Model().Syokika(press.ScrollPosition);
  return kShownEntry;
}

std::uint32_t SyuryoKey(TPlaneDrawing&, const TPress&) {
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
    TControl{"BtnKesu", "BtnKesuClick", &Key<&Exercise::BtnKesuClick>},
    TControl{"BtnKettei", "BtnKetteiClick", &KetteiKey},
    TControl{"BtnKyoriWa", "BtnKyoriWaClick", &KyoriKey<&Exercise::BtnKyoriWaClick>},
    TControl{"BtnKyoriSa", "BtnKyoriSaClick", &KyoriKey<&Exercise::BtnKyoriSaClick>},
    TControl{NameOf(Sbn::X1Zahyo), "SbnX1ZahyoClick", &Selector<Sbn::X1Zahyo>},
    TControl{NameOf(Sbn::Y1Zahyo), "SbnY1ZahyoClick", &Selector<Sbn::Y1Zahyo>},
    TControl{NameOf(Sbn::X2Zahyo), "SbnX2ZahyoClick", &Selector<Sbn::X2Zahyo>},
    TControl{NameOf(Sbn::Y2Zahyo), "SbnY2ZahyoClick", &Selector<Sbn::Y2Zahyo>},
    TControl{NameOf(Sbn::Kyori), "SbnKyoriClick", &Selector<Sbn::Kyori>},
    TControl{NameOf(Sbn::F1Zahyo), "SbnF1ZahyoClick", &Selector<Sbn::F1Zahyo>},
    TControl{NameOf(Sbn::F2Zahyo), "SbnF2ZahyoClick", &Selector<Sbn::F2Zahyo>},
    TControl{"BtnSai", "Syokika", &SaiKey},
    TControl{"BtnSyuryo", "BtnSyuryoClick", &SyuryoKey},
};

}  // namespace

std::span<const TControl> ControlTable() { return kControls; }

const TControl* FindControl(std::string_view name) { return FindControlIn(ControlTable(), name); }

std::uint32_t PressControl(TPlaneDrawing& drawing, std::string_view name, std::string_view caption,
                           std::int32_t scrollPosition) {
  return PressControlIn(ControlTable(), drawing, name, caption, scrollPosition);
}

}  // namespace tanrelo
