// Input keeps its time: what arrives together is applied one event at a time, each held
// until the polling program has seen it.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/terminal/input_queue.h"

namespace kx::platform {
namespace {

InputEvent Mouse(int row, int column, int buttons) {
  return InputEvent{InputEvent::Kind::Mouse, "", row, column, buttons};
}
InputEvent Key(std::string keystroke) {
  return InputEvent{InputEvent::Kind::Key, keystroke, 1, 1, 0};
}
InputEvent AltKey(std::string keystroke) {
  return InputEvent{InputEvent::Kind::AltKey, keystroke, 1, 1, 0};
}
InputEvent Alt(bool down) {
  return InputEvent{down ? InputEvent::Kind::AltPress : InputEvent::Kind::AltRelease, "", 1, 1, 0};
}

bool AltHeld(InputQueue& queue) { return (queue.ShiftFlags(0) & kShiftAlt) != 0; }

TEST(TerminalInputQueueTest, AClickInOneReadIsAPressHeldOverSeveralPointerReads) {
  InputQueue queue;
  queue.Push(Mouse(1, 3, 1), 0);
  queue.Push(Mouse(1, 3, 0), 0);
  for (int read = 0; read < InputQueue::kHoldPolls; ++read) {
    const PointerState pointer = queue.ReadPointer(0);
    EXPECT_EQ(pointer.Buttons, 1) << read;
    EXPECT_EQ(pointer.Row, 1);
    EXPECT_EQ(pointer.Column, 3);
    // Keyboard and shift polls do not count as looking at the pointer.
    EXPECT_EQ(queue.ReadKeystroke(0), "");
    EXPECT_FALSE(AltHeld(queue));
  }
  EXPECT_EQ(queue.ReadPointer(0).Buttons, 0);
  EXPECT_FALSE(queue.Busy() && queue.ReadPointer(0).Buttons != 0);
}

TEST(TerminalInputQueueTest, EscFBecomesAltDownTheKeystrokeAndAltUp) {
  InputQueue queue;
  queue.Push(AltKey(std::string{'\0', 33}), 0);
  EXPECT_EQ(queue.ReadKeystroke(0), "") << "Alt goes down first";
  for (int poll = 0; poll < InputQueue::kHoldPolls; ++poll) EXPECT_TRUE(AltHeld(queue));
  EXPECT_EQ(queue.ReadKeystroke(0), std::string({'\0', 33}));
  EXPECT_TRUE(AltHeld(queue)) << "still held when the program looks right after the key";
  EXPECT_EQ(queue.ReadKeystroke(0), "");
  EXPECT_EQ(queue.ReadKeystroke(0), "");
  EXPECT_FALSE(AltHeld(queue));
  EXPECT_FALSE(queue.Busy() && AltHeld(queue));
}

TEST(TerminalInputQueueTest, KittyAltStaysDownAroundItsKeysAndATapIsSeen) {
  InputQueue queue;
  queue.Push(Alt(true), 0);
  queue.Push(AltKey(std::string{'\0', 33}), 0);
  queue.Push(Alt(false), 0);
  while (queue.ReadKeystroke(0).empty()) ASSERT_TRUE(AltHeld(queue));
  for (int poll = 0; poll < InputQueue::kHoldPolls; ++poll) EXPECT_TRUE(AltHeld(queue));
  EXPECT_FALSE(AltHeld(queue));
  while (queue.Busy()) EXPECT_FALSE(AltHeld(queue));
  // A tap alone: down for a few shift polls, then up.
  queue.Push(Alt(true), 0);
  queue.Push(Alt(false), 0);
  EXPECT_TRUE(AltHeld(queue));
  EXPECT_TRUE(AltHeld(queue));
  EXPECT_TRUE(AltHeld(queue));
  EXPECT_FALSE(AltHeld(queue));
}

TEST(TerminalInputQueueTest, APasteArrivesOneKeyAtATimeInOrder) {
  InputQueue queue;
  for (char c : std::string("abc")) queue.Push(Key(std::string(1, c)), 0);
  std::string typed;
  for (int poll = 0; poll < 20; ++poll) typed += queue.ReadKeystroke(0);
  EXPECT_EQ(typed, "abc");
}

TEST(TerminalInputQueueTest, ADragGoesStraightToItsLastPlace) {
  InputQueue queue;
  queue.Push(Mouse(5, 5, 1), 0);
  for (int column = 6; column <= 30; ++column) queue.Push(Mouse(5, column, 1), 0);
  queue.Push(Mouse(5, 30, 0), 0);
  for (int read = 0; read < InputQueue::kHoldPolls; ++read)
    EXPECT_EQ(queue.ReadPointer(0).Column, 5) << "the press is seen where it began";
  for (int read = 0; read < InputQueue::kHoldPolls; ++read) {
    const PointerState pointer = queue.ReadPointer(0);
    EXPECT_EQ(pointer.Column, 30);
    EXPECT_EQ(pointer.Buttons, 1);
  }
  EXPECT_EQ(queue.ReadPointer(0).Buttons, 0);
}

TEST(TerminalInputQueueTest, AProgramThatNeverLooksDoesNotHoldTheQueueForever) {
  InputQueue queue;
  queue.Push(Mouse(2, 2, 1), 0);
  queue.Push(Key("x"), 0);
  EXPECT_EQ(queue.ReadKeystroke(InputQueue::kStallMs - 1), "");
  EXPECT_EQ(queue.ReadKeystroke(InputQueue::kStallMs), "x");
}

}  // namespace
}  // namespace kx::platform
