// Extended: the real in which the exercise model forms its intermediates.
//
// A sign, a 64-bit significand and an exponent. Every operation rounds its
// exact result once to 64 significant bits, to nearest with ties to even, so
// each result is bit for bit what x87 extended arithmetic gives on x86-64
// Linux (precision control at 64 bits, its default). It is computed with
// integers only, so every platform gets those same bits.
//
// The exponent is a 32-bit integer and neither overflow nor underflow is
// modelled: the range is wider than the x87 format's, and the two agree for
// every value whose magnitude lies between 2^-16000 and 2^16000, which holds
// everything this program forms from floats and small integers. Magnitudes
// must stay between 2^-(2^30) and 2^(2^30) (asserted in debug builds).
//
// Zeros are signed and infinities behave as IEEE 754 says: x - x = +0,
// (-0) + (-0) = -0, (-0) * 5 = -0, -(+0) = -0, -0 == +0, x / 0 = +-inf,
// inf - inf, 0 * inf, 0 / 0, inf / inf and the root of a negative number are
// NaN. There is a single NaN, without sign or payload; it compares unordered
// with everything, itself included.
#pragma once

#include <compare>
#include <cstdint>

namespace tanrelo {

class Extended {
 public:
  // +0.
  constexpr Extended() = default;
  // Exact conversions. An int argument takes the std::int32_t one.
  Extended(float v);
  Extended(double v);
  Extended(std::int32_t v);
  Extended(std::int64_t v);

  // (-1)^negative * significand * 2^(exponent - 63): the significand has its
  // top bit set, or is 0 for a zero of that sign (the exponent is then
  // ignored). Precondition: |exponent| <= 2^30.
  static Extended FromParts(bool negative, std::int32_t exponent, std::uint64_t significand);
  // For a finite non-zero value, the parts FromParts takes back; for a zero,
  // exponent 0 and significand 0; meaningless for an infinity or NaN.
  std::int32_t Exponent() const { return exponent_; }
  std::uint64_t Significand() const { return significand_; }

  // The value rounded once to the nearest float, ties to even, with float
  // subnormals, overflow to +-inf and the sign of a zero kept. NaN gives a
  // quiet NaN.
  float ToFloat() const;
  // The value rounded toward zero. Precondition: finite and |value| < 2^63.
  std::int64_t Truncate() const;

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);
  friend Extended operator-(Extended a);  // flips the sign, of a zero too
  // IEEE comparisons: NaN is unordered, -0 equals +0. <, <=, >, >= and !=
  // follow from these two.
  friend bool operator==(Extended a, Extended b);
  friend std::partial_ordering operator<=>(Extended a, Extended b);

  // The square root rounded once, as fsqrt does; Sqrt(-0) = -0.
  friend Extended Sqrt(Extended a);
  friend Extended Fabs(Extended a);
  // The largest integer not above a (exact): Floor(-0.5) = -1, Floor(0.5) =
  // +0, Floor(-0) = -0; infinities and NaN come back unchanged.
  friend Extended Floor(Extended a);
  // True for a negative value, -0 and -inf included; false for NaN.
  friend bool SignBit(Extended a) { return a.negative_; }
  friend bool IsNan(Extended a) { return a.kind_ == Kind::kNaN; }
  friend bool IsInf(Extended a) { return a.kind_ == Kind::kInfinity; }

 private:
  enum class Kind : std::uint8_t { kZero, kFinite, kInfinity, kNaN };

  Kind kind_ = Kind::kZero;
  bool negative_ = false;
  // Finite non-zero values only: |value| = significand_ * 2^(exponent_ - 63),
  // with bit 63 of significand_ set. Both are 0 otherwise.
  std::int32_t exponent_ = 0;
  std::uint64_t significand_ = 0;

  friend struct ExtendedOps;  // the arithmetic, in Extended.cpp
};

}  // namespace tanrelo
