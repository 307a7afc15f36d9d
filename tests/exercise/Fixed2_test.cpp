// Fixed2, the format of every real the learner reads.
#include "exercise/Fixed2.h"

#include <gtest/gtest.h>

#include <limits>
#include <span>

#include "ExerciseAsserts.h"

namespace tanrelo {
namespace {

using exercise_asserts::Exact;

struct Fixed2Case {
  float in;
  const char* out;
};

void ExpectFormats(std::span<const Fixed2Case> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("Fixed2(" + Exact(c.in) + ")");
    EXPECT_EQ(Fixed2(c.in), c.out);
  }
}

// The rounding is decided on the float's exact binary value, halves away
// from zero; a value that only looks like a half in decimal rounds the way
// its binary value lies.
TEST(Fixed2, RoundsTheExactValueToTwoDecimals) {
  static constexpr Fixed2Case kCases[] = {
      {0.125f, "0.13"},    // exact half: away from zero, not to even
      {-0.125f, "-0.13"},
      {0.375f, "0.38"},
      {0.875f, "0.88"},
      {-0.625f, "-0.63"},
      {2.675f, "2.67"},     // 2.67499995...
      {99.995f, "100.00"},  // 99.99500274...
      {0.045f, "0.05"},     // 0.04500000178...
      {0.005f, "0.00"},     // 0.00499999988...
      {999.995f, "999.99"},  // 999.99499511...
      {10.0f, "10.00"},
      {-3.0f, "-3.00"},
      {2.5f, "2.50"},
      {8.48528099060058593750f, "8.49"},
      {0.0084056854248046875f, "0.01"},
  };
  ExpectFormats(kCases);
}

// A minus sign only when the rounded value is not zero.
TEST(Fixed2, WritesNoMinusForAValueThatRoundsToZero) {
  static constexpr Fixed2Case kCases[] = {
      {0.0f, "0.00"},
      {-0.0f, "0.00"},
      {-0.004f, "0.00"},
      {-0.005f, "0.00"},  // -0.00499999988...
      {-0.006f, "-0.01"},
      {std::numeric_limits<float>::denorm_min(), "0.00"},
      {-std::numeric_limits<float>::denorm_min(), "0.00"},
  };
  ExpectFormats(kCases);
}

// From a magnitude of 1000 on at most five significant digits are kept and
// the places beyond them are written as 0.
TEST(Fixed2, KeepsFiveSignificantDigitsFrom1000On) {
  static constexpr Fixed2Case kCases[] = {
      {1000.0f, "1000.00"},
      {1234.567f, "1234.60"},   // 1234.5670166...
      {-1234.567f, "-1234.60"},
      {1000.05f, "1000.00"},    // 1000.04998779...: below the half
      {1000.25f, "1000.30"},    // exact half of the fifth digit: away from zero
      {9999.95f, "10000.00"},   // 9999.95019531...: the carry adds a digit
      {12345.67f, "12346.00"},
      {99999.5f, "100000.00"},
      {-99999.5f, "-100000.00"},
      {123456.7f, "123460.00"},
      {1e10f, "10000000000.00"},
  };
  ExpectFormats(kCases);
}

TEST(Fixed2, NamesInfinitiesAndNaN) {
  static constexpr Fixed2Case kCases[] = {
      {std::numeric_limits<float>::infinity(), "INF"},
      {-std::numeric_limits<float>::infinity(), "-INF"},
      {std::numeric_limits<float>::quiet_NaN(), "NAN"},
  };
  ExpectFormats(kCases);
}

// The separator is process-wide; every test that sets it puts the full stop
// back so that the other tests read "10.00".
class Fixed2Separator : public ::testing::Test {
 protected:
  void TearDown() override { SetDecimalSeparator("."); }
};

TEST_F(Fixed2Separator, IsAFullStopUntilOneIsSet) {
  EXPECT_EQ(DecimalSeparator(), ".");
  EXPECT_EQ(Fixed2(10.0f), "10.00");
}

TEST_F(Fixed2Separator, WritesTheSeparatorThatWasSet) {
  SetDecimalSeparator(",");
  EXPECT_EQ(DecimalSeparator(), ",");
  EXPECT_EQ(Fixed2(10.0f), "10,00");
  EXPECT_EQ(Fixed2(-0.125f), "-0,13");
  EXPECT_EQ(Fixed2(12345.67f), "12346,00");

  SetDecimalSeparator("\u066B");  // ARABIC DECIMAL SEPARATOR, two bytes in UTF-8
  EXPECT_EQ(Fixed2(2.675f), "2\u066B67");
}

TEST_F(Fixed2Separator, EmptySeparatorMeansAFullStop) {
  SetDecimalSeparator(",");
  SetDecimalSeparator("");
  EXPECT_EQ(DecimalSeparator(), ".");
  EXPECT_EQ(Fixed2(10.0f), "10.00");
}

}  // namespace
}  // namespace tanrelo
