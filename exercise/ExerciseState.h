// The state of one exercise: which condition the keypad edits, the typed
// coordinates of F1 and F2 and how far each entry has got, the kind of target
// with its typed value, the moving point P and the remembered hits.
//
// The program's names are romanised Japanese (Dsp and Dot are English shorthand):
//   Syokika 初期化 initialise · Zanzo 残像 after-image (a remembered hit) · Kioku 記憶 remember
//   Kyori 距離 distance · Zahyo 座標 coordinate · Heimen 平面 plane · Ten 点 point · Sen 線 line
//   Kettei 決定 confirm · Kesu 消す cancel · Wa 和 sum · Sa 差 difference · Syuryo 終了 quit
//   Sai 再 retry · Dsp display · Dot pixel
//
// The program holds exactly one ExerciseState for its whole run. The members
// carry the program's own names and are read and written directly by the
// handlers; their values are the small integer codes named below.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "exercise/Plane.h"

namespace tanrelo {

inline constexpr std::int32_t kZanzoCapacity = 100;

// The entry state of a coordinate (F1XState ... F2YState).
inline constexpr std::int32_t kNotEntered = 0;
inline constexpr std::int32_t kEntered = 9;

// KyoriState, how far the target distance has got.
inline constexpr std::int32_t kKyoriNotChosen = 0;   // no kind of target chosen
inline constexpr std::int32_t kKyoriKindChosen = 1;  // a kind chosen, no digit yet
inline constexpr std::int32_t kKyoriOneDigit = 8;    // one digit typed
inline constexpr std::int32_t kKyoriComplete = 9;    // two digits typed, or the conditions confirmed

// KyoriMode, the kind of target.
inline constexpr std::int32_t kKyoriModeNone = 0;  // never chosen; tested as a difference
inline constexpr std::int32_t kKyoriModeWa = 1;    // the sum PF1 + PF2
inline constexpr std::int32_t kKyoriModeSa = 2;    // the difference |PF1 - PF2|

// ActiveField, the field that the keypad edits, in the order of the entry.
inline constexpr std::int32_t kFieldX1Zahyo = 1;  // F1 X
inline constexpr std::int32_t kFieldY1Zahyo = 2;  // F1 Y
inline constexpr std::int32_t kFieldX2Zahyo = 3;  // F2 X
inline constexpr std::int32_t kFieldY2Zahyo = 4;  // F2 Y
inline constexpr std::int32_t kFieldKyori = 5;    // the target distance
inline constexpr std::int32_t kFieldCount = kFieldKyori - kFieldX1Zahyo + 1;

inline constexpr bool IsField(std::int32_t field) { return field >= kFieldX1Zahyo && field <= kFieldKyori; }

struct ExerciseState {
  std::int32_t ViewSpan = 0;     // 4..36 once computed; 0 before the first Syokika
  std::int32_t ActiveField = 0;  // a field (kFieldX1Zahyo..kFieldKyori) once initialised
  std::string PointText;         // "(x , y)", P's coordinates as last shown
  std::string KyoriCaption;      // "和＝" or "差＝", or empty
  TRealPoint ClickDot;           // the pixel clicked last
  TRealPoint F1;                 // the last confirmed fixed points
  TRealPoint F2;
  std::array<TRealPoint, kZanzoCapacity + 1> Zanzo{};  // slot 0: P; 1..ZanzoCount: hits
  std::int32_t F1XState = kNotEntered;  // kNotEntered or kEntered, like the three below
  std::int32_t F1YState = kNotEntered;
  std::int32_t F2XState = kNotEntered;
  std::int32_t F2YState = kNotEntered;
  std::int32_t PointSet = 0;                   // 1 once P has been placed
  std::int32_t KyoriMode = kKyoriModeNone;     // kKyoriModeNone, kKyoriModeWa or kKyoriModeSa
  std::int32_t KyoriState = kKyoriNotChosen;   // kKyoriNotChosen .. kKyoriComplete
  std::int32_t KyoriValue = 0;                 // the typed target, 1..99 once typed
  std::int32_t F1XValue = 0;                   // typed coordinates, -9..9
  std::int32_t F1YValue = 0;
  std::int32_t F2XValue = 0;
  std::int32_t F2YValue = 0;
  std::string SignText;         // "－" while a minus is pending
  std::int32_t ZanzoCount = 0;  // 0..kZanzoCapacity

  friend bool operator==(const ExerciseState&, const ExerciseState&) = default;
};

// The exercise state's half of the initialisation: ViewSpan from the zoom
// scroll bar's current position, the target caption and a pending minus
// emptied, every entry state and PointSet 0, field kFieldX1Zahyo selected. The
// remembered hits, P, the typed values, KyoriMode, KyoriValue, F1 and F2 stay
// as they are. Precondition: scrollPosition is 0..100, the scroll bar's range.
void Syokika(ExerciseState& state, std::int32_t scrollPosition);

// The plane mapping at the state's current ViewSpan on the given area.
inline Plane PlaneOf(const ExerciseState& state, AreaGeometry area = kDrawingArea) {
  return Plane(state.ViewSpan, area);
}

// Whether the repaint marks F1, P, F2 and runs the locus test. The rule is a
// product of the codes: kEntered * kEntered is above 1, and a product with
// kNotEntered (or with PointSet 0) is 0.
static_assert(kEntered * kEntered > 1 && kNotEntered * kEntered == 0);
inline bool F1Entered(const ExerciseState& s) { return s.F1XState * s.F1YState > 1; }
inline bool F2Entered(const ExerciseState& s) { return s.F2XState * s.F2YState > 1; }
inline bool LocusReady(const ExerciseState& s) {
  return static_cast<std::int64_t>(s.F1XState) * s.F1YState * s.PointSet * s.F2XState * s.F2YState != 0;
}

}  // namespace tanrelo
