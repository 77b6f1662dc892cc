// The driver's side of the search's polling: input and clock, and the
// search clock.
#pragma once

#include <cstdint>

#include "search/search_context.h"

extern int32_t iteration_start;  // clock readings in milliseconds
extern int32_t clock_now;
extern double elapsed;           // seconds since iteration_start, at least 0.01

// Set by the driver for each search.
extern int32_t search_start;       // clock reading when the search began
extern double search_limit;        // seconds after search_start that stop the search; applied only above 0
extern bool end_of_input_stops;    // the end of input acts as "stop"

// Seconds since search_start.
double Search_Seconds();

// Reads and acts on input and clock: "quit" ends the process, "stop", the
// end of input where it stops, and a passed time limit set the stop flag;
// "isready" is answered. Installed as the search's poll hook.
void Poll_Input_And_Clock(T_SearchContext* context);

// Waits, reading input as a running search does, until "stop" or the end of
// input. For an analysis that has ended by itself.
void Wait_For_Stop();
