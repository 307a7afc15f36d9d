// The state of the focus-and-directrix exercise: the focus F, the directrix ℓ
// and the eccentricity e as typed and as confirmed, the moving point P, and
// the remembered hits in up to three layers, one per value of e.
//
// A point P is on the curve when PF = e·PD, D the foot of the perpendicular
// from P to ℓ: an ellipse for e < 1, a parabola for e = 1, a hyperbola for
// e > 1. The exercise shares the two-foci exercise's plane, pixels, zoom rule,
// number format and arithmetic (exercise/Plane.h, exercise/Fixed2.h).
//
// Names beyond those of exercise/ExerciseState.h:
//   Sen 線 line (here the directrix ℓ) · Risinritu 離心率 eccentricity e
//
// The program holds exactly one ExerciseState of this kind for its run; the
// handlers (exercise/DirectrixKeypad.h) and the locus test
// (exercise/DirectrixLocus.h) read and write it. Its codes are small integers
// with the names below.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "exercise/ExerciseState.h"
#include "exercise/Plane.h"

namespace tanrelo::directrix {

// From exercise/ExerciseState.h: kNotEntered and kEntered, the entry states
// of a coordinate, and kZanzoCapacity, the hits a layer holds (100).

// The layers of remembered hits: one per value of e, at most three.
inline constexpr std::int32_t kLayerCapacity = 3;

// ActiveField, the field that the keypad edits, in the order of the entry.
inline constexpr std::int32_t kFieldXZahyo = 1;     // F's X, -9..9
inline constexpr std::int32_t kFieldYZahyo = 2;     // F's Y, -9..9
inline constexpr std::int32_t kFieldSen = 3;        // the line ℓ: x＝k or y＝k, k -9..9
inline constexpr std::int32_t kFieldRisinritu = 4;  // e, 0.1..9.9
inline constexpr std::int32_t kFieldCount = kFieldRisinritu - kFieldXZahyo + 1;

inline constexpr bool IsField(std::int32_t field) { return field >= kFieldXZahyo && field <= kFieldRisinritu; }

// The kind of a line (SenMode as typed, TSen::Kind as confirmed).
inline constexpr std::int32_t kSenNone = 0;  // never chosen
inline constexpr std::int32_t kSenX = 1;     // the vertical line x＝k
inline constexpr std::int32_t kSenY = 2;     // the horizontal line y＝k

// SenState, how far the line has got.
inline constexpr std::int32_t kSenNotChosen = 0;   // no kind chosen (or cancelled)
inline constexpr std::int32_t kSenKindChosen = 1;  // "x＝" or "y＝", no digit yet
inline constexpr std::int32_t kSenComplete = 9;    // a kind and a digit

// RisinrituState, how far e has got. e is held in tenths: at most one digit
// before the point and one after it.
inline constexpr std::int32_t kRisinrituNotEntered = 0;
inline constexpr std::int32_t kRisinrituWhole = 1;     // "d": one digit, no point
inline constexpr std::int32_t kRisinrituPoint = 2;     // "d．": the point, no digit after it
inline constexpr std::int32_t kRisinrituComplete = 9;  // "d．d"

// A confirmed line: x＝K (kSenX) or y＝K (kSenY).
struct TSen {
  std::int32_t Kind = kSenNone;
  float K = 0.0f;
  friend bool operator==(const TSen&, const TSen&) = default;
};

// The hits remembered for one value of e, oldest first in Zanzo[0..ZanzoCount-1].
struct ZanzoLayer {
  std::int32_t RisinrituTenths = 0;  // the layer's e in tenths, 1..99
  // The layer's colour, 0..kLayerCapacity-1: kept for the layer's life, so
  // that a layer keeps its colour when an older one is dropped.
  std::int32_t Slot = 0;
  std::int32_t ZanzoCount = 0;  // 0..kZanzoCapacity
  std::array<TRealPoint, kZanzoCapacity> Zanzo{};
  friend bool operator==(const ZanzoLayer&, const ZanzoLayer&) = default;
};

struct ExerciseState {
  std::int32_t ViewSpan = 0;     // 4..36 once computed; 0 before the first Syokika
  std::int32_t ActiveField = 0;  // a field (kFieldXZahyo..kFieldRisinritu) once initialised
  std::string PointText;         // "(x , y)", P's coordinates as last shown
  TRealPoint ClickDot;           // the pixel clicked last
  TRealPoint P;                  // the moving point, in plane units
  std::int32_t PointSet = 0;     // 1 once P has been placed

  // The entry as typed.
  std::int32_t FXState = kNotEntered;  // kNotEntered or kEntered, like FYState
  std::int32_t FYState = kNotEntered;
  std::int32_t FXValue = 0;  // -9..9
  std::int32_t FYValue = 0;
  std::int32_t SenMode = kSenNone;       // the kind last chosen
  std::int32_t SenState = kSenNotChosen;  // kSenNotChosen, kSenKindChosen or kSenComplete
  std::int32_t SenValue = 0;              // k, -9..9
  std::int32_t RisinrituState = kRisinrituNotEntered;
  std::int32_t RisinrituTenths = 0;  // e typed, in tenths: 0..99
  std::string SignText;              // "－" while a minus is pending

  // The conditions as last confirmed; ConditionSet is 1 from a confirmation
  // to the next Syokika. F and Sen stay after Syokika, so that the next
  // confirmation can tell whether F and ℓ changed.
  std::int32_t ConditionSet = 0;
  TRealPoint F;
  TSen Sen;

  // The layers of hits, oldest first in Layers[0..LayerCount-1]; the newest
  // holds the confirmed e and takes the new hits.
  std::array<ZanzoLayer, kLayerCapacity> Layers{};
  std::int32_t LayerCount = 0;  // 0..kLayerCapacity

  friend bool operator==(const ExerciseState&, const ExerciseState&) = default;
};

// The exercise state's half of the initialisation (retry, and the first
// activation): ViewSpan from the zoom bar's position, a pending minus
// emptied, every entry state, PointSet and ConditionSet 0, field
// kFieldXZahyo selected. The typed values, P, F, Sen and the layers of hits
// stay. Precondition: scrollPosition is 0..100, the zoom bar's range.
void Syokika(ExerciseState& state, std::int32_t scrollPosition);

// The plane mapping at the state's current ViewSpan on the given area.
inline Plane PlaneOf(const ExerciseState& state, AreaGeometry area = kDrawingArea) {
  return Plane(state.ViewSpan, area);
}

// Whether F is marked: both of its coordinates entered.
inline bool FEntered(const ExerciseState& s) { return s.FXState == kEntered && s.FYState == kEntered; }

// Whether the repaint runs the locus test: conditions confirmed and P placed.
inline bool LocusReady(const ExerciseState& s) { return s.ConditionSet != 0 && s.PointSet != 0; }

// e of a count of tenths: the float nearest tenths / 10 (0.5f, 1.0f, 0.1f is
// the float nearest 0.1).
float Risinritu(std::int32_t tenths);

}  // namespace tanrelo::directrix
