/*
 * Builds the two-foci form's control table and the lookups over it. Each row pairs a design name
 * and a handler name with an action from ControlActions, specialised for TPlaneDrawing.
 * FindControl and PressControl pass this table to the generic FindControlIn and PressControlIn. A
 * front end therefore only names the pressed control and then shows again whatever bits come back.
 */
#include "picture/Controls.h"

#include <array>

#include "exercise/Keypad.h"
#include "picture/ControlActions.h"
#include "picture/PlaneDrawing.h"

namespace tanrelo {

namespace {

using D = TPlaneDrawing;

// A selector's design name, read from its keypad design through DesignOf; it is constexpr so the
// array below can still be built at compile time.
constexpr std::string_view NameOf(Sbn b) { return DesignOf(b).Name; }

// Lookup scans the rows by Name in order, so if two rows shared a name the first would win. BtnSai
// is bound to the handler name Syokika rather than a Click name.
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
    TControl{"BtnSai", "Syokika", &SaiKey<D>},
    TControl{"BtnSyuryo", "BtnSyuryoClick", &SyuryoKey<D>},
};

}  // namespace

std::span<const TControl> ControlTable() { return kControls; }

const TControl* FindControl(std::string_view name) { return FindControlIn(ControlTable(), name); }

std::uint32_t PressControl(TPlaneDrawing& drawing, std::string_view name, std::string_view caption,
                           std::int32_t scrollPosition) {
  // The zoom bar's position travels unchanged into TPress; only SaiKey reads it, and only the
  // caption keys read the caption.
  return PressControlIn(ControlTable(), drawing, name, caption, scrollPosition);
}

}  // namespace tanrelo
