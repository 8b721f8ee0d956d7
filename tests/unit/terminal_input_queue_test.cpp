// The keyboard buffer, the shift flags and the pointer: keys are in the buffer as soon as they
// arrive; the Alt state and the buttons last until the program has seen them.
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

const std::string kF5{'\0', 63};
const std::string kAltD{'\0', 32};
const std::string kAltF{'\0', 33};

bool AltHeld(InputQueue& queue) { return (queue.ShiftFlags() & kShiftAlt) != 0; }

// Every keystroke the buffer gives without waiting, as a flush takes them.
std::vector<std::string> Flush(InputQueue& queue) {
  std::vector<std::string> keys;
  for (std::string key = queue.ReadKeystroke(); !key.empty(); key = queue.ReadKeystroke())
    keys.push_back(key);
  return keys;
}

TEST(TerminalInputQueueTest, KeysThatArriveTogetherAreAllInTheBufferAtOnce) {
  InputQueue queue;
  queue.Push(Key(kF5));
  queue.Push(Key("d"));
  queue.Push(AltKey(kAltD));  // typed ahead: only its keystroke counts
  EXPECT_EQ(queue.ReadKeystroke(), kF5);
  EXPECT_EQ(Flush(queue), (std::vector<std::string>{"d", kAltD}));
  EXPECT_FALSE(AltHeld(queue));
  EXPECT_FALSE(queue.Busy());
}

TEST(TerminalInputQueueTest, TheBufferHoldsFifteenKeysAndDropsTheRest) {
  InputQueue queue;
  for (int i = 0; i < 100; ++i) queue.Push(Key(std::string(1, static_cast<char>('A' + i % 26))));
  EXPECT_EQ(queue.KeysWaiting(), InputQueue::kKeyBufferSize);
  const std::vector<std::string> keys = Flush(queue);
  ASSERT_EQ(keys.size(), InputQueue::kKeyBufferSize);
  EXPECT_EQ(keys.front(), "A");
  EXPECT_EQ(keys.back(), "O");
  // Keys waiting behind a held Alt count against the same fifteen.
  queue.Push(AltKey(kAltF));
  for (int i = 0; i < 100; ++i) queue.Push(Key("x"));
  std::size_t taken = 0;
  for (int poll = 0; poll < 200; ++poll) taken += queue.ReadKeystroke().empty() ? 0 : 1;
  EXPECT_EQ(taken, InputQueue::kKeyBufferSize);
}

TEST(TerminalInputQueueTest, EscFBecomesAltDownTheKeystrokeAndAltUp) {
  InputQueue queue;
  queue.Push(AltKey(kAltF));
  queue.Push(Key("x"));  // waits behind Alt+F, in order
  EXPECT_EQ(queue.ReadKeystroke(), "") << "Alt goes down first";
  for (int look = 0; look < InputQueue::kHoldLooks; ++look) EXPECT_TRUE(AltHeld(queue));
  EXPECT_EQ(queue.ReadKeystroke(), kAltF);
  EXPECT_TRUE(AltHeld(queue)) << "still held when the program looks right after the key";
  EXPECT_EQ(queue.ReadKeystroke(), "") << "Alt goes up before the next key";
  EXPECT_FALSE(AltHeld(queue));
  EXPECT_EQ(queue.ReadKeystroke(), "x");
  EXPECT_FALSE(queue.Busy());
}

TEST(TerminalInputQueueTest, KittyAltStaysDownAroundItsKeysAndATapIsSeen) {
  InputQueue queue;
  queue.Push(Alt(true));
  queue.Push(AltKey(kAltF));
  queue.Push(Alt(false));
  while (queue.ReadKeystroke().empty()) ASSERT_TRUE(AltHeld(queue));
  EXPECT_TRUE(AltHeld(queue));
  EXPECT_FALSE(AltHeld(queue));
  // A tap alone: down for a few shift looks, then up.
  queue.Push(Alt(true));
  queue.Push(Alt(false));
  for (int look = 0; look < InputQueue::kHoldLooks; ++look) EXPECT_TRUE(AltHeld(queue));
  EXPECT_FALSE(AltHeld(queue));
}

// A dialog that never reads the shift flags or the pointer gets Alt+X and a click's keys as
// soon as it gets plain keys: a few polls, counted, not waited for.
TEST(TerminalInputQueueTest, AProgramThatDoesNotLookIsNotHeldUp) {
  InputQueue queue;
  queue.Push(AltKey(std::string{'\0', 45}));
  queue.Push(Key("\r"));
  std::vector<std::string> keys;
  for (int poll = 0; poll < 4 * InputQueue::kIgnoredPolls + 4; ++poll)
    if (std::string key = queue.ReadKeystroke(); !key.empty()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{std::string{'\0', 45}, "\r"}));
  EXPECT_FALSE(queue.Busy());

  queue.Push(Mouse(2, 2, 1));
  queue.Push(Mouse(2, 2, 0));
  for (int poll = 0; poll < InputQueue::kIgnoredPolls * 2 + 1; ++poll) queue.ReadKeystroke();
  EXPECT_FALSE(queue.Busy()) << "the click went by";
  EXPECT_EQ(queue.ReadPointer().Buttons, 0);
}

TEST(TerminalInputQueueTest, AClickInOneReadIsAPressHeldOverSeveralPointerReads) {
  InputQueue queue;
  queue.Push(Mouse(1, 3, 1));
  queue.Push(Mouse(1, 3, 0));
  queue.Push(Key("k"));  // keys do not wait for the mouse
  EXPECT_EQ(queue.ReadKeystroke(), "k");
  for (int read = 0; read < InputQueue::kHoldLooks; ++read) {
    const PointerState pointer = queue.ReadPointer();
    EXPECT_EQ(pointer.Buttons, 1) << read;
    EXPECT_EQ(pointer.Row, 1);
    EXPECT_EQ(pointer.Column, 3);
    EXPECT_FALSE(AltHeld(queue));
  }
  EXPECT_EQ(queue.ReadPointer().Buttons, 0);
}

TEST(TerminalInputQueueTest, ADragGoesStraightToItsLastPlace) {
  InputQueue queue;
  queue.Push(Mouse(5, 5, 1));
  for (int column = 6; column <= 30; ++column) queue.Push(Mouse(5, column, 1));
  queue.Push(Mouse(5, 30, 0));
  for (int read = 0; read < InputQueue::kHoldLooks; ++read)
    EXPECT_EQ(queue.ReadPointer().Column, 5) << "the press is seen where it began";
  for (int read = 0; read < InputQueue::kHoldLooks; ++read) {
    const PointerState pointer = queue.ReadPointer();
    EXPECT_EQ(pointer.Column, 30);
    EXPECT_EQ(pointer.Buttons, 1);
  }
  EXPECT_EQ(queue.ReadPointer().Buttons, 0);
}

TEST(TerminalInputQueueTest, AFloodOfChangesEndsInItsLastStateWithinBoundedPolls) {
  InputQueue queue;
  for (int i = 0; i < 100000; ++i) {
    queue.Push(Mouse(3, 1 + i % 80, i % 2));
    queue.Push(Alt(i % 2 == 0));
  }
  queue.Push(Mouse(4, 4, 0));
  queue.Push(Alt(false));
  int polls = 0;
  while (queue.Busy() && polls < 10000) {
    queue.ReadPointer();
    queue.ShiftFlags();
    ++polls;
  }
  EXPECT_LT(polls, 2 * static_cast<int>(InputQueue::kMaxWaiting) * InputQueue::kHoldLooks);
  EXPECT_EQ(queue.ReadPointer().Buttons, 0);
  EXPECT_EQ(queue.ReadPointer().Column, 4);
  EXPECT_FALSE(AltHeld(queue));
}

TEST(TerminalInputQueueTest, ResetForgetsWhatArrivedAndLetsGo) {
  InputQueue queue;
  queue.Push(Mouse(2, 9, 1));
  queue.Push(Key("d"));
  queue.Push(Alt(true));
  queue.Reset();
  EXPECT_EQ(queue.ReadKeystroke(), "");
  EXPECT_FALSE(AltHeld(queue));
  EXPECT_EQ(queue.ReadPointer().Buttons, 0);
  EXPECT_EQ(queue.Pointer().Column, 9) << "the pointer stays where it was";
  EXPECT_FALSE(queue.Busy());
}

}  // namespace
}  // namespace kx::platform
