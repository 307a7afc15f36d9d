// The class's picture for the teacher's view: the drawing area's grid at the
// teacher's ViewSpan, the task's fixed points (and the line ℓ), every hit of
// the class as an anonymous dot, and, once the teacher reveals it, the true
// curve. It is shown on a projector and read from the back of a room, so its
// marks are bolder than the learner's: each hit is a filled disc centred on
// the very pixel the learner's own drawing marks it on (the same mapping,
// only the mark is larger), the fixed points are rings, ℓ and the curve are
// three pixels wide.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "exercise/ClassTask.h"
#include "picture/Picture.h"

namespace tanrelo {

// The true curve, once revealed: the exercises' colour of a hit's path, so
// that it reads as "where the condition holds". It stands apart from the dots
// (maroon for two foci, navy for a focus and directrix), the grid, the axes
// and the paper, and is bright enough on a projector.
inline constexpr TColor kClassCurveColor = clFuchsia;

// A hit's dot: the pixels whose centres lie within kClassDotRadius of the
// hit's pixel (a disc seven pixels across).
inline constexpr std::int32_t kClassDotRadius = 3;

// A fixed point's mark, round its pixel: the learner's plus of five pixels,
// a white gap, a ring of the pixels whose centres lie from kClassRingInner to
// kClassRingOuter away, and a white rim one pixel wide outside it, so that
// the mark reads over the dots.
inline constexpr std::int32_t kClassRingInner = 4;
inline constexpr std::int32_t kClassRingOuter = 7;

// The width of ℓ and of the revealed curve, in pixels.
inline constexpr std::int32_t kClassLineWidth = 3;

// Draws on a picture of the drawing area's size (kDrawingArea): the grid,
// ℓ, the hits (oldest first), the true curve when revealed, then the fixed
// points, in the order the exercises draw them. The hits take the colour of
// the task's exercise (two foci, or no task: its marks; a focus and
// directrix: its first layer's). Precondition: viewSpan is not zero.
TPicture DrawClassPicture(const std::optional<lesson::ClassTask>& task, std::int32_t viewSpan,
                          std::span<const TRealPoint> hits, bool revealed);

}  // namespace tanrelo
