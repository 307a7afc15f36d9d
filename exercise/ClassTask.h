// A class's task: the conditions a whole class works on together, and the
// test of one learner's click against them.
//
// The learner's page and the class server both test a click with the
// functions below, so a hit is a hit on both with the same arithmetic: the
// click's pixel is mapped to the plane at the learner's ViewSpan and tested
// by the exercise's own locus test, exactly as the exercise's repaint tests P.
//
// A task is written as one line of text, the same on both sides:
//   "foci F1X,F1Y F2X,F2Y sum|diff VALUE"     e.g. "foci -3,0 3,0 sum 10"
//   "directrix FX,FY x|y=K e=TENTHS"          e.g. "directrix 0,2 y=-2 e=10"
// Coordinates and K are -9..9, VALUE is 1..99, TENTHS is 1..99 (e = 1.0 is
// 10); F must not lie on the line. Numbers are written without a plus sign
// or leading zeros; TaskText writes exactly what ParseTask reads, and
// ParseTask reads nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exercise/Plane.h"

namespace tanrelo {
struct ExerciseState;
}
namespace tanrelo::directrix {
struct ExerciseState;
}

namespace tanrelo::lesson {

enum class TaskKind : std::int32_t { Foci = 1, Directrix = 2 };

struct ClassTask {
  TaskKind Kind = TaskKind::Foci;
  // Foci: F1 (A, B), F2 (C, D), Mode kKyoriModeWa or kKyoriModeSa, Value 1..99.
  // Directrix: F (A, B), Mode kSenX or kSenY, C the line's K, Value e in tenths.
  std::int32_t A = 0, B = 0, C = 0, D = 0;
  std::int32_t Mode = 0;
  std::int32_t Value = 0;
  friend bool operator==(const ClassTask&, const ClassTask&) = default;
};

std::string TaskText(const ClassTask& task);

// The task as the class keeps it: two foci typed in either order are one
// curve, and are kept with the smaller (x, then y) first. A focus and a
// directrix are kept as they are.
ClassTask Canonical(const ClassTask& task);
std::optional<ClassTask> ParseTask(std::string_view text);

// The task the exercise's confirmed conditions set, once a click has been
// tested against them (LocusReady); none before, or when they are not a task
// (no kind of target, a target of 0).
std::optional<ClassTask> TaskOf(const tanrelo::ExerciseState& state);
std::optional<ClassTask> TaskOf(const tanrelo::directrix::ExerciseState& state);

// Whether a ViewSpan is one the zoom bar can give (PositiontoSpan of 0..100).
bool IsZoomSpan(std::int32_t viewSpan);

struct ClickTest {
  TRealPoint P;        // the click's point on the plane
  bool Hit = false;    // the exercise's locus test
};

// A click on pixel (x, y) of the drawing area (kDrawingArea) at viewSpan,
// tested against the task. None when the pixel lies outside the area
// (0 <= x < ClientRight, 0 <= y < ClientBottom), viewSpan is not a zoom
// span, or the task is not one ParseTask can give: a request that cannot
// come from the page.
std::optional<ClickTest> TestClick(const ClassTask& task, std::int32_t x, std::int32_t y, std::int32_t viewSpan);

}  // namespace tanrelo::lesson
