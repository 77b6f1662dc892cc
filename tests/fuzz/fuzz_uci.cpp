// The command dispatcher fed a short session of arbitrary lines. Each input
// starts from the handshake and the start position; the lines that would end
// the process ("quit") are left out, searches are held to depth 1 or 2 and
// table sizes to 4 MB, so that no input runs or allocates for long. A "go"
// is also left out while a side has no king, or more pieces than a game can
// give it: the quiescence search then plays out a capture tree that no game
// reaches (a board full of queens runs for hours; a GUI would stop or clock
// such a search, but these searches have only a depth). Besides
// the sanitizers, the engine's own self-checks must stay silent: an "ERROR"
// line in its output fails the input.
#include "../windows_headers.h"
#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/options.h"
#include "control/strength.h"
#include "fuzz_checks.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "uci/commands.h"
#include "uci/dispatcher.h"

namespace {

constexpr size_t MAX_LINES = 8;
constexpr size_t MAX_LINE_LENGTH = 65535;
int output_fd = -1;  // the engine's standard output, kept in memory
T_Bitboard shadow;   // the position the last "position" line set up

bool Starts_With(const std::string& line, const char* text) { return line.compare(0, std::strlen(text), text) == 0; }

// The search's lasting state that no command resets, and the options;
// cleared so that an input behaves the same whatever ran before it.
void Clear_Search_State() {
  std::memset(killer_1, 0, sizeof killer_1);
  std::memset(killer_2, 0, sizeof killer_2);
  std::memset(pv_line, 0, sizeof pv_line);
  std::memset(&pv_best, 0, sizeof pv_best);
  engine_options = {};
  Seed_Random(1);
}

// Material a game can reach: at most 16 pieces and 8 pawns a side, and no
// more promoted pieces than pawns gone.
template <class C>
bool Reachable_Material(const T_Bitboard* b) {
  const u64* pieces = C::Pieces(b);
  auto count = [&](int code) { return __builtin_popcountll(pieces[code]); };
  auto extra = [&](int code, int at_start) { return count(code) > at_start ? count(code) - at_start : 0; };
  int all = 0;
  for (int code = PAWN; code <= KING; ++code) all += count(code);
  const int promoted = extra(QUEEN, 1) + extra(ROOK, 2) + extra(BISHOP, 2) + extra(KNIGHT, 2);
  return all <= 16 && count(PAWN) <= 8 && promoted <= 8 - count(PAWN);
}

// Whether a "go" may run on the position: both kings there, and material a
// game can reach.
bool Searchable(const T_Bitboard* b) {
  return b->white_piece[KING] && b->black_piece[KING] && Reachable_Material<T_WhiteTraits>(b) &&
         Reachable_Material<T_BlackTraits>(b);
}

// The clock manager's limits for any "go" line, with any overhead: both
// above 0 and soft within hard whenever it manages the clock. The search
// itself runs under a depth (below), so that no input runs for long.
void Check_Clock_Limits(const std::string& line) {
  const T_GoValues go = Parse_Go_Line(line.c_str());
  for (const bool white : {true, false}) {
    const T_Limits limits = Derive_Limits(go, white, (int)line.size() % 200, {true, (int)line.size() * 37 % 6000 - 500});
    if (limits.time.budget_counts != T_Counted::GO) continue;
    fuzz::Expect(limits.time.time_budget > 0 && limits.time.time_limit >= limits.time.time_budget,
                 "clock manager: soft within hard");
    fuzz::Expect(limits.depth_limit == DEPTH_CAP, "clock manager: a timed search deepens to the cap");
  }
}

// Returns false for a line that must not be sent.
bool Make_Safe(std::string* line) {
  if (*line == "quit") return false;
  if (Starts_With(*line, "go")) {
    Check_Clock_Limits(*line);
    *line = "go depth " + std::to_string(1 + line->size() % 2);
  } else if (Starts_With(*line, "setoption ")) {
    const size_t found = line->find("Hash value ");
    if (found != std::string::npos) {
      const u16 megabytes = (u16)std::strtol(line->c_str() + found + 11, nullptr, 10);
      if (megabytes > 4) *line = line->substr(0, found + 11) + std::to_string(1 + megabytes % 4);
    }
  }
  return true;
}

// A file for the engine's output that lasts as long as the process.
int Open_Output() {
#ifdef _WIN32
  char directory[MAX_PATH], name[MAX_PATH];
  if (!GetTempPathA(sizeof directory, directory) || !GetTempFileNameA(directory, "fuz", 0, name)) return -1;
  const HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  return _open_osfhandle((intptr_t)file, _O_RDWR | _O_BINARY);
#else
  return memfd_create("engine_output", 0);
#endif
}

// Reads the output into `text`, already of the output's size; the file
// position is left anywhere (Start_Output sets it again).
bool Read_Output(std::string* text) {
#ifdef _WIN32
  return _lseek(output_fd, 0, SEEK_SET) == 0 && _read(output_fd, text->data(), (unsigned)text->size()) == (int)text->size();
#else
  return pread(output_fd, text->data(), text->size(), 0) == (ssize_t)text->size();
#endif
}

void Start_Output() {
  std::fflush(stdout);
  if (ftruncate(output_fd, 0) != 0 || lseek(output_fd, 0, SEEK_SET) != 0) fuzz::Fail("cannot reset the output");
}

void Check_Output() {
  std::fflush(stdout);
  const off_t size = lseek(output_fd, 0, SEEK_CUR);
  std::string text((size_t)size, '\0');
  if (size > 0 && !Read_Output(&text)) fuzz::Fail("cannot read the output");
  if (Starts_With(text, "ERROR") || text.find("\nERROR") != std::string::npos) fuzz::Fail("the engine reported an ERROR");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (output_fd < 0) {
    fuzz::Redirect_To_Null(0, O_RDONLY);  // the search's polling reads descriptor 0
    output_fd = Open_Output();
    if (output_fd < 0 || dup2(output_fd, 1) < 0) fuzz::Fail("cannot capture the output");
  }
  std::vector<std::string> lines{"uci", "isready", "ucinewgame", "position startpos"};
  const char* p = (const char*)data;
  const char* end = p + size;
  for (size_t n = 0; n < MAX_LINES && p < end; ++n) {
    const char* feed = (const char*)std::memchr(p, '\n', (size_t)(end - p));
    const char* stop = feed ? feed : end;
    std::string line(p, std::min((size_t)(stop - p), MAX_LINE_LENGTH));
    if (!line.empty() && line.back() == '\r') line.pop_back();  // as the line reader does
    line.resize(std::strlen(line.c_str()));  // the dispatcher sees the line up to a NUL
    if (Make_Safe(&line)) lines.push_back(line);
    p = feed ? feed + 1 : end;
  }
  Clear_Search_State();
  Start_Output();
  for (const std::string& line : lines) {
    if (Starts_With(line, "go") && !Searchable(&shadow)) continue;
    Dispatch_Line(line.c_str());
    // The same line again on the harness's own record; it writes the same
    // key history as the dispatcher's run just did.
    if (Starts_With(line, "position ")) Position_Command(&shadow, line.c_str());
  }
  Check_Output();
  return 0;
}
