/*
 * Checks how the mouse is found, shown, hidden and read through a scripted driver. ResetMouse
 * decides once whether there is a mouse and keeps the answer in Ui.Mouse; the other calls go by it
 * and leave the driver alone when there is none. ReadPointer turns the driver's pixels into screen
 * cells and its button word into two flags.
 */
#include "toolkit/mouse.h"

#include <gtest/gtest.h>

#include "support/program_test.h"

namespace kx::testing {
namespace {

using platform::MouseSetup;

class MouseTest : public ProgramTest {
 protected:
  // Moves the pointer as the script says and reads it once the move has been applied.
  PointerReading ReadAfterMove(int x, int y, int buttons) {
    // This only queues the move; it takes effect while the program below is running.
    Machine.MouseAtPixel(x, y, buttons);
    PointerReading r;
    // Reads at least once and goes on until the script is done, so the reading kept is one made
    // after the move.
    Run([&] {
      do r = ReadPointer(Ui);
      while (!Machine.ScriptDone());
    });
    return r;
  }
};

TEST_F(MouseTest, ThreeWaysOfFindingNoMouse) {
  const struct {
    MouseSetup Setup;
    const char* Name;
    int DriverCalls;  // the reset is the only call that reaches the driver, if any
  } cases[] = {
      {MouseSetup::NoVector, "vector all zero", 0},
      {MouseSetup::IretVector, "vector at an IRET", 0},
      {MouseSetup::ResetAnswersZero, "reset answers 0", 1},
  };
  for (const auto& c : cases) {
    // The decision is made once and then kept, so it has to be cleared or the second case would go
    // by the finding of the first.
    Ui.Mouse = MouseState{};
    Machine.Mouse = c.Setup;
    Machine.MouseDriverCalls = 0;
    PointerReading first, second;
    Run([&] {
      ResetMouse(Ui);
      ShowPointer(Ui);
      HidePointer(Ui);
      first = ReadPointer(Ui);
      second = ReadPointer(Ui);
    });
    EXPECT_TRUE(Ui.Mouse.Decided) << c.Name;
    EXPECT_FALSE(Ui.Mouse.Present) << c.Name;
    // Showing, hiding and the two readings add no calls once no mouse was found.
    EXPECT_EQ(Machine.MouseDriverCalls, c.DriverCalls) << c.Name;
    for (const PointerReading& r : {first, second}) {
      EXPECT_FALSE(r.Left) << c.Name;
      EXPECT_FALSE(r.Right) << c.Name;
    }
  }
}

TEST_F(MouseTest, WithoutADriverTheCallersValuesComeBack) {
  Machine.Mouse = MouseSetup::NoVector;
  // The four numbers all differ, so registers that were swapped or cleared would show.
  const platform::MouseRegisters out = CallMouseDriver(Ui, {3, 7, 11, 13});
  EXPECT_EQ(out.AX, 3);
  EXPECT_EQ(out.BX, 7);
  EXPECT_EQ(out.CX, 11);
  EXPECT_EQ(out.DX, 13);
}

TEST_F(MouseTest, ResetDecidesOnceAndShowHideReachTheDriverInPairs) {
  ResetMouse(Ui);
  EXPECT_TRUE(Ui.Mouse.Decided);
  EXPECT_TRUE(Ui.Mouse.Present);
  EXPECT_EQ(Machine.PointerCounter, -1);  // the reset leaves the pointer hidden
  ShowPointer(Ui);
  EXPECT_EQ(Machine.PointerCounter, 0);
  HidePointer(Ui);
  HidePointer(Ui);
  ShowPointer(Ui);
  // Two hides need two shows: from 0 the counter goes to -1, -2 and back to -1, and the pointer is
  // still hidden.
  EXPECT_EQ(Machine.PointerCounter, -1);
  ShowPointer(Ui);
  EXPECT_EQ(Machine.PointerCounter, 0);
  // One reset, three shows and two hides, each passed on even when the pointer stays as it was.
  EXPECT_EQ(Machine.MouseDriverCalls, 6);
}

TEST_F(MouseTest, PixelsBecomeCellsRoundedHalvesToEven) {
  // A cell is the pixel divided by 8, plus 1, rounded. Y gives the row and X the column, so the
  // expected pair stands the other way round from the pixels.
  const struct {
    int X, Y;
    int Row, Column;
  } cases[] = {
      {312, 192, 25, 40},  // the driver's multiples of 8
      {0, 0, 1, 1},       {632, 0, 1, 80}, {3, 3, 1, 1}, {5, 5, 2, 2},  // 1.375 and 1.625
      {4, 4, 2, 2},       {12, 12, 2, 2},  // 1.5 and 2.5: halves to even
      {20, 196, 26, 4},                    // 3.5 and 25.5
  };
  ResetMouse(Ui);
  for (const auto& c : cases) {
    const PointerReading r = ReadAfterMove(c.X, c.Y, 0);
    EXPECT_EQ(r.Row, c.Row) << "y " << c.Y;
    EXPECT_EQ(r.Column, c.Column) << "x " << c.X;
  }
}

TEST_F(MouseTest, ButtonBits) {
  // Bit 1 is the left button and bit 2 the right one. A third button, 4, sets neither flag, but
  // ButtonWord keeps the word whole.
  const struct {
    int Buttons;
    bool Left, Right;
  } cases[] = {{0, false, false}, {1, true, false},  {2, false, true},
               {3, true, true},   {4, false, false}, {7, true, true}};
  ResetMouse(Ui);
  for (const auto& c : cases) {
    const PointerReading r = ReadAfterMove(72, 72, c.Buttons);
    EXPECT_EQ(r.Left, c.Left) << "buttons " << c.Buttons;
    EXPECT_EQ(r.Right, c.Right) << "buttons " << c.Buttons;
    EXPECT_EQ(Ui.Mouse.ButtonWord, c.Buttons);
  }
}

}  // namespace
}  // namespace kx::testing
