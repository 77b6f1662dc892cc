#pragma once

// Runs the command loop until input ends (returns 0) or "quit" (exits 1).
int Main_Loop();
