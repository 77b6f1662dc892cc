#include "control/polling.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hash/transposition.h"
#include "platform/platform.h"

int32_t iteration_start;
int32_t clock_now;
double elapsed;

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
}
