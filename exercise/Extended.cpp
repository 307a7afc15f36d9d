#include "exercise/Extended.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

namespace tanrelo {

namespace {

__extension__ typedef unsigned __int128 U128;

[[maybe_unused]] constexpr std::int64_t kExponentLimit = std::int64_t{1} << 30;  // checked by asserts only
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

// std::bit_cast, which the WebAssembly build's standard library lacks.
template <class To, class From>
To BitCast(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

int LeadingZeros(U128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> 64);
  return hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

// (hi * 2^64 + lo) / d and its remainder, for d >= 2^63 and hi < d, so that
// the quotient fits in 64 bits: two steps of schoolbook division in 32-bit
// digits, each digit estimated from the divisor's top half and corrected at
// most twice.
std::uint64_t DivideWide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d, std::uint64_t& remainder) {
  assert(d >= kTopBit && hi < d);
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  constexpr std::uint64_t kMask = kBase - 1;
  const std::uint64_t d1 = d >> 32;
  const std::uint64_t d0 = d & kMask;

  const auto digit = [&](std::uint64_t top, std::uint64_t next) {
    // The next quotient digit of (top * 2^32 + next) / d, with top < d.
    std::uint64_t q = top / d1;
    std::uint64_t r = top - q * d1;
    while (q >= kBase || q * d0 > ((r << 32) | next)) {
      --q;
      r += d1;
      if (r >= kBase) break;
    }
    return q;
  };

  const std::uint64_t l1 = lo >> 32;
  const std::uint64_t l0 = lo & kMask;
  const std::uint64_t q1 = digit(hi, l1);
  const std::uint64_t middle = (hi << 32) + l1 - q1 * d;  // < d, so exact modulo 2^64
  const std::uint64_t q0 = digit(middle, l0);
  remainder = (middle << 32) + l0 - q0 * d;
  return (q1 << 32) | q0;
}

}  // namespace

// Builds results. A value in the making is an unsigned 128-bit integer m and
// an exponent e, meaning m * 2^e, with a sticky flag meaning that the exact
// value lies strictly between m and m + 1 (units of 2^e).
struct SoftExtendedOps {
  static SoftExtended Special(SoftExtended::Kind kind, bool negative) {
    SoftExtended r;
    r.kind_ = kind;
    r.negative_ = kind != SoftExtended::Kind::kNaN && negative;
    return r;
  }

  static SoftExtended Zero(bool negative) { return Special(SoftExtended::Kind::kZero, negative); }

  static SoftExtended Finite(bool negative, std::int64_t exponent, std::uint64_t significand) {
    assert(significand >= kTopBit);
    assert(exponent >= -kExponentLimit && exponent <= kExponentLimit);
    SoftExtended r;
    r.kind_ = SoftExtended::Kind::kFinite;
    r.negative_ = negative;
    r.exponent_ = static_cast<std::int32_t>(exponent);
    r.significand_ = significand;
    return r;
  }

  // The exact integer magnitude * 2^exponent, magnitude < 2^64.
  static SoftExtended FromInteger(bool negative, std::int64_t exponent, std::uint64_t magnitude) {
    if (magnitude == 0) return Zero(negative);
    const int shift = std::countl_zero(magnitude);
    return Finite(negative, exponent + 63 - shift, magnitude << shift);
  }

  // m * 2^e (plus the sticky fraction) rounded to 64 bits, to nearest, ties
  // to even. m is not zero. The sticky flag is only set by callers whose m
  // has its top bit at 125 or above, so that normalising moves it by at most
  // two places and the unknown fraction stays far below the rounding point.
  static SoftExtended Round(bool negative, std::int64_t e, U128 m, bool sticky) {
    assert(m != 0);
    const int shift = LeadingZeros(m);
    assert(!sticky || shift <= 2);
    m <<= shift;
    e -= shift;
    auto kept = static_cast<std::uint64_t>(m >> 64);
    const std::uint64_t rest = static_cast<std::uint64_t>(m) | (sticky ? 1u : 0u);
    // kept * 2^(e + 64) is the truncated value; its top bit is bit 63.
    std::int64_t exponent = e + 64 + 63;
    if (rest > kTopBit || (rest == kTopBit && (kept & 1) != 0)) {
      ++kept;
      if (kept == 0) {  // carried out of the top: 2^64
        kept = kTopBit;
        ++exponent;
      }
    }
    return Finite(negative, exponent, kept);
  }

  static SoftExtended Add(SoftExtended a, SoftExtended b) {
    using K = SoftExtended::Kind;
    if (a.kind_ == K::kNaN || b.kind_ == K::kNaN) return Special(K::kNaN, false);
    if (a.kind_ == K::kInfinity || b.kind_ == K::kInfinity) {
      if (a.kind_ == K::kInfinity && b.kind_ == K::kInfinity && a.negative_ != b.negative_) {
        return Special(K::kNaN, false);
      }
      return a.kind_ == K::kInfinity ? a : b;
    }
    if (a.kind_ == K::kZero) return b.kind_ == K::kZero ? Zero(a.negative_ && b.negative_) : b;
    if (b.kind_ == K::kZero) return a;

    // |a| >= |b| from here on.
    if (a.exponent_ < b.exponent_ || (a.exponent_ == b.exponent_ && a.significand_ < b.significand_)) {
      std::swap(a, b);
    }
    const auto distance = static_cast<std::int64_t>(a.exponent_) - b.exponent_;
    // Both significands at bits 126..63, b's moved down by the distance; the
    // sum stays below 2^128.
    const U128 big = U128{a.significand_} << 63;
    U128 small = 0;
    bool sticky = false;
    if (distance < 127) {
      const U128 full = U128{b.significand_} << 63;
      const auto places = static_cast<unsigned>(distance);
      small = full >> places;
      sticky = places != 0 && (full & ((U128{1} << places) - 1)) != 0;
    } else {
      sticky = true;
    }
    const std::int64_t e = static_cast<std::int64_t>(a.exponent_) - 63 - 63;
    if (a.negative_ == b.negative_) return Round(a.negative_, e, big + small, sticky);
    // The exact difference lies in (big - small - 1, big - small) when the
    // sticky flag is set: its integer part is one less.
    const U128 difference = big - small - (sticky ? 1u : 0u);
    if (difference == 0) return Zero(false);  // x - x = +0
    return Round(a.negative_, e, difference, sticky);
  }

  static SoftExtended Multiply(SoftExtended a, SoftExtended b) {
    using K = SoftExtended::Kind;
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == K::kNaN || b.kind_ == K::kNaN) return Special(K::kNaN, false);
    if (a.kind_ == K::kInfinity || b.kind_ == K::kInfinity) {
      if (a.kind_ == K::kZero || b.kind_ == K::kZero) return Special(K::kNaN, false);
      return Special(K::kInfinity, negative);
    }
    if (a.kind_ == K::kZero || b.kind_ == K::kZero) return Zero(negative);
    const U128 product = U128{a.significand_} * b.significand_;
    return Round(negative, static_cast<std::int64_t>(a.exponent_) + b.exponent_ - 126, product, false);
  }

  static SoftExtended Divide(SoftExtended a, SoftExtended b) {
    using K = SoftExtended::Kind;
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == K::kNaN || b.kind_ == K::kNaN) return Special(K::kNaN, false);
    if (a.kind_ == K::kInfinity) {
      return b.kind_ == K::kInfinity ? Special(K::kNaN, false) : Special(K::kInfinity, negative);
    }
    if (b.kind_ == K::kInfinity) return Zero(negative);
    if (b.kind_ == K::kZero) return a.kind_ == K::kZero ? Special(K::kNaN, false) : Special(K::kInfinity, negative);
    if (a.kind_ == K::kZero) return Zero(negative);

    // |a| / |b| = (sa / sb) * 2^(ea - eb), with sa / sb in (1/2, 2).
    const std::uint64_t sa = a.significand_;
    const std::uint64_t sb = b.significand_;
    const std::int64_t e = static_cast<std::int64_t>(a.exponent_) - b.exponent_;
    std::uint64_t remainder = 0;
    if (sa >= sb) {
      // 1 and 64 more quotient bits: 65 bits, one beyond the significand.
      const std::uint64_t fraction = DivideWide(sa - sb, 0, sb, remainder);
      const U128 q = (U128{1} << 127) | (U128{fraction} << 63);
      return Round(negative, e - 127, q, remainder != 0);
    }
    // 64 quotient bits, the first of them 1, and 64 more for the rounding.
    const std::uint64_t high = DivideWide(sa, 0, sb, remainder);
    const std::uint64_t low = DivideWide(remainder, 0, sb, remainder);
    return Round(negative, e - 128, (U128{high} << 64) | low, remainder != 0);
  }

  static SoftExtended SquareRoot(SoftExtended a) {
    using K = SoftExtended::Kind;
    if (a.kind_ == K::kNaN || a.kind_ == K::kZero) return a;
    if (a.negative_) return Special(K::kNaN, false);
    if (a.kind_ == K::kInfinity) return a;

    // a = n * 2^(2k) with n an integer in [2^126, 2^128): its root is
    // sqrt(n) * 2^k, and sqrt(n) lies in [2^63, 2^64).
    const std::int64_t exponent = a.exponent_;
    const bool odd = (exponent & 1) != 0;
    const U128 n = U128{a.significand_} << (odd ? 64 : 63);
    const std::int64_t k = (exponent - (odd ? 127 : 126)) / 2;

    // Integer Newton steps from above: a double precision estimate raised
    // well past the root (its error is near 2^12), then y <- (y + n / y) / 2
    // while y * y > n, which ends at floor(sqrt(n)) in two or three steps.
    const auto nHigh = static_cast<std::uint64_t>(n >> 64);
    const auto nLow = static_cast<std::uint64_t>(n);
    const double estimate = std::sqrt(static_cast<double>(nHigh)) * 4294967296.0 + 65536.0;
    std::uint64_t y =
        estimate >= 18446744073709551616.0 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(estimate);
    while (U128{y} * y > n) {
      std::uint64_t unused = 0;
      const std::uint64_t q = DivideWide(nHigh, nLow, y, unused);  // q < y, as y > sqrt(n)
      y = q + (y - q) / 2;
    }
    // n - y^2 against y decides the half: the root is above y + 1/2 exactly
    // when n > y^2 + y + 1/4, and it never falls on the half itself.
    const U128 remainder = n - U128{y} * y;
    if (remainder == 0) return Finite(false, k + 63, y);
    const std::uint64_t below = remainder > y ? kTopBit | 1u : 1u;
    return Round(false, k - 64, (U128{y} << 64) | below, false);
  }
};

SoftExtended::SoftExtended(float v) {
  const auto bits = BitCast<std::uint32_t>(v);
  const bool negative = (bits >> 31) != 0;
  const auto biased = static_cast<std::int64_t>((bits >> 23) & 0xFF);
  const std::uint64_t fraction = bits & 0x7FFFFFu;
  if (biased == 0xFF) {
    *this = SoftExtendedOps::Special(fraction != 0 ? Kind::kNaN : Kind::kInfinity, negative);
  } else if (biased == 0) {
    *this = SoftExtendedOps::FromInteger(negative, -149, fraction);
  } else {
    *this = SoftExtendedOps::Finite(negative, biased - 127, (fraction | 0x800000u) << 40);
  }
}

SoftExtended::SoftExtended(double v) {
  const auto bits = BitCast<std::uint64_t>(v);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<std::int64_t>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    *this = SoftExtendedOps::Special(fraction != 0 ? Kind::kNaN : Kind::kInfinity, negative);
  } else if (biased == 0) {
    *this = SoftExtendedOps::FromInteger(negative, -1074, fraction);
  } else {
    *this = SoftExtendedOps::Finite(negative, biased - 1023, (fraction | (std::uint64_t{1} << 52)) << 11);
  }
}

SoftExtended::SoftExtended(std::int32_t v) : SoftExtended(static_cast<std::int64_t>(v)) {}

SoftExtended::SoftExtended(std::int64_t v) {
  const auto magnitude = v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  *this = SoftExtendedOps::FromInteger(v < 0, 0, magnitude);
}

SoftExtended SoftExtended::FromParts(bool negative, std::int32_t exponent, std::uint64_t significand) {
  if (significand == 0) return SoftExtendedOps::Zero(negative);
  return SoftExtendedOps::Finite(negative, exponent, significand);
}

float SoftExtended::ToFloat() const {
  const std::uint32_t sign = negative_ ? 0x80000000u : 0u;
  switch (kind_) {
    case Kind::kNaN:
      return BitCast<float>(0x7FC00000u);
    case Kind::kInfinity:
      return BitCast<float>(sign | 0x7F800000u);
    case Kind::kZero:
      return BitCast<float>(sign);
    case Kind::kFinite:
      break;
  }
  // |value| = significand_ * 2^(exponent_ - 63) is at least 2^exponent_.
  if (exponent_ > 127) return BitCast<float>(sign | 0x7F800000u);
  if (exponent_ < -150) return BitCast<float>(sign);  // below half the least subnormal
  // Round to a multiple of the float's quantum 2^q at this magnitude:
  // 24 significant bits, or fewer among the subnormals.
  const std::int32_t q = exponent_ - 23 > -149 ? exponent_ - 23 : -149;
  const auto drop = static_cast<unsigned>(q - (exponent_ - 63));  // 40 to 64
  std::uint64_t count = 0;
  std::uint64_t rest = significand_;
  std::uint64_t half = kTopBit;
  if (drop < 64) {
    count = significand_ >> drop;
    rest = significand_ & ((std::uint64_t{1} << drop) - 1);
    half = std::uint64_t{1} << (drop - 1);
  }
  if (rest > half || (rest == half && (count & 1) != 0)) ++count;
  // count quanta of 2^q: the encoding continues across the subnormal
  // boundary and a carry into the exponent field, up to infinity's bits.
  const auto bits = (static_cast<std::uint32_t>(q + 149) << 23) + static_cast<std::uint32_t>(count);
  return BitCast<float>(sign | bits);
}

std::int64_t SoftExtended::Truncate() const {
  assert(kind_ == Kind::kZero || (kind_ == Kind::kFinite && exponent_ < 63));
  if (kind_ != Kind::kFinite || exponent_ < 0) return 0;
  const auto magnitude = static_cast<std::int64_t>(significand_ >> (63 - exponent_));
  return negative_ ? -magnitude : magnitude;
}

SoftExtended operator+(SoftExtended a, SoftExtended b) { return SoftExtendedOps::Add(a, b); }
SoftExtended operator-(SoftExtended a, SoftExtended b) { return SoftExtendedOps::Add(a, -b); }
SoftExtended operator*(SoftExtended a, SoftExtended b) { return SoftExtendedOps::Multiply(a, b); }
SoftExtended operator/(SoftExtended a, SoftExtended b) { return SoftExtendedOps::Divide(a, b); }

SoftExtended operator-(SoftExtended a) {
  if (a.kind_ != SoftExtended::Kind::kNaN) a.negative_ = !a.negative_;
  return a;
}

bool operator==(SoftExtended a, SoftExtended b) {
  using K = SoftExtended::Kind;
  if (a.kind_ == K::kNaN || b.kind_ == K::kNaN) return false;
  if (a.kind_ == K::kZero && b.kind_ == K::kZero) return true;
  return a.kind_ == b.kind_ && a.negative_ == b.negative_ && a.exponent_ == b.exponent_ &&
         a.significand_ == b.significand_;
}

std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
  using K = SoftExtended::Kind;
  if (a.kind_ == K::kNaN || b.kind_ == K::kNaN) return std::partial_ordering::unordered;
  if (a.kind_ == K::kZero && b.kind_ == K::kZero) return std::partial_ordering::equivalent;
  // A zero takes the other side's sign; its magnitude, the least, orders it.
  const bool aNegative = a.kind_ == K::kZero ? b.negative_ : a.negative_;
  const bool bNegative = b.kind_ == K::kZero ? a.negative_ : b.negative_;
  if (aNegative != bNegative) return aNegative ? std::partial_ordering::less : std::partial_ordering::greater;
  // Same sign: order the magnitudes, then turn the order round for negatives.
  std::partial_ordering magnitude = std::partial_ordering::equivalent;
  if (a.kind_ != b.kind_) {
    magnitude = a.kind_ < b.kind_ ? std::partial_ordering::less : std::partial_ordering::greater;
  } else if (a.exponent_ != b.exponent_) {
    magnitude = a.exponent_ < b.exponent_ ? std::partial_ordering::less : std::partial_ordering::greater;
  } else if (a.significand_ != b.significand_) {
    magnitude = a.significand_ < b.significand_ ? std::partial_ordering::less : std::partial_ordering::greater;
  }
  return aNegative ? 0 <=> magnitude : magnitude;
}

SoftExtended Sqrt(SoftExtended a) { return SoftExtendedOps::SquareRoot(a); }

SoftExtended Fabs(SoftExtended a) {
  a.negative_ = false;
  return a;
}

SoftExtended Floor(SoftExtended a) {
  if (a.kind_ != SoftExtended::Kind::kFinite || a.exponent_ >= 63) return a;  // already whole
  if (a.exponent_ < 0) return a.negative_ ? SoftExtended(-1) : SoftExtended();   // 0 < |a| < 1
  const auto fractionBits = static_cast<unsigned>(63 - a.exponent_);
  const std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
  const std::uint64_t fraction = a.significand_ & fractionMask;
  std::uint64_t whole = a.significand_ & ~fractionMask;
  if (a.negative_ && fraction != 0) {
    whole += std::uint64_t{1} << fractionBits;
    if (whole == 0) return SoftExtendedOps::Finite(true, static_cast<std::int64_t>(a.exponent_) + 1, kTopBit);
  }
  a.significand_ = whole;
  return a;
}

}  // namespace tanrelo
