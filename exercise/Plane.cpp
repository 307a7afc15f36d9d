#include "exercise/Plane.h"

#include <cmath>

namespace tanrelo {

std::int32_t Roundoff(long double X) {
  const long double t = (X < 0.0L) ? X - 0.5L : X + 0.5L;
  // Outside the 64-bit range the truncation would be undefined; no argument
  // of this program comes near it.
  if (!(std::fabs(t) < 9223372036854775808.0L)) return 0;
  const auto wide = static_cast<std::int64_t>(t);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

TRealPoint ZahyoR(float X, float Y) { return TRealPoint{X, Y}; }

TPoint ZahyoRtoPoint(TRealPoint D) {
  return TPoint{Roundoff(static_cast<long double>(D.X)), Roundoff(static_cast<long double>(D.Y))};
}

float Kyori(TRealPoint A, TRealPoint B) {
  const long double dx = static_cast<long double>(B.X) - static_cast<long double>(A.X);
  const long double dy = static_cast<long double>(B.Y) - static_cast<long double>(A.Y);
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

std::int32_t PositiontoSpan(std::int32_t Position) {
  const std::int32_t n = (50 - Position) * 8;
  const long double q = static_cast<long double>(n) / 25.0L;
  return Roundoff(q) + 20;
}

TRealPoint Plane::ZahyotoDot(TRealPoint P) const {
  const long double s = span_;
  const long double x = static_cast<long double>(area_.ClientRight) * static_cast<long double>(P.X) / s +
                        static_cast<long double>(area_.Width) / 2.0L;
  const long double y = static_cast<long double>(area_.ClientBottom) * -static_cast<long double>(P.Y) / s +
                        static_cast<long double>(area_.Height) / 2.0L;
  return TRealPoint{static_cast<float>(x), static_cast<float>(y)};
}

TRealPoint Plane::DottoZahyo(TRealPoint D) const {
  const long double s = span_;
  const long double x = (static_cast<long double>(D.X) - static_cast<long double>(area_.Width) / 2.0L) * s /
                        static_cast<long double>(area_.ClientRight);
  const long double y = -(static_cast<long double>(D.Y) - static_cast<long double>(area_.Height) / 2.0L) * s /
                        static_cast<long double>(area_.ClientBottom);
  return TRealPoint{static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace tanrelo
