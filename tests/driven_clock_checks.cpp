// The engine's time limits under a clock the test drives (the build of the
// engine's sources with ENGINE_TEST_CLOCK; the engine program has no such
// clock): a search is stopped at the first poll that reads its hard limit
// passed, under the clock manager's finer poll, and pondering counts its
// soft limit from "go ponder" and its hard limit from "ponderhit". The
// clock stands still but where a test moves it, at a given reading; lines
// of input arrive through a pipe on standard input, also at a given
// reading. No test depends on the speed of the machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "build_speed.h"
#include "control/clock_manager.h"
#include "platform/platform.h"
#include "search/poll_step.h"
#include "search/search_context.h"
#include "uci/dispatcher.h"

namespace {

// At reading `at`: the clock shows `time` from then on (if not negative),
// and `line` (if any) is written to the engine's input.
struct Clock_Event {
  long at;
  int32_t time;
  const char* line;
};

// A search that runs away from its limits is ended all the same: from this
// reading on the clock shows a time past every limit.
constexpr long RUNAWAY_READS = 20000;

struct Driven_Clock {
  std::vector<Clock_Event> events;
  long reads = 0;
  int32_t time = 0;
  int input = -1;           // the pipe's writing end
  bool event_in_poll = true;  // every event came at a poll's reading
  u16 poll_interval = 0;      // the search's, at the last event
};
Driven_Clock driven;

int32_t Driven_Time() {
  ++driven.reads;
  for (const Clock_Event& e : driven.events) {
    if (e.at != driven.reads) continue;
    // A poll reads the clock while its count of calls is still above the
    // interval; a reading of the driver comes at any other count.
    if (search_context.node_poll <= search_context.poll_interval) driven.event_in_poll = false;
    driven.poll_interval = search_context.poll_interval;
    if (e.time >= 0) driven.time = e.time;
    if (e.line) {
      const std::string text = std::string(e.line) + "\n";
      EXPECT_EQ(write(driven.input, text.data(), text.size()), (ssize_t)text.size());
    }
  }
  if (driven.reads >= RUNAWAY_READS) driven.time = 100000000;
  return driven.time;
}

struct Driven_Search {
  std::vector<std::string> info;
  std::string bestmove;
  long reads;         // clock readings of the whole search
  u16 poll_interval;  // the search's, at the last event
};

const char middlegame[] = "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

// A fresh game, the clock manager on with a Move Overhead of 10 ms and
// Ponder as given, the clock at 0, and `go` searched under `events`.
Driven_Search Search_Under(const std::vector<Clock_Event>& events, const char* go, bool ponder,
                           const std::string& position = middlegame) {
  int pipe_ends[2];
  EXPECT_EQ(pipe(pipe_ends), 0);
  EXPECT_EQ(dup2(pipe_ends[0], 0), 0);
  close(pipe_ends[0]);
  driven = Driven_Clock{events, 0, 0, pipe_ends[1]};
  testing::internal::CaptureStdout();
  Dispatch_Line("uci");
  Dispatch_Line("setoption name Clock Manager value true");
  Dispatch_Line("setoption name Move Overhead value 10");
  Dispatch_Line(ponder ? "setoption name Ponder value true" : "setoption name Ponder value false");
  Dispatch_Line("ucinewgame");
  Dispatch_Line(position.c_str());
  test_clock = Driven_Time;
  driven.reads = 0;
  // A search that waits for input that never comes (one that ended by
  // itself while it should still be pondering) gets a "stop" in the end,
  // so that the test fails instead of hanging.
  std::mutex done_mutex;
  std::condition_variable done_changed;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(done_mutex);
    if (!done_changed.wait_for(lock, std::chrono::seconds(60 * Slow_Factor()), [&] { return done; })) {
      ADD_FAILURE() << go << ": the search waits for input";
      EXPECT_EQ(write(driven.input, "stop\n", 5), 5);
    }
  });
  Dispatch_Line(go);
  {
    std::lock_guard<std::mutex> lock(done_mutex);
    done = true;
  }
  done_changed.notify_one();
  watchdog.join();
  const long reads = driven.reads;
  test_clock = nullptr;
  std::istringstream out(testing::internal::GetCapturedStdout());
  close(driven.input);
  Driven_Search search{{}, "", reads, driven.poll_interval};
  for (std::string line; std::getline(out, line);) {
    if (line.rfind("info  nps", 0) == 0) search.info.push_back(line);
    if (line.rfind("bestmove", 0) == 0) search.bestmove = line;
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  }
  EXPECT_TRUE(driven.event_in_poll) << go;
  EXPECT_FALSE(search.bestmove.empty()) << go;
  return search;
}

// "go wtime 10000" with 10 ms overhead at the start of a game: a soft limit
// of 113.9 ms, a hard limit of 949.0 ms.
const char clock_go[] = "go wtime 10000 btime 10000";
const char ponder_go[] = "go ponder wtime 10000 btime 10000";
constexpr int32_t SOFT_MS = 114, HARD_MS = 949;
// A reading well inside a deep iteration, which takes the readings from
// 193 to 591 (the search is the same every time: the clock stands still
// until the event).
constexpr long LATE_READ = 300;

TEST(DrivenClock, BudgetOfTheClockUsed) {
  const T_ClockBudget budget = Clock_Budget(10.0, 0, 0, 10, 0);
  EXPECT_GT(budget.soft * 1000, SOFT_MS - 1);
  EXPECT_LT(budget.soft * 1000, SOFT_MS);
  EXPECT_GT(budget.hard * 1000, HARD_MS - 1);
  EXPECT_LE(budget.hard * 1000, HARD_MS);
}

// The poll that reads the hard limit passed stops the search: the driver
// reads the clock once more, after the stopped iteration, and answers. At
// the limit itself (passed its soft one) the iteration goes on to its end.
TEST(DrivenClock, TheFinerPollStopsAtTheHardLimit) {
  const Driven_Search stopped = Search_Under({{LATE_READ, HARD_MS + 1, nullptr}}, clock_go, false);
  EXPECT_EQ(stopped.poll_interval, FINE_POLL_INTERVAL);
  EXPECT_EQ(stopped.reads, LATE_READ + 1);
  const Driven_Search at_limit = Search_Under({{LATE_READ, HARD_MS, nullptr}}, clock_go, false);
  EXPECT_GT(at_limit.reads, LATE_READ + 10);
  EXPECT_LT(at_limit.reads, RUNAWAY_READS);  // ended by its soft limit after the iteration
  // The same iteration, the stopped one cut short.
  ASSERT_FALSE(stopped.info.empty());
  ASSERT_FALSE(at_limit.info.empty());
  EXPECT_EQ(stopped.info.size(), at_limit.info.size());
  EXPECT_LT(std::stoll(stopped.info.back().substr(stopped.info.back().find(" nodes ") + 7)),
            std::stoll(at_limit.info.back().substr(at_limit.info.back().find(" nodes ") + 7)));
}

// Pondered past the soft limit (counted from "go ponder"), a "ponderhit"
// is answered at the poll that reads it: the hit reads the clock, the poll
// reads it, the driver reads it once after the stopped iteration.
TEST(DrivenClock, APonderhitPastTheSoftLimitIsAnsweredAtOnce) {
  const Driven_Search search = Search_Under({{LATE_READ, SOFT_MS + 1, "ponderhit"}}, ponder_go, true);
  // The line is read at the next poll.
  EXPECT_GT(search.reads, LATE_READ);
  EXPECT_LE(search.reads, LATE_READ + 3 + 1);
  EXPECT_NE(search.bestmove.find(" ponder "), std::string::npos) << search.bestmove;
  // Before the soft limit the hit leaves the search running, until the
  // iteration that ends after it.
  const Driven_Search early =
      Search_Under({{LATE_READ, SOFT_MS - 10, "ponderhit"}, {LATE_READ + 30, SOFT_MS + 1, nullptr}}, ponder_go, true);
  EXPECT_GT(early.reads, LATE_READ + 30);
  EXPECT_LT(early.reads, RUNAWAY_READS);
}

// The hard limit counts from "ponderhit": hit at 50 ms, the search is not
// stopped past the hard limit from "go", only past it from the hit.
TEST(DrivenClock, TheHardLimitCountsFromPonderhit) {
  const int32_t hit = 50;
  const Driven_Search search = Search_Under({{LATE_READ, hit, "ponderhit"},
                                             {LATE_READ + 10, HARD_MS + 1 + hit / 2, nullptr},
                                             {LATE_READ + 20, HARD_MS + 1 + hit, nullptr}},
                                            ponder_go, true);
  EXPECT_EQ(search.reads, LATE_READ + 20 + 1);
}

// Pondering the clock does not count at all, however far it runs: only
// "ponderhit" puts the limits in force.
TEST(DrivenClock, NoLimitWhilePondering) {
  const Driven_Search search =
      Search_Under({{LATE_READ, HARD_MS * 10, nullptr}, {LATE_READ + 50, -1, "ponderhit"}}, ponder_go, true);
  EXPECT_GE(search.reads, LATE_READ + 50);
  EXPECT_LE(search.reads, LATE_READ + 50 + 3 + 1);
}

// The moves of the "position" line count: 200 plies into a game the
// manager plans for 20 moves ahead, not 50, and its hard limit is 2.447 s.
TEST(DrivenClock, TheMovesOfThePositionLineCount) {
  std::string shuffled = "position startpos moves";
  const char* knights[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < 200; ++i) shuffled += std::string(" ") + knights[i % 4];
  const T_ClockBudget budget = Clock_Budget(10.0, 0, 0, 10, 200);
  const int32_t hard_ms = (int32_t)(budget.hard * 1000);
  ASSERT_GT(hard_ms, 2 * HARD_MS);
  // Reading 1000 is early in an iteration that takes some 2400.
  const long late = 1000;
  const Driven_Search search =
      Search_Under({{late, HARD_MS + 1, nullptr}, {late + 20, hard_ms + 1, nullptr}}, clock_go, false, shuffled);
  EXPECT_EQ(search.reads, late + 20 + 1);
}

}  // namespace
