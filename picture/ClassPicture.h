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

// Draws on a picture of the drawing area's size (kDrawingArea).
TPicture DrawClassPicture(const std::optional<lesson::ClassTask>& task, std::int32_t viewSpan,
                          std::span<const TRealPoint> hits, bool revealed);

}  // namespace tanrelo
