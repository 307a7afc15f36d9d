// The state of one exercise: which condition the keypad edits, the typed
// coordinates of F1 and F2 and how far each entry has got, the kind of target
// with its typed value, the moving point P and the remembered hits.
//
// The program holds exactly one ExerciseState for its whole run. The members
// carry the program's own names and are read and written directly by the
// handlers; their values are small integer codes:
//   entry states (F1XState ... F2YState): 0 not entered, 9 entered;
//   KyoriState: 0 no kind of target, 1 kind chosen, 8 one digit, 9 two digits
//               or conditions confirmed;
//   ActiveField: 1 F1 X, 2 F1 Y, 3 F2 X, 4 F2 Y, 5 the target distance;
//   KyoriMode: 0 never chosen, 1 sum, 2 difference.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "exercise/Plane.h"

namespace tanrelo {

inline constexpr std::int32_t kZanzoCapacity = 100;

struct ExerciseState {
  std::int32_t ViewSpan = 0;     // 4..36 once computed; 0 before the first Syokika
  std::int32_t ActiveField = 0;  // 1..5 once initialised
  std::string PointText;         // "(x , y)", P's coordinates as last shown
  std::string KyoriCaption;      // "和＝" or "差＝", or empty
  TRealPoint ClickDot;           // the pixel clicked last
  TRealPoint F1;                 // the last confirmed fixed points
  TRealPoint F2;
  std::array<TRealPoint, kZanzoCapacity + 1> Zanzo{};  // slot 0: P; 1..ZanzoCount: hits
  std::int32_t F1XState = 0;
  std::int32_t F1YState = 0;
  std::int32_t F2XState = 0;
  std::int32_t F2YState = 0;
  std::int32_t PointSet = 0;  // 1 once P has been placed
  std::int32_t KyoriMode = 0;
  std::int32_t KyoriState = 0;
  std::int32_t KyoriValue = 0;  // the typed target, 1..99 once typed
  std::int32_t F1XValue = 0;    // typed coordinates, -9..9
  std::int32_t F1YValue = 0;
  std::int32_t F2XValue = 0;
  std::int32_t F2YValue = 0;
  std::string SignText;  // "－" while a minus is pending
  std::int32_t ZanzoCount = 0;

  friend bool operator==(const ExerciseState&, const ExerciseState&) = default;
};

// The exercise state's half of the initialisation: ViewSpan from the zoom
// scroll bar's current position, the target caption and a pending minus
// emptied, every entry state and PointSet 0, field 1 selected. The remembered
// hits, P, the typed values, KyoriMode, KyoriValue, F1 and F2 stay as they are.
void Syokika(ExerciseState& state, std::int32_t scrollPosition);

// The plane mapping at the state's current ViewSpan on the given area.
inline Plane PlaneOf(const ExerciseState& state, AreaGeometry area = kDrawingArea) {
  return Plane(state.ViewSpan, area);
}

// Whether the repaint marks F1, P, F2 and runs the locus test.
inline bool F1Entered(const ExerciseState& s) { return s.F1XState * s.F1YState > 1; }
inline bool F2Entered(const ExerciseState& s) { return s.F2XState * s.F2YState > 1; }
inline bool LocusReady(const ExerciseState& s) {
  return static_cast<std::int64_t>(s.F1XState) * s.F1YState * s.PointSet * s.F2XState * s.F2YState != 0;
}

}  // namespace tanrelo
