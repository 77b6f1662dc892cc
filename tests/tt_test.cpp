// Transposition table: sizing, the per-slot replacement rule, the probe rules
// per colour and bound, moving the stored move first, and the fatal messages.
#include <gtest/gtest.h>

#include "windows_headers.h"
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine_process.h"
#include "hash/transposition.h"
#include "movegen/move.h"

namespace {

// The exact bytes of the two fatal messages (code page 1251).
const std::string no_memory = "\xEF\xE0\xEC\xFF\xF2\xE8 \xED\xE5\xF2 \n";                                     // "памяти нет "
const std::string nothing_to_release = "\xEE\xF1\xE2\xEE\xE1\xEE\xE6\xE4\xE0\xF2\xFC \xED\xE5\xF7\xE5\xE3\xEE \n";  // "освобождать нечего "

// The check half goes into the upper 32 bits and the index half into the lower 32. The cast comes
// before the shift because shifting a 32-bit value by 32 is undefined. Key(7, 1000) is 7 * 2^32 +
// 1000.
u64 Key(u32 check, u32 index) { return (u64)check << 32 | index; }

// The expected counts are the largest power of two whose 24-byte entries fit in the given
// megabytes. 3 MB holds exactly 131072 entries (131072 * 24 = 3145728 bytes), so 4 and 5 MB stay
// at that count, and 6 MB is the first size to hold 262144.
TEST(Hash, EntriesPerMegabytes) {
  const struct {
    u16 megabytes;
    u64 entries;
  } sizes[] = {{1, 32768}, {2, 65536}, {3, 131072}, {4, 131072}, {5, 131072}, {6, 262144}, {1024, 33554432}};
  for (const auto& s : sizes) EXPECT_EQ(Hash_Entries_For(s.megabytes), s.entries) << s.megabytes << " MB";
}

// The mask is the entry count less one, so a power-of-two count lets it cut an index out of any
// key: 32768 entries give 32767. Each resize works on the table left by the step before, so the
// order of the calls matters.
TEST(Hash, CreateResizeAndClamp) {
  Hash_Create();
  EXPECT_EQ(hash_mask, 32767u);
  Hash_Resize(3);
  EXPECT_EQ(hash_mask, 131071u);
  Hash_Resize(0);  // clamped up to 1
  EXPECT_EQ(hash_mask, 32767u);
  Hash_Resize(65535);  // clamped down to 1024: 768 MB, zero pages until touched
  EXPECT_EQ(hash_mask, 33554431u);
  // Reads the very last entry, so an allocation shorter than the mask promises would show up here,
  // and so would memory that is not zeroed.
  EXPECT_EQ(hash_table[hash_mask].move_check, 0u);
  Hash_Create();  // replaces whatever exists by 1 MB
  EXPECT_EQ(hash_mask, 32767u);
  Hash_Release();
  EXPECT_EQ(hash_table, nullptr);
}

// The table, its mask and the search generation are globals, so every test starts from a fresh 1
// MB table (mask 32767), generation 0 and the same six-move list.
class HashTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Hash_Create();
    Hash_Clear();
    search_generation = 0;
    list = {};
    for (int i = 0; i < 6; ++i) {
      // The six words all differ, so a word read back from the table tells which place in the list
      // it came from. The scores fall from 100 to 95 and identify the places in the same way.
      list.move[i] = Move_Word(KNIGHT, 20 + i, 1 + i, MOVE_QUIET, 0);
      list.score[i] = 100 - i;
    }
    list.end_list = 6;
  }
  void TearDown() override { Hash_Release(); }
  T_List list;
};

TEST_F(HashTable, ClearEmptiesEverySlot) {
  // Fills every thousandth entry, 0 to 32000, with the nonzero check 7, so the loop over the whole
  // table below has something to find if clearing misses a part.
  for (u32 i = 0; i <= hash_mask; i += 1000) Hash_Store(Key(7, i), &list, 0, 5, HASH_EXACT, 3, 0);
  Hash_Clear();
  for (u32 i = 0; i <= hash_mask; ++i) ASSERT_TRUE(hash_table[i].move_check == 0 && hash_table[i].score_check == 0);
}

TEST_F(HashTable, StoreWritesBothSlots) {
  search_generation = 9;
  // With the mask 0x7FFF the low half 0xFFFF04D2 comes down to 0x04D2, which is 1234.
  const u64 key = Key(0xDEADBEEF, 0xFFFF0000u | 1234);  // index bits above the mask are ignored
  // Depth 7 at ply 3 gives draft 4, and this draft goes into both slots together with the check
  // and the generation.
  Hash_Store(key, &list, 2, -77, HASH_CUTOFF, 7, 3);
  const T_HashEntry& e = hash_table[1234];
  EXPECT_EQ(e.move_check, 0xDEADBEEFu);
  EXPECT_EQ(e.move_word, (u32)list.move[2]);
  EXPECT_EQ(e.move_draft, 4);
  EXPECT_EQ(e.move_age, 9);
  EXPECT_EQ(e.score_check, 0xDEADBEEFu);
  EXPECT_EQ(e.score_value, -77);
  EXPECT_EQ(e.score_bound, HASH_CUTOFF);
  EXPECT_EQ(e.score_draft, 4);
  EXPECT_EQ(e.score_age, 9);
}

// One stored slot, then a second store into the same entry.
TEST_F(HashTable, ReplacementRule) {
  // The rule the rows pin down: a new draft at least as deep as the stored one always replaces. A
  // shallower one replaces only another position's entry, and only when that entry is two or more
  // generations old. With generation 4 and draft 5 stored, generation 5 with draft 4 is refused,
  // while generation 6 gets in even with draft 0. For the same position age does not count.
  const struct {
    const char* what;
    bool same_position;
    u8 stored_generation, stored_draft, new_generation, new_draft;
    bool replaced;
  } cases[] = {
      {"same position, smaller draft", true, 4, 5, 4, 4, false},
      {"same position, equal draft", true, 4, 5, 4, 5, true},
      {"same position, deeper draft", true, 4, 5, 4, 6, true},
      {"same position, smaller draft, old entry", true, 4, 5, 9, 4, false},
      {"other position, generation g, smaller draft", false, 4, 5, 4, 4, false},
      {"other position, generation g, equal draft", false, 4, 5, 4, 5, true},
      {"other position, generation g + 1, smaller draft", false, 4, 5, 5, 4, false},
      {"other position, generation g + 1, equal draft", false, 4, 5, 5, 5, true},
      {"other position, generation g + 2, draft 0", false, 4, 5, 6, 0, true},
      {"other position, generation g + 9, draft 0", false, 4, 5, 13, 0, true},
      // The age test is plain arithmetic: entries of generation 251 are not
      // taken as old by generation 1 that follows it.
      {"other position, 251 then 1, smaller draft", false, 251, 5, 1, 4, false},
  };
  for (const auto& c : cases) {
    // Each row needs an empty entry. The "deeper draft" row leaves check 1000 with draft 6 behind,
    // and the next row's first store, the same check with draft 5, would then be refused.
    SetUp();
    const u32 index = 77;
    search_generation = c.stored_generation;
    Hash_Store(Key(1000, index), &list, 0, 11, HASH_EXACT, c.stored_draft, 0);
    search_generation = c.new_generation;
    const u32 check = c.same_position ? 1000 : 2000;
    Hash_Store(Key(check, index), &list, 3, 22, HASH_FAIL_LOW, c.new_draft + 2, 2);  // draft = depth - ply
    const T_HashEntry& e = hash_table[index];
    // The two stores differ in move, value and bound, so the fields show which one won. All of
    // them must come from the same store: a refused store may not leave even one field behind.
    const u32 want_check = c.replaced ? check : 1000;
    EXPECT_EQ(e.move_check, want_check) << c.what;
    EXPECT_EQ(e.move_word, (u32)list.move[c.replaced ? 3 : 0]) << c.what;
    EXPECT_EQ(e.move_draft, c.replaced ? c.new_draft : c.stored_draft) << c.what;
    EXPECT_EQ(e.move_age, c.replaced ? c.new_generation : c.stored_generation) << c.what;
    EXPECT_EQ(e.score_check, want_check) << c.what;
    EXPECT_EQ(e.score_value, c.replaced ? 22 : 11) << c.what;
    EXPECT_EQ(e.score_bound, c.replaced ? HASH_FAIL_LOW : HASH_EXACT) << c.what;
    EXPECT_EQ(e.score_draft, c.replaced ? c.new_draft : c.stored_draft) << c.what;
    EXPECT_EQ(e.score_age, c.replaced ? c.new_generation : c.stored_generation) << c.what;
  }
}

TEST_F(HashTable, SlotsAreReplacedIndependently) {
  const u32 index = 5;
  // The entry starts with a move of draft 8 and a score of draft 2. The store below brings draft 5
  // in the same generation: too shallow for the move slot, deep enough for the score slot. The
  // entry then holds a move of position 1000 beside a score of position 2000, which is why each
  // slot carries its own check.
  Hash_Store_Move(index, 1000, 8, &list, 1);   // deep move
  Hash_Store_Score(index, 1000, 2, 40, HASH_EXACT);  // shallow score
  Hash_Store(Key(2000, index), &list, 4, -40, HASH_CUTOFF, 5, 0);
  EXPECT_EQ(hash_table[index].move_check, 1000u);
  EXPECT_EQ(hash_table[index].move_word, (u32)list.move[1]);
  EXPECT_EQ(hash_table[index].score_check, 2000u);
  EXPECT_EQ(hash_table[index].score_value, -40);
}

TEST_F(HashTable, ProbeRules) {
  enum { WHITE, BLACK };
  // White gets a stored value back in two cases: exact or fail-low strictly below alpha, or cutoff
  // at or above beta. Black mirrors this: exact or fail-low strictly above beta, or cutoff at or
  // below alpha. An exact value inside the window is a miss. The stored draft must also reach
  // depth - ply; in the last row that is 3 - 5 = -2, so draft 0 is enough, which holds only while
  // the difference is taken as signed.
  const struct {
    const char* what;
    int colour;
    u8 bound;
    int32_t value;
    u8 draft, depth, ply;
    int32_t alpha, beta, expected;
  } cases[] = {
      {"white exact above alpha", WHITE, HASH_EXACT, 50, 3, 5, 2, 40, 100, HASH_MISS},
      {"white exact below alpha", WHITE, HASH_EXACT, 50, 3, 5, 2, 60, 100, 50},
      {"white exact above beta", WHITE, HASH_EXACT, 150, 3, 5, 2, 40, 100, HASH_MISS},
      {"white fail-low below alpha", WHITE, HASH_FAIL_LOW, 50, 3, 5, 2, 60, 100, 50},
      {"white fail-low at alpha", WHITE, HASH_FAIL_LOW, 60, 3, 5, 2, 60, 100, HASH_MISS},
      {"white cutoff at beta", WHITE, HASH_CUTOFF, 100, 3, 5, 2, 40, 100, 100},
      {"white cutoff above beta", WHITE, HASH_CUTOFF, 130, 3, 5, 2, 40, 100, 130},
      {"white cutoff below beta", WHITE, HASH_CUTOFF, 99, 3, 5, 2, 40, 100, HASH_MISS},
      {"white cutoff below alpha", WHITE, HASH_CUTOFF, 10, 3, 5, 2, 40, 100, HASH_MISS},
      {"black exact below beta", BLACK, HASH_EXACT, 50, 3, 5, 2, 40, 100, HASH_MISS},
      {"black exact above beta", BLACK, HASH_EXACT, 150, 3, 5, 2, 40, 100, 150},
      {"black exact below alpha", BLACK, HASH_EXACT, 10, 3, 5, 2, 40, 100, HASH_MISS},
      {"black fail-low at beta", BLACK, HASH_FAIL_LOW, 100, 3, 5, 2, 40, 100, HASH_MISS},
      {"black fail-low above beta", BLACK, HASH_FAIL_LOW, 101, 3, 5, 2, 40, 100, 101},
      {"black cutoff at alpha", BLACK, HASH_CUTOFF, 40, 3, 5, 2, 40, 100, 40},
      {"black cutoff below alpha", BLACK, HASH_CUTOFF, -300, 3, 5, 2, 40, 100, -300},
      {"black cutoff above alpha", BLACK, HASH_CUTOFF, 41, 3, 5, 2, 40, 100, HASH_MISS},
      {"draft short of depth - ply", WHITE, HASH_EXACT, 50, 2, 5, 2, 60, 100, HASH_MISS},
      {"draft beyond depth - ply", BLACK, HASH_CUTOFF, 0, 9, 5, 2, 40, 100, 0},
      {"ply past depth", WHITE, HASH_CUTOFF, 200, 0, 3, 5, 40, 100, 200},
  };
  for (const auto& c : cases) {
    const u64 key = Key(0x1234, 999);
    // Storing the score slot directly lets a row choose the draft freely, without deriving it from
    // a depth and a ply.
    Hash_Store_Score(999, 0x1234, c.draft, c.value, c.bound);
    const int32_t got = c.colour == WHITE ? Hash_Probe_White(key, c.ply, c.depth, c.alpha, c.beta)
                                          : Hash_Probe_Black(key, c.ply, c.depth, c.alpha, c.beta);
    EXPECT_EQ(got, c.expected) << c.what;
    // Another position in the same entry never hits.
    const u64 other = Key(0x4321, 999);
    EXPECT_EQ(Hash_Probe_White(other, c.ply, c.depth, c.alpha, c.beta), HASH_MISS) << c.what;
    EXPECT_EQ(Hash_Probe_Black(other, c.ply, c.depth, c.alpha, c.beta), HASH_MISS) << c.what;
    // Empties the slot between rows, so the draft 9 of one row has no bearing on the draft 0
    // stored by the next.
    Hash_Clear();
  }
}

TEST_F(HashTable, MoveFirst) {
  const T_List original = list;
  const u32 entry = 42;
  u8 status = 0;

  // The list holds knight moves only, so this word cannot be found. Status 1 means not found, and
  // the list must stay as it was.
  hash_table[entry].move_word = (u32)Move_Word(QUEEN, 63, 0, MOVE_QUIET, 0);  // absent
  Hash_Move_First(&list, entry, &status);
  EXPECT_EQ(status, 1);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(list.move[i] == original.move[i] && list.score[i] == original.score[i]);

  hash_table[entry].move_word = (u32)original.move[0];  // already at the head
  Hash_Move_First(&list, entry, &status);
  EXPECT_EQ(status, 2);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(list.move[i] == original.move[i] && list.score[i] == original.score[i]);

  // Places 0 to 2 move down by one and keep their order, while places 4 and 5 stay. The scores
  // travel with their moves and become 97, 100, 99, 98, 96, 95.
  hash_table[entry].move_word = (u32)original.move[3];  // further down: 3 0 1 2 4 5
  Hash_Move_First(&list, entry, &status);
  EXPECT_EQ(status, 2);
  const int order[6] = {3, 0, 1, 2, 4, 5};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(list.move[i], original.move[order[i]]) << i;
    EXPECT_EQ(list.score[i], original.score[order[i]]) << i;
  }

  // The step before has reordered the list, so it is put back first. Move 4 is still in the array
  // but lies beyond the shortened end, so it must count as absent; status was 2 until now, so the
  // 1 has to be freshly written.
  list = original;
  list.end_list = 3;  // only places 0 .. end_list - 1 are searched
  hash_table[entry].move_word = (u32)original.move[4];
  Hash_Move_First(&list, entry, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(list.move[0], original.move[0]);
}

// Runs `body` in a child whose standard output goes to a pipe; returns what
// it wrote and its exit status.
#ifndef _WIN32
template <class Body>
std::string Child_Output(Body body, int* status) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // Text still buffered here would be copied into the child by fork and could turn up in the pipe
  // as if the body had written it.
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    body();
    // No test expects 99, so a body that returns fails the status check. Leaving here also keeps
    // the child from running on into the remaining tests.
    std::_Exit(99);  // the body must end the process itself
  }
  // The parent must give up its own write end, or the read loop would never see the end of the
  // pipe after the child has gone.
  close(fds[1]);
  std::string output;
  char buffer[256];
  // Reads to the end before waiting: a child that fills the pipe would block for good if the
  // parent waited for it first.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, (size_t)n);
  close(fds[0]);
  // A child ended by a signal has no exit status and is reported as -1.
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return output;
}
#else
// Windows has no fork: the test program starts itself again with only the
// current test selected (GTEST_FILTER) and HASH_FATAL_CHILD set. There the
// test's body runs after a marker line, and everything that follows the
// marker is the body's output.
template <class Body>
std::string Child_Output(Body body, int* status) {
  static const std::string marker = "--- output of the child ---\n";
  if (std::getenv("HASH_FATAL_CHILD")) {
    // Text already buffered goes out before the mode changes. In binary mode "\n" stays one byte,
    // which the comparison with the exact message needs.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);  // as the engine's own start-up sets it
    std::fputs(marker.c_str(), stdout);
    std::fflush(stdout);
    body();
    std::_Exit(99);  // the body must end the process itself
  }
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(test->test_suite_name()) + "." + test->name();
  char self[MAX_PATH];
  // A result equal to the buffer size means the path was cut off, hence the strict comparison.
  const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  EXPECT_TRUE(length > 0 && length < sizeof self);
  char saved_filter[4096];
  const DWORD saved = GetEnvironmentVariableA("GTEST_FILTER", saved_filter, sizeof saved_filter);
  SetEnvironmentVariableA("GTEST_FILTER", filter.c_str());
  SetEnvironmentVariableA("HASH_FATAL_CHILD", "1");
  // The child takes its environment at the start, so both variables are set just around this line
  // and put back afterwards. Later children then do not inherit them.
  Engine_Process child(self);
  SetEnvironmentVariableA("GTEST_FILTER", saved > 0 && saved < sizeof saved_filter ? saved_filter : nullptr);
  SetEnvironmentVariableA("HASH_FATAL_CHILD", nullptr);
  child.Close_Input();
  const std::string output = child.Read_All(60000);
  *status = child.Wait(60000);
  // What the test framework prints in the child before the body runs is cut off with the marker.
  // Without a marker the returned text carries the whole output, so the failed comparison shows
  // what happened.
  const size_t at = output.find(marker);
  if (at == std::string::npos) return "no marker in the child's output: " + output;
  return output.substr(at + marker.size());
}
#endif

TEST(HashFatal, ResizeWithoutTable) {
  int status = 0;
  const std::string output = Child_Output(
      [] {
        // Drops any table first, so the result does not depend on what ran earlier.
        Hash_Release();
        Hash_Resize(64);
      },
      &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(output, nothing_to_release);
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out under AddressSanitizer, which reserves far more address space than the limit set here
// would allow.
TEST(HashFatal, AllocationFails) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a memory limit on one process; wine does not enforce a job's memory limit";
#else
  int status = 0;
  const std::string output = Child_Output(
      [] {
        // The small table has to exist before the limit is set, because a resize without one ends
        // with the other fatal message. The limit, 64 * 2^20 bytes, binds the child alone, so the
        // test program itself keeps its memory.
        Hash_Create();
        const rlimit limit = {64u << 20, 64u << 20};  // far below the 768 MB asked for
        setrlimit(RLIMIT_AS, &limit);
        Hash_Resize(1024);
      },
      &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(output, no_memory);
#endif
}
#endif

// A Hash size before "uci", with no table yet to resize, ends the engine:
// exactly the fatal message, then status 1.
TEST(HashFatal, EngineSetoptionBeforeUci) {
  Engine_Process engine;
  engine.Send_Line("setoption name Hash value 64");
  EXPECT_EQ(engine.Read_All(), nothing_to_release);
  EXPECT_EQ(engine.Wait(), 1);
}

}  // namespace
