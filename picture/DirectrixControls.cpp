#include "picture/DirectrixControls.h"

#include <array>

#include "exercise/DirectrixKeypad.h"
#include "picture/ControlActions.h"
#include "picture/DirectrixDrawing.h"

namespace tanrelo::directrix {

namespace {

using D = TDirectrixDrawing;

constexpr std::string_view NameOf(Sbn b) { return DesignOf(b).Name; }

constexpr std::array kControls = JoinRows(
    DigitKeyControls<D>(),
    std::array{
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
    },
    RetryAndQuitControls<D>());

}  // namespace

std::span<const TControl> ControlTable() { return kControls; }

const TControl* FindControl(std::string_view name) { return FindControlIn(ControlTable(), name); }

std::uint32_t PressControl(TDirectrixDrawing& drawing, std::string_view name, std::string_view caption,
                           std::int32_t scrollPosition) {
  return PressControlIn(ControlTable(), drawing, name, caption, scrollPosition);
}

}  // namespace tanrelo::directrix
