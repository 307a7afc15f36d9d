// The coordinate plane on a picture, as every exercise's drawing draws it:
// the mapping between plane units and the picture's pixels, the grid, and
// the dot that marks a point.
#pragma once

#include <cstdint>
#include <span>

#include "exercise/Palette.h"
#include "exercise/Plane.h"
#include "picture/Picture.h"

namespace tanrelo {

// The mapping at viewSpan on the whole picture. Precondition: viewSpan is
// not zero and the picture is not empty.
Plane PicturePlane(const TPicture& picture, std::int32_t viewSpan);

// Wipes the picture and draws the plane: a white square with a silver
// border, a silver line for every whole unit and black axes. Leaves the pen
// as the last line drew it.
void DrawPlaneGrid(TPicture& picture, std::int32_t viewSpan);

// Marks the point P of the plane with a dot of the colour: a plus of five
// pixels round P's nearest pixel. Leaves the pen in the colour, width 1.
void DrawPointMark(TPicture& picture, const Plane& plane, TRealPoint P, TColor color);

// Marks remembered hits (after-images), oldest first, each with the dot of
// DrawPointMark in the colour: as every exercise draws its hits, and as the
// class's picture draws the hits of a whole class.
void DrawZanzo(TPicture& picture, const Plane& plane, std::span<const TRealPoint> hits, TColor color);

}  // namespace tanrelo
