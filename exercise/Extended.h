// Extended: the real in which the exercise model forms its intermediates,
// with the x87 extended format's 64-bit significand, every operation rounded
// once to nearest with ties to even.
//
// On x86-64 that is the hardware's own long double, and Extended is a thin
// wrapper of it. Everywhere else (WebAssembly, whose long double is the wider
// binary128) Extended is SoftExtended, which gives the very same bits in
// software. The equality sweep (tests/equality) compares the two builds byte
// for byte, and the SoftExtended tests compare it with the hardware.
//
// SoftExtended: a sign, a 64-bit significand and an exponent. Every operation rounds its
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

#include <cassert>
#include <cfloat>
#include <cmath>
#include <compare>
#include <cstdint>

namespace tanrelo {

class SoftExtended {
 public:
  // +0.
  constexpr SoftExtended() = default;
  // Exact conversions. An int argument takes the std::int32_t one.
  SoftExtended(float v);
  SoftExtended(double v);
  SoftExtended(std::int32_t v);
  SoftExtended(std::int64_t v);

  // (-1)^negative * significand * 2^(exponent - 63): the significand has its
  // top bit set, or is 0 for a zero of that sign (the exponent is then
  // ignored). Precondition: |exponent| <= 2^30.
  static SoftExtended FromParts(bool negative, std::int32_t exponent, std::uint64_t significand);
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

  friend SoftExtended operator+(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a, SoftExtended b);
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a);  // flips the sign, of a zero too
  // IEEE comparisons: NaN is unordered, -0 equals +0. <, <=, >, >= and !=
  // follow from these two.
  friend bool operator==(SoftExtended a, SoftExtended b);
  friend std::partial_ordering operator<=>(SoftExtended a, SoftExtended b);

  // The square root rounded once, as fsqrt does; Sqrt(-0) = -0.
  friend SoftExtended Sqrt(SoftExtended a);
  friend SoftExtended Fabs(SoftExtended a);
  // The largest integer not above a (exact): Floor(-0.5) = -1, Floor(0.5) =
  // +0, Floor(-0) = -0; infinities and NaN come back unchanged.
  friend SoftExtended Floor(SoftExtended a);
  // True for a negative value, -0 and -inf included; false for NaN.
  friend bool SignBit(SoftExtended a) { return a.negative_; }
  friend bool IsNan(SoftExtended a) { return a.kind_ == Kind::kNaN; }
  friend bool IsInf(SoftExtended a) { return a.kind_ == Kind::kInfinity; }

 private:
  enum class Kind : std::uint8_t { kZero, kFinite, kInfinity, kNaN };

  Kind kind_ = Kind::kZero;
  bool negative_ = false;
  // Finite non-zero values only: |value| = significand_ * 2^(exponent_ - 63),
  // with bit 63 of significand_ set. Both are 0 otherwise.
  std::int32_t exponent_ = 0;
  std::uint64_t significand_ = 0;

  friend struct SoftExtendedOps;  // the arithmetic, in Extended.cpp
};

#if defined(__x86_64__) && LDBL_MANT_DIG == 64

class Extended {
 public:
  constexpr Extended() = default;
  constexpr Extended(float v) : v_(v) {}
  constexpr Extended(double v) : v_(v) {}
  constexpr Extended(std::int32_t v) : v_(v) {}
  constexpr Extended(std::int64_t v) : v_(static_cast<long double>(v)) {}

  float ToFloat() const { return static_cast<float>(v_); }
  // Precondition: finite and |value| < 2^63.
  std::int64_t Truncate() const {
    assert(std::fabs(v_) < 9223372036854775808.0L);
    return static_cast<std::int64_t>(v_);
  }

  friend Extended operator+(Extended a, Extended b) { return Of(a.v_ + b.v_); }
  friend Extended operator-(Extended a, Extended b) { return Of(a.v_ - b.v_); }
  friend Extended operator*(Extended a, Extended b) { return Of(a.v_ * b.v_); }
  friend Extended operator/(Extended a, Extended b) { return Of(a.v_ / b.v_); }
  friend Extended operator-(Extended a) { return Of(-a.v_); }
  friend bool operator==(Extended a, Extended b) { return a.v_ == b.v_; }
  friend std::partial_ordering operator<=>(Extended a, Extended b) { return a.v_ <=> b.v_; }

  friend Extended Sqrt(Extended a) { return Of(std::sqrt(a.v_)); }
  friend Extended Fabs(Extended a) { return Of(std::fabs(a.v_)); }
  friend Extended Floor(Extended a) { return Of(std::floor(a.v_)); }
  friend bool SignBit(Extended a) { return std::signbit(a.v_); }
  friend bool IsNan(Extended a) { return std::isnan(a.v_); }
  friend bool IsInf(Extended a) { return std::isinf(a.v_); }

 private:
  static Extended Of(long double v) {
    Extended r;
    r.v_ = v;
    return r;
  }
  long double v_ = 0.0L;
};

#else

using Extended = SoftExtended;

#endif

}  // namespace tanrelo
