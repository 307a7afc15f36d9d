// The class's picture for the teacher's view: the drawing area's grid at the
// teacher's ViewSpan, the task's fixed points (and the line ℓ), every hit of
// the class as an anonymous dot, and, once the teacher reveals it, the true
// curve. Drawn with the same pixel rules as the learner's drawing area, so
// the class's dots land on the pixels the learners' own hits would.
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

// Draws on a picture of the drawing area's size (kDrawingArea): the grid,
// ℓ, the true curve when revealed, the hits (oldest first), then the fixed
// points, in the order the exercises draw them. The hits take the colour of
// the task's exercise (two foci, or no task: its marks; a focus and
// directrix: its first layer's). Precondition: viewSpan is not zero.
TPicture DrawClassPicture(const std::optional<lesson::ClassTask>& task, std::int32_t viewSpan,
                          std::span<const TRealPoint> hits, bool revealed);

}  // namespace tanrelo
