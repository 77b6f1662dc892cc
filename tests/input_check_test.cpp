// The Windows pending-input check, with its system calls replaced by a fake
// console or pipe: a headless machine has no console to drive.
#include <gtest/gtest.h>

#include "platform/input_check.h"

namespace {

// What the fake system reports, and what the check asked of it.
struct Fake_System {
  bool is_console = false;
  uint32_t console_mode = 0;
  bool pipe_answers = true;
  uint32_t pipe_bytes = 0;
  uint32_t console_events = 0;
  int handle_requests = 0, mode_sets = 0, flushes = 0;
  uint32_t mode_set_to = 0;
} fake;

int the_handle;

T_InputCalls Fake_Calls() {
  return {
      [] { return ++fake.handle_requests, (void*)&the_handle; },
      [](void* h, uint32_t* mode) {
        EXPECT_EQ(h, &the_handle);
        *mode = fake.console_mode;
        return fake.is_console;
      },
      [](void*, uint32_t mode) { return ++fake.mode_sets, fake.mode_set_to = mode, true; },
      [](void*) { return ++fake.flushes, true; },
      [](void*, uint32_t* count) { return *count = fake.console_events, true; },
      [](void*, uint32_t* bytes) { return *bytes = fake.pipe_bytes, fake.pipe_answers; },
  };
}

}  // namespace

TEST(Input_Check, ConsoleIsSetUpOnceAndNeedsTwoEvents) {
  fake = {};
  fake.is_console = true;
  fake.console_mode = 0x1F7;  // window and mouse input among the bits
  T_InputCheck check;
  const T_InputCalls calls = Fake_Calls();
  const struct {
    uint32_t events, expected;
  } cases[] = {{0, 0}, {1, 0}, {2, 2}, {7, 7}, {1, 0}};
  for (const auto& c : cases) {
    fake.console_events = c.events;
    EXPECT_EQ(Input_Waiting_With(&check, calls), c.expected) << c.events << " events";
  }
  EXPECT_EQ(fake.handle_requests, 1);
  EXPECT_EQ(fake.mode_sets, 1);
  EXPECT_EQ(fake.mode_set_to, 0x1E7u);  // only 0x18 cleared
  EXPECT_EQ(fake.flushes, 1);
  EXPECT_FALSE(check.is_pipe);
}

TEST(Input_Check, PipeCountsBytesAndAFailingPeekCountsAsInput) {
  fake = {};
  T_InputCheck check;
  const T_InputCalls calls = Fake_Calls();
  EXPECT_EQ(Input_Waiting_With(&check, calls), 0u);
  fake.pipe_bytes = 5;
  EXPECT_EQ(Input_Waiting_With(&check, calls), 5u);
  fake.pipe_answers = false;  // a file, or the other end gone
  EXPECT_EQ(Input_Waiting_With(&check, calls), 1u);
  EXPECT_TRUE(check.is_pipe);
  EXPECT_EQ(fake.mode_sets + fake.flushes, 0);  // a pipe's mode is left alone
  // The kind is decided once: a console later is still treated as a pipe.
  fake.is_console = true;
  fake.pipe_answers = true, fake.pipe_bytes = 0;
  EXPECT_EQ(Input_Waiting_With(&check, calls), 0u);
  EXPECT_EQ(fake.handle_requests, 1);
}
