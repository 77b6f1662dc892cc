#include "control/polling.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hash/transposition.h"
#include "platform/platform.h"

int32_t iteration_start;
int32_t clock_now;
double elapsed;
T_SearchControl search_control;

namespace {

enum class T_SearchLine { OTHER, STOP, END_OF_INPUT, PONDERHIT };

// The line read during a search: a buffer of its own, so that the command
// line that started the search stays as it was.
char poll_line[LINE_CAPACITY];

// Reads one line (waiting for it if need be) and acts on it as a running
// search does. Every "isready" must be answered, also during a search; any
// line but "quit", "stop", "isready" and, while pondering, "ponderhit" is
// dropped.
T_SearchLine Take_Search_Line(char* line) {
  if (!Read_Line(line)) {
    line[0] = '\0';
    return T_SearchLine::END_OF_INPUT;
  }
  if (std::strcmp(line, "quit") == 0) {
    Hash_Release();
    std::exit(1);
  }
  if (std::strcmp(line, "isready") == 0) std::printf("readyok \n\n");
  if (search_control.pondering && std::strcmp(line, "ponderhit") == 0) return T_SearchLine::PONDERHIT;
  return std::strcmp(line, "stop") == 0 ? T_SearchLine::STOP : T_SearchLine::OTHER;
}

// The opponent played the expected move: the search goes on under the
// limits it was given, in force from now. The clock manager counts the time
// spent pondering towards its budget: a search that has already thought
// long enough answers now.
void Apply_Ponderhit() {
  T_SearchTime& time = search_control.limits.time;
  search_control.pondering = false;
  time.limits_start = Clock_Milliseconds();
  if (Time_Ends_Search(time, 0, iteration_start, time.limits_start)) search_context.stop_search = 1;
}

// Acts on a line read during a search; true when it releases the search.
bool Take_Line_Effect(T_SearchLine line) {
  if (line == T_SearchLine::PONDERHIT) Apply_Ponderhit();
  const bool end_stops = search_control.pondering || search_control.limits.end_of_input_stops;
  if (line == T_SearchLine::STOP || (line == T_SearchLine::END_OF_INPUT && end_stops)) {
    search_control.stop_received = true;
    return true;
  }
  return false;
}

}  // namespace

bool Time_Ends_This_Search(u8 depth) {
  return !search_control.pondering && Time_Ends_Search(search_control.limits.time, depth, iteration_start, clock_now);
}

void Poll_Input_And_Clock(T_SearchContext* context) {
  if (search_control.poll_reads_input && Input_Waiting() != 0 && Take_Line_Effect(Take_Search_Line(poll_line)))
    context->stop_search = 1;
  clock_now = Clock_Milliseconds();
  elapsed = (clock_now - iteration_start) / 1000.0;
  if (elapsed < 0.01) elapsed = 0.01;
  if (!search_control.pondering && Hard_Limit_Passed(search_control.limits.time, iteration_start, clock_now))
    context->stop_search = 1;
}

void Wait_For_Release() {
  while (!search_control.stop_received && (search_control.pondering || search_control.limits.wait_for_stop)) {
    const T_SearchLine line = Take_Search_Line(poll_line);
    Take_Line_Effect(line);
    if (line == T_SearchLine::END_OF_INPUT) break;  // nothing more can come
  }
}
