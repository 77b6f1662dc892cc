// The bench: a fixed set of positions from real play searched to a fixed
// depth, as "go depth N" searches them after a fresh "uci", "isready" and
// "ucinewgame". Its node total is the search's signature: any change of it
// is a change of the search tree.
#pragma once

// Runs the bench to `depth` with the engine's own output silenced, and
// prints the summary: positions and depth, node total, time and speed, and
// last the totals in the form engine testers' tools read,
// "<nodes> nodes <speed> nps". Returns the exit status: 0, or 2 (with a
// message, nothing searched) for a depth outside 1 to the depth cap.
int Bench(int depth);
