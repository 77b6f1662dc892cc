#include "control/polling.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hash/transposition.h"
#include "platform/platform.h"

int32_t iteration_start;
int32_t clock_now;
double elapsed;
int32_t search_start;
double search_limit = -1.0;
bool end_of_input_stops;

namespace {

enum class T_SearchLine { OTHER, STOP, END_OF_INPUT };

// The line read during a search: a buffer of its own, so that the command
// line that started the search stays as it was.
char poll_line[LINE_CAPACITY];

// Reads one line (waiting for it if need be) and acts on it as a running
// search does. Every "isready" must be answered, also during a search; any
// line but "quit", "stop" and "isready" is dropped.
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
  return std::strcmp(line, "stop") == 0 ? T_SearchLine::STOP : T_SearchLine::OTHER;
}

}  // namespace

double Search_Seconds() { return (Clock_Milliseconds() - search_start) / 1000.0; }

void Poll_Input_And_Clock(T_SearchContext* context) {
  if (Input_Waiting() != 0) {
    const T_SearchLine line = Take_Search_Line(poll_line);
    if (line == T_SearchLine::STOP || (line == T_SearchLine::END_OF_INPUT && end_of_input_stops))
      context->stop_search = 1;
  }
  clock_now = Clock_Milliseconds();
  elapsed = (clock_now - iteration_start) / 1000.0;
  if (elapsed < 0.01) elapsed = 0.01;
  if (context->time_limit > 0 && elapsed > context->time_limit) context->stop_search = 1;
  if (search_limit > 0 && (clock_now - search_start) / 1000.0 > search_limit) context->stop_search = 1;
}

void Wait_For_Stop() {
  while (Take_Search_Line(poll_line) == T_SearchLine::OTHER) {
  }
}
