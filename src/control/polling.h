// The driver's side of the search's polling: input and clock, and the
// search clock.
#pragma once

#include <cstdint>

#include "search/search_context.h"

extern int32_t iteration_start;  // clock readings in milliseconds
extern int32_t clock_now;
extern double elapsed;           // seconds since iteration_start, at least 0.01

// Reads and acts on input and clock: "quit" ends the process, "stop" and a
// passed time limit set the stop flag, "isready" is answered. Installed as
// the search's poll hook.
void Poll_Input_And_Clock(T_SearchContext* context);
