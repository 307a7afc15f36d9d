// SoftExtended, the extended arithmetic in software (what the model's Extended
// is wherever long double is not the x87 format). The literal cases
// run everywhere; the sweeps compare every operation with the x87 hardware,
// bit for bit, on seeded random operands, and run where the compiler's long
// double is that hardware's extended format.
#include "exercise/Extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <iterator>
#include <random>
#include <string>
#include <utility>

namespace tanrelo {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Exact and readable: the sign, the significand in hex and the exponent as
// FromParts takes them, e.g. "+0x8000000000000000 exp 0" for 1, "-0" for -0.
std::string Describe(SoftExtended x) {
  if (IsNan(x)) return "nan";
  const char sign = SignBit(x) ? '-' : '+';
  if (IsInf(x)) return std::string(1, sign) + "inf";
  if (x.Significand() == 0) return std::string(1, sign) + "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%c0x%016llx exp %d", sign, static_cast<unsigned long long>(x.Significand()),
                static_cast<int>(x.Exponent()));
  return buffer;
}

std::string Describe(float f) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a (0x%08x)", static_cast<double>(f), std::bit_cast<std::uint32_t>(f));
  return buffer;
}

std::string Describe(double d) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", d);
  return buffer;
}

// The same value bit for bit: any NaN matches any NaN, zeros match only
// with the same sign.
bool Same(SoftExtended a, SoftExtended b) {
  if (IsNan(a) || IsNan(b)) return IsNan(a) && IsNan(b);
  return SignBit(a) == SignBit(b) && IsInf(a) == IsInf(b) && a.Exponent() == b.Exponent() &&
         a.Significand() == b.Significand();
}

bool Same(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

SoftExtended Parts(bool negative, std::int32_t exponent, std::uint64_t significand) {
  return SoftExtended::FromParts(negative, exponent, significand);
}

#define EXPECT_SAME(got, want) EXPECT_TRUE(Same(got, want)) << Describe(got) << " should be " << Describe(want)

// ---------------------------------------------------------------------------
// Literal cases, worked out by hand.

TEST(SoftExtended, ConvertsExactly) {
  EXPECT_SAME(SoftExtended(), Parts(false, 0, 0));
  EXPECT_SAME(SoftExtended(1), Parts(false, 0, kTop));
  EXPECT_SAME(SoftExtended(-3), Parts(true, 1, 0xC000000000000000));
  EXPECT_SAME(SoftExtended(std::numeric_limits<std::int32_t>::min()), Parts(true, 31, kTop));
  EXPECT_SAME(SoftExtended(std::numeric_limits<std::int64_t>::min()), Parts(true, 63, kTop));
  EXPECT_SAME(SoftExtended(std::numeric_limits<std::int64_t>::max()), Parts(false, 62, ~std::uint64_t{0} << 1));
  EXPECT_SAME(SoftExtended(0.1f), Parts(false, -4, 0xCCCCCD0000000000));
  EXPECT_SAME(SoftExtended(0.1), Parts(false, -4, 0xCCCCCCCCCCCCD000));
  EXPECT_SAME(SoftExtended(-0.0f), Parts(true, 0, 0));
  EXPECT_SAME(SoftExtended(-0.0), Parts(true, 0, 0));
  EXPECT_SAME(SoftExtended(std::numeric_limits<float>::denorm_min()), Parts(false, -149, kTop));
  EXPECT_SAME(SoftExtended(-std::numeric_limits<double>::denorm_min()), Parts(true, -1074, kTop));
  EXPECT_SAME(SoftExtended(0x1.8p-140f), Parts(false, -140, 0xC000000000000000));  // a float subnormal
  EXPECT_SAME(SoftExtended(std::numeric_limits<float>::max()), Parts(false, 127, 0xFFFFFF0000000000));
  EXPECT_TRUE(IsInf(SoftExtended(-kInf)) && SignBit(SoftExtended(-kInf)));
  EXPECT_TRUE(IsNan(SoftExtended(kNan)));
  EXPECT_TRUE(IsNan(SoftExtended(std::numeric_limits<double>::quiet_NaN())));
}

struct BinaryCase {
  const char* what;
  SoftExtended a;
  char op;
  SoftExtended b;
  SoftExtended want;
};

SoftExtended Apply(SoftExtended a, char op, SoftExtended b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    default:
      return a / b;
  }
}

TEST(SoftExtended, RoundsEachResultOnceToNearestEven) {
  const BinaryCase cases[] = {
      // At 2^63 the spacing is 1, so + 0.5 is an exact tie.
      {"tie, odd rounds up", Parts(false, 63, kTop + 1), '+', 0.5, Parts(false, 63, kTop + 2)},
      {"tie, even stays", Parts(false, 63, kTop + 2), '+', 0.5, Parts(false, 63, kTop + 2)},
      {"just past a tie", Parts(false, 63, kTop + 2), '+', Parts(false, -1, kTop + 1), Parts(false, 63, kTop + 3)},
      {"just short of a tie", Parts(false, 63, kTop + 1), '+', Parts(false, -2, ~std::uint64_t{0}),
       Parts(false, 63, kTop + 1)},
      {"tie below a power of two", Parts(false, 0, kTop), '-', Parts(false, -65, kTop), Parts(false, 0, kTop)},
      {"a quarter below a power of two", Parts(false, 0, kTop), '-', Parts(false, -66, kTop), Parts(false, 0, kTop)},
      {"three quarters below", Parts(false, 0, kTop), '-', Parts(false, -65, 0xC000000000000000),
       Parts(false, -1, ~std::uint64_t{0})},
      {"carry into the next binade", Parts(false, 0, ~std::uint64_t{0}), '+', Parts(false, -64, kTop),
       Parts(false, 1, kTop)},
      // (2^32 + 1)^2 = 2^64 + 2^33 + 1 and (2^32 + 1)(2^32 + 3) = 2^64 + 2^34 + 3:
      // 65 bits each, the dropped bit a half.
      {"product tie, even stays", std::int64_t{0x100000001}, '*', std::int64_t{0x100000001},
       Parts(false, 64, 0x8000000100000000)},
      {"product tie, odd rounds up", std::int64_t{0x100000001}, '*', std::int64_t{0x100000003},
       Parts(false, 64, 0x8000000200000002)},
      {"1/3", 1, '/', 3, Parts(false, -2, 0xAAAAAAAAAAAAAAAB)},
      {"2/3", 2, '/', 3, Parts(false, -1, 0xAAAAAAAAAAAAAAAB)},
      {"16/25", 16, '/', 25, Parts(false, -1, 0xA3D70A3D70A3D70A)},
      {"-1/10", -1, '/', 10, Parts(true, -4, 0xCCCCCCCCCCCCCCCD)},
      {"0.1f + 0.2f is exact", 0.1f, '+', 0.2f, Parts(false, -2, 0x999999C000000000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_SAME(Apply(c.a, c.op, c.b), c.want);
  }
}

TEST(SoftExtended, FollowsIeeeForZerosInfinitiesAndNan) {
  const SoftExtended pz = 0.0f;
  const SoftExtended nz = -0.0f;
  const SoftExtended inf = kInf;
  const SoftExtended nan = kNan;
  const SoftExtended x = 2.5f;
  const BinaryCase cases[] = {
      {"x - x", x, '-', x, pz},
      {"-x + x", -x, '+', x, pz},
      {"-0 + -0", nz, '+', nz, nz},
      {"-0 - +0", nz, '-', pz, nz},
      {"+0 + -0", pz, '+', nz, pz},
      {"-0 - -0", nz, '-', nz, pz},
      {"x + -0", x, '+', nz, x},
      {"-0 * 5", nz, '*', 5, nz},
      {"-0 * -5", nz, '*', -5, pz},
      {"0 / -3", pz, '/', -3, nz},
      {"1 / -0", 1, '/', nz, -inf},
      {"-1 / +0", -1, '/', pz, -inf},
      {"x / inf", x, '/', -inf, nz},
      {"inf + x", inf, '+', x, inf},
      {"inf + inf", inf, '+', inf, inf},
      {"inf * -x", inf, '*', -x, -inf},
      {"inf / x", inf, '/', x, inf},
      {"inf - inf", inf, '-', inf, nan},
      {"-inf + inf", -inf, '+', inf, nan},
      {"0 * inf", pz, '*', inf, nan},
      {"0 / 0", nz, '/', pz, nan},
      {"inf / inf", inf, '/', -inf, nan},
      {"nan + x", nan, '+', x, nan},
      {"x * nan", x, '*', nan, nan},
      {"nan / 0", nan, '/', pz, nan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_SAME(Apply(c.a, c.op, c.b), c.want);
  }
  EXPECT_SAME(-pz, nz);
  EXPECT_SAME(-nz, pz);
  EXPECT_SAME(Fabs(nz), pz);
  EXPECT_SAME(Fabs(-inf), inf);
  EXPECT_SAME(Sqrt(nz), nz);
  EXPECT_SAME(Sqrt(inf), inf);
  EXPECT_SAME(Sqrt(-inf), nan);
  EXPECT_SAME(Sqrt(SoftExtended(-1)), nan);
  EXPECT_SAME(Sqrt(nan), nan);
  EXPECT_TRUE(SignBit(nz));
  EXPECT_FALSE(SignBit(pz));
  EXPECT_TRUE(IsInf(-inf) && !IsNan(-inf));
  EXPECT_TRUE(IsNan(nan) && !IsInf(nan));
}

TEST(SoftExtended, ComparesAsIeeeDoes) {
  const SoftExtended pz = 0.0f;
  const SoftExtended nz = -0.0f;
  const SoftExtended inf = kInf;
  const SoftExtended nan = kNan;
  EXPECT_TRUE(pz == nz);
  EXPECT_FALSE(pz < nz || nz < pz);
  EXPECT_TRUE(pz <= nz && nz >= pz);
  EXPECT_TRUE(SoftExtended(-1) < nz && nz < SoftExtended(1e-300));
  EXPECT_TRUE(-inf < SoftExtended(-1e300) && SoftExtended(1e300) < inf);
  EXPECT_TRUE(SoftExtended(-3) < SoftExtended(-2) && SoftExtended(2) < SoftExtended(3));
  EXPECT_TRUE(Parts(false, 0, kTop + 1) > Parts(false, 0, kTop));
  EXPECT_TRUE(Parts(true, 0, kTop + 1) < Parts(true, 0, kTop));
  EXPECT_TRUE(Parts(false, 1, kTop) > Parts(false, 0, ~std::uint64_t{0}));
  EXPECT_TRUE(SoftExtended(0.5f) == SoftExtended(0.5) && SoftExtended(2.0f) != SoftExtended(3));
  EXPECT_TRUE(inf == inf && -inf != inf);
  for (const SoftExtended other : {nan, pz, SoftExtended(1), inf}) {
    EXPECT_FALSE(nan == other || nan < other || nan <= other || nan > other || nan >= other);
    EXPECT_FALSE(other == nan || other < nan || other <= nan || other > nan || other >= nan);
    EXPECT_TRUE(nan != other && other != nan);
  }
  // Mixed with the built-in types that convert exactly.
  EXPECT_TRUE(SoftExtended(2) > 1 && 1 < SoftExtended(2) && SoftExtended(0.5f) == 0.5);
}

TEST(SoftExtended, TakesSquareRootsRoundedOnce) {
  // sqrt(2) = 1.6A09E667F3BCC908B2...: the dropped bits are below a half.
  EXPECT_SAME(Sqrt(SoftExtended(2)), Parts(false, 0, 0xB504F333F9DE6484));
  EXPECT_SAME(Sqrt(SoftExtended(0.25f)), Parts(false, -1, kTop));
  EXPECT_SAME(Sqrt(SoftExtended(std::int64_t{0x3FFFFFFF00000001})), Parts(false, 30, 0xFFFFFFFE00000000));
  // sqrt(2^64 - 1) = 2^32 - 2^-33 - 2^-99 - ...: a hair below the half way
  // between 2^32 - 2^-32 and 2^32, so it rounds down.
  EXPECT_SAME(Sqrt(Parts(false, 63, ~std::uint64_t{0})), Parts(false, 31, ~std::uint64_t{0}));
  // Odd and even powers of two take different paths.
  EXPECT_SAME(Sqrt(Parts(false, -5, kTop)), Parts(false, -3, 0xB504F333F9DE6484));
  EXPECT_SAME(Sqrt(Parts(false, 1000, kTop)), Parts(false, 500, kTop));
}

TEST(SoftExtended, RoundsToFloatOnce) {
  struct Case {
    const char* what;
    SoftExtended in;
    float want;
  };
  const float tiny = std::numeric_limits<float>::denorm_min();
  const float max = std::numeric_limits<float>::max();
  const Case cases[] = {
      // Near 1 the float spacing is 2^-23, its half is bit 39 of the significand.
      {"tie, even stays", Parts(false, 0, kTop | (std::uint64_t{1} << 39)), 1.0f},
      {"tie, odd rounds up", Parts(false, 0, kTop | (std::uint64_t{3} << 39)), 1.0f + 0x1p-22f},
      // One unit of the last place above the tie: rounding to a double
      // first would make it an exact tie and round it down to 1.
      {"just above a tie", Parts(false, 0, kTop | (std::uint64_t{1} << 39) | 1), 1.0f + 0x1p-23f},
      {"just below a tie", Parts(false, 0, kTop | ((std::uint64_t{1} << 39) - 1)), 1.0f},
      {"negative just above a tie", Parts(true, 0, kTop | (std::uint64_t{1} << 39) | 1), -1.0f - 0x1p-23f},
      {"1/3", SoftExtended(1) / SoftExtended(3), 1.0f / 3.0f},
      {"carry to the next power", Parts(false, 4, ~std::uint64_t{0}), 32.0f},
      // Subnormals keep fewer bits; the least is 2^-149.
      {"half the least subnormal, to even 0", Parts(false, -150, kTop), 0.0f},
      {"just over half the least subnormal", Parts(false, -150, kTop + 1), tiny},
      {"1.5 least subnormals, to even 2", Parts(false, -149, 0xC000000000000000), 2 * tiny},
      {"2.5 least subnormals, to even 2", Parts(false, -148, 0xA000000000000000), 2 * tiny},
      {"a subnormal tie, even stays", Parts(false, -140, kTop | (std::uint64_t{1} << 53)), 0x1p-140f},
      {"a subnormal just above a tie", Parts(false, -140, kTop | (std::uint64_t{1} << 53) | 1), 0x1.008p-140f},
      {"rounds up to the least normal", Parts(false, -127, ~std::uint64_t{0}), 0x1p-126f},
      {"negative below half the least subnormal", Parts(true, -151, ~std::uint64_t{0}), -0.0f},
      {"far below", Parts(false, -5000, kTop), 0.0f},
      // Above the float range: the largest float, then the tie to 2^128 and on.
      {"just below the overflow tie", Parts(false, 127, 0xFFFFFF7FFFFFFFFF), max},
      {"the overflow tie, to even: inf", Parts(false, 127, 0xFFFFFF8000000000), kInf},
      {"negative past the range", Parts(true, 128, kTop), -kInf},
      {"far above", Parts(false, 5000, kTop), kInf},
      {"-0", SoftExtended(-0.0f), -0.0f},
      {"-inf", SoftExtended(-kInf), -kInf},
      {"nan", SoftExtended(kNan), kNan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const float got = c.in.ToFloat();
    EXPECT_TRUE(Same(got, c.want)) << Describe(got) << " should be " << Describe(c.want);
  }
  EXPECT_EQ(std::bit_cast<std::uint32_t>(SoftExtended(1).ToFloat()), 0x3F800000u);
}

TEST(SoftExtended, FloorsAndTruncatesExactly) {
  struct Case {
    SoftExtended in;
    SoftExtended floor;
    std::int64_t truncated;
  };
  const Case cases[] = {
      {2.5f, 2, 2},
      {-2.5f, -3, -2},
      {0.5f, 0.0f, 0},
      {-0.5f, -1, 0},
      {-0.0f, -0.0f, 0},
      {7, 7, 7},
      {-7, -7, -7},
      {0x1p-70f, 0.0f, 0},
      {-0x1p-70f, -1, 0},
      {Parts(true, 62, ~std::uint64_t{0}), SoftExtended(std::numeric_limits<std::int64_t>::min()),
       std::numeric_limits<std::int64_t>::min() + 1},
      {Parts(false, 62, ~std::uint64_t{0}), std::numeric_limits<std::int64_t>::max(),
       std::numeric_limits<std::int64_t>::max()},
      {Parts(true, 0, ~std::uint64_t{0}), -2, -1},  // -(2 - 2^-63): the carry takes it to -2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Describe(c.in));
    EXPECT_SAME(Floor(c.in), c.floor);
    EXPECT_EQ(c.in.Truncate(), c.truncated);
  }
  EXPECT_SAME(Floor(Parts(true, 200, kTop + 1)), Parts(true, 200, kTop + 1));
  EXPECT_SAME(Floor(SoftExtended(-kInf)), SoftExtended(-kInf));
  EXPECT_TRUE(IsNan(Floor(SoftExtended(kNan))));
}

// ---------------------------------------------------------------------------
// The sweeps against the hardware.

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))

__extension__ typedef unsigned __int128 U128;

// magnitude * 2^power exactly, for any magnitude below 2^64.
SoftExtended Scaled(bool negative, std::int32_t power, std::uint64_t magnitude) {
  if (magnitude == 0) return Parts(negative, 0, 0);
  const int shift = std::countl_zero(magnitude);
  return Parts(negative, power + 63 - shift, magnitude << shift);
}

// The x87 format in memory: the 64-bit significand with its explicit top
// bit, then the sign and a 15-bit exponent biased by 16383.
SoftExtended FromHardware(long double v) {
  unsigned char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  std::uint64_t significand = 0;
  std::uint16_t signAndExponent = 0;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&signAndExponent, bytes + 8, 2);
  const bool negative = (signAndExponent >> 15) != 0;
  const int biased = signAndExponent & 0x7FFF;
  if (biased == 0x7FFF) return (significand << 1) != 0 ? SoftExtended(kNan) : SoftExtended(negative ? -kInf : kInf);
  if (significand == 0) return Parts(negative, 0, 0);
  if (biased == 0) return Scaled(negative, 1 - 16383 - 63, significand);  // a denormal
  return Parts(negative, biased - 16383, significand);
}

long double ToHardware(SoftExtended x) {
  if (IsNan(x)) return std::numeric_limits<long double>::quiet_NaN();
  if (IsInf(x)) return SignBit(x) ? -std::numeric_limits<long double>::infinity()
                                  : std::numeric_limits<long double>::infinity();
  const std::uint64_t significand = x.Significand();
  const std::uint16_t biased = significand == 0 ? 0 : static_cast<std::uint16_t>(x.Exponent() + 16383);
  const auto signAndExponent = static_cast<std::uint16_t>((SignBit(x) ? 0x8000 : 0) | biased);
  long double v = 0.0L;
  unsigned char bytes[sizeof v] = {};
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &signAndExponent, 2);
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// Reports the first few disagreements of a sweep, each with its operands.
class Sweep {
 public:
  explicit Sweep(const char* name) : name_(name) {}
  ~Sweep() {
    if (failures_ > kShown) ADD_FAILURE() << name_ << ": " << failures_ - kShown << " more disagreements";
  }
  Sweep(const Sweep&) = delete;
  Sweep& operator=(const Sweep&) = delete;

  template <class Describer>
  void Check(bool agrees, const Describer& describe) {
    if (agrees) return;
    if (++failures_ <= kShown) ADD_FAILURE() << name_ << ": " << describe();
  }

 private:
  static constexpr int kShown = 10;
  const char* name_;
  int failures_ = 0;
};

// Seeded operands of the kinds that expose rounding faults.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t Bits() { return rng_(); }
  std::uint64_t Below(std::uint64_t n) { return rng_() % n; }
  bool Coin() { return (rng_() & 1) != 0; }
  int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<std::uint64_t>(high - low + 1))); }

  // Any float bit pattern: every exponent, subnormals, zeros, now and then
  // an infinity or a NaN.
  SoftExtended AnyFloat() { return std::bit_cast<float>(static_cast<std::uint32_t>(Bits())); }
  SoftExtended SmallInteger() { return Between(-1000, 1000); }

  // A significand with its top bit set; often with a run of equal low bits or
  // only a few bits set, so that sums carry and products are short.
  std::uint64_t Significand() {
    const std::uint64_t s = Bits() | kTop;
    switch (Below(5)) {
      case 0:
        return s & (~std::uint64_t{0} << Between(1, 63));
      case 1:
        return s | (~std::uint64_t{0} >> Between(1, 63));
      case 2:
        return kTop | (Bits() >> Between(1, 63));
      default:
        return s;
    }
  }
  SoftExtended Wide(int low, int high) { return Parts(Coin(), Between(low, high), Significand()); }

  SoftExtended Special() {
    static const SoftExtended kPool[] = {0.0f, -0.0f, kInf, -kInf, kNan, 1, -1,
                                     std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()};
    return kPool[Below(std::size(kPool))];
  }

 private:
  std::mt19937_64 rng_;
};

// Both results, and both results rounded to float, must agree.
template <class Describer>
void Expect(Sweep& sweep, SoftExtended got, long double hardware, const Describer& operands) {
  const SoftExtended want = FromHardware(hardware);
  const float gotFloat = got.ToFloat();
  const auto wantFloat = static_cast<float>(hardware);
  sweep.Check(Same(got, want) && Same(gotFloat, wantFloat), [&] {
    return operands() + ": " + Describe(got) + " (float " + Describe(gotFloat) + "), hardware " + Describe(want) +
           " (float " + Describe(wantFloat) + ")";
  });
}

void CheckBinary(Sweep& sweep, SoftExtended a, char op, SoftExtended b) {
  const long double x = ToHardware(a);
  const long double y = ToHardware(b);
  long double hardware = 0.0L;
  switch (op) {
    case '+':
      hardware = x + y;
      break;
    case '-':
      hardware = x - y;
      break;
    case '*':
      hardware = x * y;
      break;
    default:
      hardware = x / y;
      break;
  }
  Expect(sweep, Apply(a, op, b), hardware, [&] { return Describe(a) + " " + op + " " + Describe(b); });
}

TEST(ExtendedMatchesX87, ConvertsAndComparesAsTheHardware) {
  Draw draw(1);
  Sweep sweep("conversion");
  for (int i = 0; i < 300000; ++i) {
    const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(draw.Bits()));
    sweep.Check(Same(SoftExtended(f), FromHardware(f)), [&] { return "float " + Describe(f); });
    const auto d = std::bit_cast<double>(draw.Bits());
    sweep.Check(Same(SoftExtended(d), FromHardware(d)), [&] { return "double " + Describe(d); });
    const auto n = static_cast<std::int64_t>(draw.Bits()) >> draw.Between(0, 63);
    sweep.Check(Same(SoftExtended(n), FromHardware(static_cast<long double>(n))),
                [&] { return "int64 " + std::to_string(n); });
    const auto m = static_cast<std::int32_t>(n);
    sweep.Check(Same(SoftExtended(m), FromHardware(m)), [&] { return "int32 " + std::to_string(m); });
    const SoftExtended w = draw.Wide(-16000, 16000);
    sweep.Check(Same(FromHardware(ToHardware(w)), w), [&] { return "round trip " + Describe(w); });
  }

  Sweep order("comparison");
  for (int i = 0; i < 300000; ++i) {
    SoftExtended a;
    SoftExtended b;
    switch (draw.Below(4)) {
      case 0:
        a = draw.AnyFloat();
        b = draw.AnyFloat();
        break;
      case 1:
        a = draw.Special();
        b = draw.Coin() ? draw.Special() : draw.Wide(-10, 10);
        break;
      case 2:  // neighbours: equal, a unit of the last place or a binade apart
        a = draw.Wide(-3, 3);
        b = Parts(SignBit(a), a.Exponent() + draw.Between(-1, 1),
                  a.Significand() == ~std::uint64_t{0} ? a.Significand() : a.Significand() + draw.Below(2));
        break;
      default:
        a = draw.Wide(-3, 3);
        b = draw.Coin() ? a : -a;
        break;
    }
    if (draw.Coin()) std::swap(a, b);
    const long double x = ToHardware(a);
    const long double y = ToHardware(b);
    const bool agrees = (a == b) == (x == y) && (a != b) == (x != y) && (a < b) == (x < y) && (a <= b) == (x <= y) &&
                        (a > b) == (x > y) && (a >= b) == (x >= y);
    order.Check(agrees, [&] { return Describe(a) + " against " + Describe(b); });
  }
}

TEST(ExtendedMatchesX87, AddsAndSubtracts) {
  Draw draw(2);
  Sweep sweep("add and subtract");
  for (int i = 0; i < 1500000; ++i) {
    SoftExtended a;
    SoftExtended b;
    switch (draw.Below(8)) {
      case 0:
        a = draw.AnyFloat();
        b = draw.AnyFloat();
        break;
      case 1:
        a = draw.SmallInteger();
        b = draw.Coin() ? draw.SmallInteger() : draw.AnyFloat();
        break;
      case 2:  // every alignment, up to well past the 64 bits
        a = draw.Wide(-200, 200);
        b = Parts(draw.Coin(), a.Exponent() - draw.Between(0, 140), draw.Significand());
        break;
      case 3:
      case 4: {
        // b's leading bit at, just above or just below a's rounding point
        // (half a unit in its last place), its other bits making the sum an
        // exact tie or one unit of b's last place beside one.
        a = draw.Wide(-100, 100);
        std::uint64_t tail = kTop;
        switch (draw.Below(5)) {
          case 0:
            break;
          case 1:
            tail = kTop | 1;
            break;
          case 2:
            tail = ~std::uint64_t{0};
            break;
          case 3:
            tail = kTop | (draw.Bits() >> draw.Between(1, 63));
            break;
          default:
            tail = draw.Significand();
            break;
        }
        b = Parts(draw.Coin(), a.Exponent() - 64 + draw.Between(-2, 2), tail);
        break;
      }
      case 5: {  // cancellation: close magnitudes of opposite signs
        a = draw.Wide(-100, 100);
        const std::uint64_t flip = draw.Bits() >> draw.Between(1, 64 - 1);
        b = Parts(!SignBit(a), a.Exponent() - static_cast<std::int32_t>(draw.Below(2)),
                  (a.Significand() ^ flip) | kTop);
        break;
      }
      case 6:
        a = draw.Special();
        b = draw.Coin() ? draw.Special() : draw.AnyFloat();
        break;
      default:  // far apart
        a = draw.Wide(-4000, 4000);
        b = draw.Wide(-4000, 4000);
        break;
    }
    if (draw.Coin()) std::swap(a, b);
    CheckBinary(sweep, a, draw.Coin() ? '+' : '-', b);
  }
}

TEST(ExtendedMatchesX87, Multiplies) {
  Draw draw(3);
  Sweep sweep("multiply");
  for (int i = 0; i < 1200000; ++i) {
    SoftExtended a;
    SoftExtended b;
    switch (draw.Below(7)) {
      case 0:
        a = draw.AnyFloat();
        b = draw.AnyFloat();
        break;
      case 1:
        a = draw.SmallInteger();
        b = draw.Coin() ? draw.SmallInteger() : draw.AnyFloat();
        break;
      case 2:
      case 3: {
        // Two odd 33-bit numbers: a 65-bit product is an exact tie, a 66-bit
        // one a quarter beside one.
        const auto odd33 = [&] { return (draw.Bits() >> 31) | (std::uint64_t{1} << 32) | 1; };
        a = Scaled(draw.Coin(), draw.Between(-100, 100), odd33());
        b = Scaled(draw.Coin(), draw.Between(-100, 100), odd33());
        break;
      }
      case 4:  // a full significand times a short odd number
        a = draw.Wide(-100, 100);
        b = Scaled(draw.Coin(), draw.Between(-10, 10), (draw.Bits() >> draw.Between(40, 62)) | 1);
        break;
      case 5:
        a = draw.Special();
        b = draw.Coin() ? draw.Special() : draw.AnyFloat();
        break;
      default:
        a = draw.Wide(-4000, 4000);
        b = draw.Wide(-4000, 4000);
        break;
    }
    CheckBinary(sweep, a, '*', b);
  }
}

// The inverse of an odd number modulo 2^64 (Newton's iteration, each step
// doubling the correct low bits).
std::uint64_t InverseModulo2To64(std::uint64_t odd) {
  std::uint64_t inverse = odd;  // right in the low 3 bits
  for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}

TEST(ExtendedMatchesX87, Divides) {
  Draw draw(4);
  Sweep sweep("divide");
  for (int i = 0; i < 1200000; ++i) {
    SoftExtended a;
    SoftExtended b;
    switch (draw.Below(7)) {
      case 0:
        a = draw.AnyFloat();
        b = draw.AnyFloat();
        break;
      case 1:
        a = draw.SmallInteger();
        b = draw.Coin() ? draw.SmallInteger() : draw.AnyFloat();
        break;
      case 2:
      case 3: {
        // A quotient a hair beside a tie. With T odd in [2^64, 2^65), T / 2^63
        // lies half way between two neighbours of 64 bits. Pick an odd
        // divisor d and T so that d * T leaves a small remainder s modulo
        // 2^63; then a = (d * T -+ s) / 2^63 is whole and a / d lies s / (d
        // 2^63) below or above the tie.
        const std::uint64_t d = (draw.Bits() >> 2) | (std::uint64_t{1} << 61) | 1;
        const std::uint64_t s = (draw.Bits() >> draw.Between(54, 63)) | 1;
        const bool below = draw.Coin();
        const std::uint64_t residue = below ? s : kTop - s;  // d * T modulo 2^63
        const std::uint64_t low = (InverseModulo2To64(d) * residue) & (kTop - 1);
        const U128 t = (U128{1} << 64) | (U128{draw.Coin()} << 63) | low;
        const U128 product = U128{d} * t;
        const auto dividend = static_cast<std::uint64_t>((below ? product - s : product + s) >> 63);
        const int power = draw.Between(-100, 100);
        a = Scaled(draw.Coin(), power, dividend);
        b = Scaled(draw.Coin(), power + draw.Between(-100, 100), d);
        break;
      }
      case 4: {
        // A quotient a little below or above a short number m: its bits
        // after m's run of ones or zeros, which is where a quotient digit's
        // first estimate is too big.
        const std::uint64_t m = (draw.Bits() >> draw.Between(54, 63)) | 1;
        const int mBits = 64 - std::countl_zero(m);
        const std::uint64_t d = (draw.Bits() >> mBits) | (kTop >> mBits);  // d * m < 2^64
        const std::uint64_t k = (draw.Bits() >> draw.Between(31, 63)) | 1;  // < d
        const std::uint64_t product = d * m;
        const std::uint64_t dividend = draw.Coin() || product + k < product ? product - k : product + k;
        const int power = draw.Between(-100, 100);
        a = Scaled(draw.Coin(), power, dividend);
        b = Scaled(draw.Coin(), power + draw.Between(-100, 100), d);
        break;
      }
      case 5:
        a = draw.Special();
        b = draw.Coin() ? draw.Special() : draw.AnyFloat();
        if (draw.Coin()) std::swap(a, b);
        break;
      default:
        a = draw.Wide(-4000, 4000);
        b = draw.Wide(-4000, 4000);
        break;
    }
    CheckBinary(sweep, a, '/', b);
  }
}

// A root of the odd number delta (delta = 1 modulo 8) modulo 2^66: lifted one
// bit at a time from the root 1 modulo 8.
U128 SquareRootModulo2To66(std::int64_t delta) {
  const U128 mask = (U128{1} << 66) - 1;
  const U128 target = static_cast<U128>(delta) & mask;
  U128 z = 1;
  for (int k = 3; k < 66; ++k) {
    // z^2 = target modulo 2^k; make it hold modulo 2^(k + 1).
    if (((z * z - target) >> k & 1) != 0) z += U128{1} << (k - 1);
  }
  return z & mask;
}

TEST(ExtendedMatchesX87, TakesSquareRoots) {
  Draw draw(5);
  Sweep sweep("square root");
  for (int i = 0; i < 800000; ++i) {
    SoftExtended a;
    switch (draw.Below(7)) {
      case 0:
        a = draw.AnyFloat();
        break;
      case 1:
        a = draw.Between(0, 100000);
        break;
      case 2: {  // squares, exact and one unit of the last place beside
        const std::uint64_t r = (draw.Bits() >> 32) | (std::uint64_t{1} << 31);
        a = Scaled(false, 2 * draw.Between(-100, 100), r * r);
        const int step = draw.Between(-1, 1);
        if (step != 0 && a.Significand() != ~std::uint64_t{0}) {
          a = Parts(false, a.Exponent(), a.Significand() + static_cast<std::uint64_t>(step));
        }
        break;
      }
      case 3: {
        // A root a hair beside a tie: with z odd in [2^64, 2^65) and z^2 =
        // delta modulo 2^66, n = (z^2 - delta) / 2^66 is whole and sqrt(n)
        // lies just below (delta > 0) or above (delta < 0) z / 2^33, which
        // is half way between two neighbours of 64 bits.
        const std::int64_t delta = draw.Coin() ? 1 + 8 * draw.Between(0, 1000) : -7 - 8 * draw.Between(0, 1000);
        U128 z = SquareRootModulo2To66(delta) & ((U128{1} << 65) - 1);
        if (z < (U128{1} << 64)) z = (U128{1} << 65) - z;
        // z^2 = 2^128 + w * 2^65 + w^2 for w = z - 2^64 < 2^64: kept as the
        // bits above 64 (high) and the 64 below (zero after subtracting
        // delta, as z^2 = delta modulo 2^66).
        const auto w = static_cast<std::uint64_t>(z);
        const U128 w2 = U128{w} * w;
        U128 high = (U128{1} << 64) + (U128{w} << 1) + (w2 >> 64);
        const auto lowBits = static_cast<std::uint64_t>(w2);
        const auto d = static_cast<std::uint64_t>(delta < 0 ? -delta : delta);
        if (delta > 0) {
          if (lowBits < d) --high;  // the borrow
        } else if (lowBits + d < lowBits) {
          ++high;  // the carry
        }
        a = Scaled(false, 2 * draw.Between(-100, 100), static_cast<std::uint64_t>(high >> 2));
        break;
      }
      case 4:  // significands just below 2^64, whose roots are runs of ones
        a = Parts(false, draw.Between(-100, 100), ~std::uint64_t{0} - (draw.Bits() >> draw.Between(1, 63)));
        break;
      case 5:
        a = draw.Special();
        break;
      default:
        a = draw.Wide(-4000, 4000);
        break;
    }
    Expect(sweep, Sqrt(a), std::sqrt(ToHardware(a)), [&] { return "sqrt " + Describe(a); });
  }
}

TEST(ExtendedMatchesX87, RoundsToFloatAsTheHardware) {
  Draw draw(6);
  Sweep sweep("to float");
  for (int i = 0; i < 800000; ++i) {
    // Any exponent around the float range, the bits below the float's
    // rounding point at this exponent set to a tie, beside one, or random.
    const int exponent = draw.Between(-155, 130);
    const int drop = exponent >= -126 ? 40 : -86 - exponent;  // 24 bits, fewer when subnormal
    std::uint64_t significand = draw.Significand();
    if (drop < 64) {
      const std::uint64_t half = std::uint64_t{1} << (drop - 1);
      const std::uint64_t mask = (half << 1) - 1;
      const std::uint64_t tails[] = {half, half + 1, half - 1, 0, significand & mask};
      significand = (significand & ~mask) | tails[draw.Below(std::size(tails))];
      significand |= kTop;
    }
    const SoftExtended a = Parts(draw.Coin(), exponent, significand);
    const float got = a.ToFloat();
    const auto want = static_cast<float>(ToHardware(a));
    sweep.Check(Same(got, want), [&] { return Describe(a) + ": " + Describe(got) + ", hardware " + Describe(want); });
  }
}

TEST(ExtendedMatchesX87, FloorsAndTruncatesAsTheHardware) {
  Draw draw(7);
  Sweep sweep("floor and truncate");
  for (int i = 0; i < 500000; ++i) {
    SoftExtended a = draw.Below(4) == 0 ? draw.AnyFloat() : draw.Wide(-3, 70);
    if (draw.Below(8) == 0) a = draw.Special();
    const long double x = ToHardware(a);
    Expect(sweep, Floor(a), std::floor(x), [&] { return "floor " + Describe(a); });
    if (std::fabs(x) < 0x1p63L) {
      const std::int64_t got = a.Truncate();
      const auto want = static_cast<std::int64_t>(x);
      sweep.Check(got == want, [&] {
        return "truncate " + Describe(a) + ": " + std::to_string(got) + ", hardware " + std::to_string(want);
      });
    }
  }
}

#else

TEST(ExtendedMatchesX87, NeedsX87Hardware) { GTEST_SKIP() << "long double is not the x87 extended format here"; }

#endif

}  // namespace
}  // namespace tanrelo
