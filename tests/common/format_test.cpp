#include "common/format.h"
#include "common/numeric.h"

#include <climits>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace {

struct FixedCase {
  long double value;
  int width;
  int decimals;
  const char* expected;
};

TEST(FormatFixedTest, FixedPointTable) {
  const FixedCase cases[] = {
      {5.0L, 7, 2, "   5.00"},
      {-0.07L, 7, 2, "  -0.07"},
      {15.0L, 4, 1, "15.0"},
      {1.33333f, 6, 4, "1.3333"},
      {1.0L, 6, 2, "  1.00"},
      {0.5L, 2, 2, "0.50"},           // longer than the field: written whole
      {12345.678L, 3, 1, "12345.7"},  // likewise
      {0.0L, 6, 3, " 0.000"},
      {127.6L, 3, 0, "128"},  // no decimals: no point
      {0.5L, 1, 0, "0"},      // printf semantics: exact binary value, half to even
      {2.5L, 1, 0, "2"},
      {0.125L, 5, 2, " 0.12"},
      {0.375L, 5, 2, " 0.38"},
      // 0.7 as a float is 0.69999998..., so the exact value rounds down.
      {static_cast<float>(0.7), 10, 8, "0.69999999"},
      {100.0L / 255.0L, 6, 3, " 0.392"},
      {66.0L / 66.0L * 100.0L, 6, 0, "   100"},
      {3.0L, 0, 1, "3.0"},
      {3.0L, -4, 1, "3.0"},  // a negative width is no field at all
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(common::FormatFixed(c.value, c.width, c.decimals), c.expected)
        << "value " << static_cast<double>(c.value) << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST(FormatFixedTest, NegativeDecimalsWriteScientificNotation) {
  const FixedCase cases[] = {
      {1.0L, 6, -1, " 1.0E+00"},     // at least one mantissa digit
      {0.5L, 10, -3, " 5.000E-01"},  // w - 7 digits fill the field exactly
      {-0.5L, 10, -3, "-5.000E-01"},      {123456.0L, 12, -1, " 1.23456E+05"},
      {0.0L, 9, -2, " 0.00E+00"},         {9.999L, 9, -5, " 1.00E+01"},  // the mantissa rounds up into the exponent
      {1.0e-120L, 10, -2, " 1.000E-120"}, {0.392L, 20, -2, " 3.9200000000000E-01"},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(common::FormatFixed(c.value, c.width, c.decimals), c.expected)
        << "value " << static_cast<double>(c.value) << " width " << c.width;
  }
}

TEST(FormatIntTest, RightAlignedOrWhole) {
  struct IntCase {
    long n;
    int width;
    const char* expected;
  };
  const IntCase cases[] = {
      {20, 4, "  20"}, {-5, 4, "  -5"}, {12345, 3, "12345"}, {0, 1, "0"}, {7, 0, "7"}, {-32768, 6, "-32768"},
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(common::FormatInt(c.n, c.width), c.expected) << c.n << " in " << c.width;
  }
}

TEST(RoundHalfEvenTest, HalvesGoToEvenAndRangeSaturates) {
  struct RoundCase {
    long double x;
    long expected;
  };
  const RoundCase cases[] = {
      {0.5L, 0},     {1.5L, 2},   {2.5L, 2},         {-0.5L, 0},         {-1.5L, -2},
      {-2.5L, -2},   {0.49L, 0},  {0.51L, 1},        {127.5L, 128},      {128.5L, 128},
      {254.5L, 254}, {-3.7L, -4}, {1e30L, LONG_MAX}, {-1e30L, LONG_MIN}, {static_cast<long double>(INFINITY), LONG_MAX},
  };
  for (const RoundCase& c : cases) {
    EXPECT_EQ(common::RoundHalfEven(c.x), c.expected) << static_cast<double>(c.x);
  }
  EXPECT_EQ(common::RoundHalfEven(static_cast<long double>(NAN)), 0);
}

}  // namespace
