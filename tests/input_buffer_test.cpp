// The shared input buffer of the POSIX and browser builds, over a fake byte
// source whose bytes arrive when the test says: the pending-input count
// must say "waiting" exactly when a line read would not wait.
//
// The buffer is one per process and the end of input is for good, so the
// whole story is one test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/input_buffer.h"
#include "platform/platform.h"

namespace {

// Everything the source will ever give, and how much of it has arrived and
// been taken.
struct Fake_Input {
  std::string bytes;
  size_t arrived = 0, taken = 0;
} input;

void Arrive(const std::string& more) {
  input.bytes += more;
  input.arrived = input.bytes.size();
}

const T_ByteSource fake_source{
    [] { return input.taken < input.arrived; },
    [](char* into, size_t capacity) {
      // The buffer only reads when told it would not block.
      EXPECT_LT(input.taken, input.arrived) << "a read that would block";
      const size_t n = std::min(capacity, input.arrived - input.taken);
      std::memcpy(into, input.bytes.data() + input.taken, n);
      input.taken += n;
      return (long)n;
    },
};

char line[LINE_CAPACITY];

}  // namespace

TEST(Input_Buffer, WaitingMeansALineOrAnOverLongLineIsThere) {
  Arrive("isready");
  EXPECT_EQ(Buffered_Input_Waiting(fake_source), 0u) << "a line without its line feed";
  Arrive("\r\n");
  EXPECT_NE(Buffered_Input_Waiting(fake_source), 0u);
  ASSERT_TRUE(Buffered_Read_Line(fake_source, line));
  EXPECT_STREQ(line, "isready");
  EXPECT_EQ(Buffered_Input_Waiting(fake_source), 0u);

  // 65536 characters may still be a line of 65535 and its carriage return.
  Arrive(std::string(LINE_CAPACITY - 1, 'a'));
  EXPECT_EQ(Buffered_Input_Waiting(fake_source), 0u);
  Arrive("a");
  EXPECT_EQ(Buffered_Input_Waiting(fake_source), 0u);
  // One more is too long, line feed or not: the read fails at once.
  Arrive("a");
  EXPECT_NE(Buffered_Input_Waiting(fake_source), 0u);
  // More than the buffer holds, and a "stop" behind it.
  Arrive(std::string(200000, 'a') + "\nstop\n");
  EXPECT_NE(Buffered_Input_Waiting(fake_source), 0u);
  EXPECT_FALSE(Buffered_Read_Line(fake_source, line));

  // The input has ended: every later read fails at once, and says so.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(Buffered_Input_Waiting(fake_source), 0u);
    EXPECT_FALSE(Buffered_Read_Line(fake_source, line));
  }
}
