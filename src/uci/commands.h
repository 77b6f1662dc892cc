// The protocol front end's commands.
#pragma once

#include "board/board.h"
#include "control/limits.h"
#include "platform/platform.h"

extern char command_line[LINE_CAPACITY];

// "position" (the whole command line): sets up the position and the game's
// key history, and counts the moves of its list into plies_played.
void Position_Command(T_Bitboard* bitboard, const char* line);
// The moves of the last "position" command's list, which the clock rules
// of a "go" count; 0 before the first.
extern int plies_played;
// "go" (the whole command line): reads the limits and searches; returns
// after "bestmove".
void Go_Command(T_Bitboard* bitboard, const char* line);
// The values of a "go" line; the line itself is left as it is.
T_GoValues Parse_Go_Line(const char* line);
// Creates and clears the default table if none exists yet (a "go" or
// "ucinewgame" before the first "uci").
void Ensure_Hash_Table();
