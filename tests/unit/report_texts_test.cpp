/*
 * Pins the exact text of small number formatters: padding to two places leaves longer texts and
 * signs alone, and the append forms add the same texts at the end of a line.
 */
#include "usage/report_texts.h"

#include <gtest/gtest.h>

namespace kx::testing {
namespace {

TEST(UsageTexts, PaddingAndClockTexts) {
  EXPECT_EQ(PadBlank2(""), " ");
  EXPECT_EQ(PadBlank2("7"), " 7");
  EXPECT_EQ(PadBlank2("125"), "125");
  EXPECT_EQ(PadZero2(""), "0");
  EXPECT_EQ(PadZero2("5"), "05");
  EXPECT_EQ(PadZero2("-5"), "-5");
  EXPECT_EQ(ClockText(9, 5), " 9:05");
  EXPECT_EQ(ClockText(14, 30), "14:30");
  EXPECT_EQ(ClockText(0, 0), " 0:00");
  EXPECT_EQ(NumberText(-5), "-5");
  EXPECT_EQ(NumberText(125), "125");
}

TEST(UsageTexts, AppendedTextsAreTheTextsAddedAtTheEnd) {
  std::string line = "at";
  AppendClockText(line, 7, -5);
  AppendPadded2(line, -3, '0');
  AppendPadded2(line, 4, ' ');
  // The lowest 64-bit value, as a difference because its digits alone overflow long long.
  AppendNumber(line, -9223372036854775807LL - 1);
  EXPECT_EQ(line, "at 7:-5-3 4-9223372036854775808");
  EXPECT_EQ(ClockText(200, 255), "200:255");
}

}  // namespace
}  // namespace kx::testing
