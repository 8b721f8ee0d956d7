#include "platform/pc.h"

#include <gtest/gtest.h>

namespace kx::testing {
namespace {

// A program that draws before it has a machine is told so, instead of crashing on nothing.
TEST(PcDeathTest, DrawingWithoutAMachineStopsWithAMessage) {
  // A fresh process: no test before this one has set a machine there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(WriteText("x"), "no machine is set: call UsePc");
}

}  // namespace
}  // namespace kx::testing
