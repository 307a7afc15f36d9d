#include "picture/Controls.h"

#include <array>

#include "exercise/Keypad.h"
#include "picture/ControlActions.h"
#include "picture/PlaneDrawing.h"

namespace tanrelo {

namespace {

using D = TPlaneDrawing;

constexpr std::string_view NameOf(Sbn b) { return DesignOf(b).Name; }

constexpr std::array kControls = JoinRows(
    DigitKeyControls<D>(),
    std::array{
        TControl{"BtnMinus", "BtnMinusClick", &Key<D, &Exercise::BtnMinusClick>},
        TControl{"BtnKesu", "BtnKesuClick", &Key<D, &Exercise::BtnKesuClick>},
        TControl{"BtnKettei", "BtnKetteiClick", &KetteiKey<D>},
        TControl{"BtnKyoriWa", "BtnKyoriWaClick", &CaptionKey<D, &Exercise::BtnKyoriWaClick>},
        TControl{"BtnKyoriSa", "BtnKyoriSaClick", &CaptionKey<D, &Exercise::BtnKyoriSaClick>},
        TControl{NameOf(Sbn::X1Zahyo), "SbnX1ZahyoClick", &Selector<D, Sbn::X1Zahyo>},
        TControl{NameOf(Sbn::Y1Zahyo), "SbnY1ZahyoClick", &Selector<D, Sbn::Y1Zahyo>},
        TControl{NameOf(Sbn::X2Zahyo), "SbnX2ZahyoClick", &Selector<D, Sbn::X2Zahyo>},
        TControl{NameOf(Sbn::Y2Zahyo), "SbnY2ZahyoClick", &Selector<D, Sbn::Y2Zahyo>},
        TControl{NameOf(Sbn::Kyori), "SbnKyoriClick", &Selector<D, Sbn::Kyori>},
        TControl{NameOf(Sbn::F1Zahyo), "SbnF1ZahyoClick", &Selector<D, Sbn::F1Zahyo>},
        TControl{NameOf(Sbn::F2Zahyo), "SbnF2ZahyoClick", &Selector<D, Sbn::F2Zahyo>},
    },
    RetryAndQuitControls<D>());

}  // namespace

std::span<const TControl> ControlTable() { return kControls; }

const TControl* FindControl(std::string_view name) { return FindControlIn(ControlTable(), name); }

std::uint32_t PressControl(TPlaneDrawing& drawing, std::string_view name, std::string_view caption,
                           std::int32_t scrollPosition) {
  return PressControlIn(ControlTable(), drawing, name, caption, scrollPosition);
}

}  // namespace tanrelo
