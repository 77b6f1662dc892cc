// The driver's side of the search's polling: input and clock, and the
// search clock.
#pragma once

#include <cstdint>

#include "control/limits.h"
#include "search/search_context.h"

extern int32_t iteration_start;  // clock readings in milliseconds
extern int32_t clock_now;
extern double elapsed;           // seconds since iteration_start, at least 0.01

// Set by the driver for each search.
extern int32_t search_start;       // clock reading when the search began
extern double search_limit;        // seconds after search_start that stop the search; applied only above 0
extern bool end_of_input_stops;    // the end of input acts as "stop"
extern bool poll_reads_input;      // false: the poll looks at the clock only (bench)
// A "stop" (or the end of input where it acts as one) reached the search.
// Kept apart from the stop flag, which a limit of the search sets too: an
// analysis or a ponder search that ended by itself still waits for it.
extern bool stop_received;
// The time limits count from this clock reading: the start of the search,
// or the "ponderhit" that ended a ponder search's free time.
extern int32_t limits_start;

// Pondering: the search runs without its time limits until "ponderhit"
// puts `limits_after_ponderhit` in force in `active_limits`.
extern bool pondering;
extern T_Limits* active_limits;
extern T_Limits limits_after_ponderhit;

// Reads and acts on input and clock: "quit" ends the process, "stop", the
// end of input where it stops, and a passed time limit set the stop flag;
// "isready" is answered. Installed as the search's poll hook.
void Poll_Input_And_Clock(T_SearchContext* context);

// Seconds since `start` or limits_start, whichever is later, at clock_now:
// what a time limit counts.
double Limit_Seconds(int32_t start);

// Waits, reading input as a running search does, until the search may
// answer: "stop" or the end of input, or, for a ponder search that is not an
// analysis, "ponderhit". For a search that has ended by itself.
void Wait_For_Release();
