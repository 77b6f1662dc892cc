// The driver's side of the search's polling: input and clock, and the
// search clock.
#pragma once

#include <cstdint>

#include "control/search_control.h"
#include "search/search_context.h"

extern int32_t iteration_start;  // clock readings in milliseconds
extern int32_t clock_now;
extern double elapsed;           // seconds since iteration_start, at least 0.01

// Reads and acts on input and clock: "quit" ends the process, "stop", the
// end of input where it stops, and a passed hard limit set the stop flag;
// "isready" is answered; "ponderhit" puts the limits in force. Installed as
// the search's poll hook.
void Poll_Input_And_Clock(T_SearchContext* context);

// Does the search's time end it after iteration `depth`, at clock_now?
// Never while pondering.
bool Time_Ends_This_Search(u8 depth);

// Waits, reading input as a running search does, until the search may
// answer: "stop" or the end of input, or, for a ponder search that is not an
// analysis, "ponderhit". For a search that has ended by itself.
void Wait_For_Release();
