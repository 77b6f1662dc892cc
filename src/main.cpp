// The engine: a UCI console program. Takes no arguments.
#include "uci/main_loop.h"

int main() { return Main_Loop(); }
