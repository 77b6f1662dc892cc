#include "uci/main_loop.h"

int Main_Loop() { return 0; }
