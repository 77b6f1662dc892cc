// Play at a chosen rating: a node budget for the whole search, and a move
// drawn among the best lines, the weaker ones the likelier the lower the
// rating. The search itself is the full-strength one.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "control/root_move.h"

struct T_StrengthPlan {
  u64 node_budget;     // counted nodes of the whole search
  int lines;           // best lines searched to choose among (1: the best move is played)
  double temperature;  // centipawns: a line this much below the best is e times less likely
};

// The plan for a rating; ratings at the top of the range play at full
// strength (no budget, one line).
T_StrengthPlan Strength_Plan(int elo);

// Index of the line to play among `count` lines sorted best first; each is
// chosen with a weight of exp(-(best score - its score) / temperature).
int Pick_Line(const T_RootMove* lines, int count, double temperature);

// The draw's random numbers (splitmix64). Seeded from the wall clock at
// start-up; the "Seed" option sets it, so that a test can replay a game.
void Seed_Random(uint64_t seed);
uint64_t Next_Random();
