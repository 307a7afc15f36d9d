/*
 * Implements the rounding, distance and zoom helpers and Plane's two mappings between plane units
 * and pixels. Every step forms its intermediates as Extended and rounds only once, to float or to
 * int32, at the end. ZahyoRtoPoint rounds each coordinate with Roundoff, and each mapping reads
 * the span and geometry stored in its Plane.
 */
#include "exercise/Plane.h"

#include "exercise/Extended.h"

namespace tanrelo {

std::int32_t Roundoff(Extended X) {
  const Extended t = (X < 0) ? X - 0.5 : X + 0.5;
  // Outside the 64-bit range the truncation would be undefined; no argument
  // of this program comes near it.
  if (!(Fabs(t) < 9223372036854775808.0)) return 0;
  const std::int64_t wide = t.Truncate();
  // Casting through the unsigned types keeps the low 32 bits without signed overflow; for example,
  // 2^32 + 5 becomes 5.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

TRealPoint ZahyoR(float X, float Y) { return TRealPoint{X, Y}; }

TPoint ZahyoRtoPoint(TRealPoint D) { return TPoint{Roundoff(D.X), Roundoff(D.Y)}; }

float Kyori(TRealPoint A, TRealPoint B) {
  const Extended dx = Extended(B.X) - Extended(A.X);
  const Extended dy = Extended(B.Y) - Extended(A.Y);
  return Sqrt(dx * dx + dy * dy).ToFloat();
}

std::int32_t PositiontoSpan(std::int32_t Position) {
  // Worked example: at Position 51, n is -8 and q is -0.32, which rounds to 0, giving 20. At
  // Position 0, q is 16, giving 36.
  const std::int32_t n = (50 - Position) * 8;
  const Extended q = Extended(n) / 25;
  return Roundoff(q) + 20;
}

TRealPoint Plane::ZahyotoDot(TRealPoint P) const {
  const Extended s = span_;
  const Extended x = Extended(area_.ClientRight) * P.X / s + Extended(area_.Width) / 2;
  const Extended y = Extended(area_.ClientBottom) * -Extended(P.Y) / s + Extended(area_.Height) / 2;
  return TRealPoint{x.ToFloat(), y.ToFloat()};
}

TRealPoint Plane::DottoZahyo(TRealPoint D) const {
  const Extended s = span_;
  const Extended x = (Extended(D.X) - Extended(area_.Width) / 2) * s / area_.ClientRight;
  const Extended y = -(Extended(D.Y) - Extended(area_.Height) / 2) * s / area_.ClientBottom;
  return TRealPoint{x.ToFloat(), y.ToFloat()};
}

}  // namespace tanrelo
