/*
 * Builds the constant table of the focus-and-directrix form's controls and answers lookups and
 * presses from it. Each row pairs a design name and a handler name with an action template
 * instantiated for TDirectrixDrawing. FindControl and PressControl both search the table through
 * ControlTable(), so a row added to kControls can be found and pressed with no other change. The
 * speed buttons take their names from DesignOf, so they match the form's design.
 */
#include "picture/DirectrixControls.h"

#include <array>

#include "exercise/DirectrixKeypad.h"
#include "picture/ControlActions.h"
#include "picture/DirectrixDrawing.h"

namespace tanrelo::directrix {

namespace {

using D = TDirectrixDrawing;

// This is constexpr so the speed buttons' names can come from their design at compile time while
// kControls stays a constexpr array.
constexpr std::string_view NameOf(Sbn b) { return DesignOf(b).Name; }

// The element type and count are deduced from the initializers. The order here is the order
// ControlTable() gives. The second string is the handler's name and need not follow the button's
// name, as the retry key's Syokika shows.
constexpr std::array kControls{
    TControl{"Btn00", "Btn00Click", &DigitKey<D, 0>},
    TControl{"Btn01", "Btn01Click", &DigitKey<D, 1>},
    TControl{"Btn02", "Btn02Click", &DigitKey<D, 2>},
    TControl{"Btn03", "Btn03Click", &DigitKey<D, 3>},
    TControl{"Btn04", "Btn04Click", &DigitKey<D, 4>},
    TControl{"Btn05", "Btn05Click", &DigitKey<D, 5>},
    TControl{"Btn06", "Btn06Click", &DigitKey<D, 6>},
    TControl{"Btn07", "Btn07Click", &DigitKey<D, 7>},
    TControl{"Btn08", "Btn08Click", &DigitKey<D, 8>},
    TControl{"Btn09", "Btn09Click", &DigitKey<D, 9>},
    TControl{"BtnMinus", "BtnMinusClick", &Key<D, &Exercise::BtnMinusClick>},
    TControl{"BtnDot", "BtnDotClick", &Key<D, &Exercise::BtnDotClick>},
    TControl{"BtnSenX", "BtnSenXClick", &Key<D, &Exercise::BtnSenXClick>},
    TControl{"BtnSenY", "BtnSenYClick", &Key<D, &Exercise::BtnSenYClick>},
    TControl{"BtnKesu", "BtnKesuClick", &Key<D, &Exercise::BtnKesuClick>},
    TControl{"BtnKettei", "BtnKetteiClick", &KetteiKey<D>},
    TControl{NameOf(Sbn::XZahyo), "SbnXZahyoClick", &Selector<D, Sbn::XZahyo>},
    TControl{NameOf(Sbn::YZahyo), "SbnYZahyoClick", &Selector<D, Sbn::YZahyo>},
    TControl{NameOf(Sbn::Sen), "SbnSenClick", &Selector<D, Sbn::Sen>},
    TControl{NameOf(Sbn::Risinritu), "SbnRisinrituClick", &Selector<D, Sbn::Risinritu>},
    TControl{NameOf(Sbn::FZahyo), "SbnFZahyoClick", &Selector<D, Sbn::FZahyo>},
    TControl{"BtnSai", "Syokika", &SaiKey<D>},
    TControl{"BtnSyuryo", "BtnSyuryoClick", &SyuryoKey<D>},
};

}  // namespace

std::span<const TControl> ControlTable() { return kControls; }

const TControl* FindControl(std::string_view name) { return FindControlIn(ControlTable(), name); }

std::uint32_t PressControl(TDirectrixDrawing& drawing, std::string_view name, std::string_view caption,
                           std::int32_t scrollPosition) {
  // Hands this form's table to the shared press routine, so the returned bits and the quit answer
  // come from it.
  return PressControlIn(ControlTable(), drawing, name, caption, scrollPosition);
}

}  // namespace tanrelo::directrix
