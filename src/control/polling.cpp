#include "control/polling.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hash/transposition.h"

T_SearchContext search_context;
u32 quiescence_poll;
int32_t iteration_start;
int32_t clock_now;
double elapsed;

int32_t Clock_Milliseconds() {
  // Counted from the first reading, so the 32-bit value lasts 24 days of
  // running rather than 24 days since boot.
  static const int64_t base = [] {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
  }();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int32_t)((int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000 - base);
}

void Poll_Input_And_Clock(T_SearchContext* context) {
  if (Input_Waiting() != 0) {
    if (!Read_Line(context->poll_line)) context->poll_line[0] = '\0';
    if (std::strcmp(context->poll_line, "quit") == 0) {
      Hash_Release();
      std::exit(1);
    }
    if (std::strcmp(context->poll_line, "stop") == 0) context->stop_search = 1;
    // Every "isready" must be answered, also during a search; the search
    // goes on. Any other line is dropped.
    if (std::strcmp(context->poll_line, "isready") == 0) std::printf("readyok \n\n");
  }
  clock_now = Clock_Milliseconds();
  elapsed = (clock_now - iteration_start) / 1000.0;
  if (elapsed < 0.01) elapsed = 0.01;
  if (context->time_limit > 0 && elapsed > context->time_limit) context->stop_search = 1;
  context->node_poll = 0;
  quiescence_poll = 0;
}
