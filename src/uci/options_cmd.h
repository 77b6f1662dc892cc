// The "setoption" command: the table size, and the options beyond it:
// MultiPV, UCI_LimitStrength, UCI_Elo, Ponder and Seed.
#pragma once

// Set by the command-line argument "--all-options": the "uci" reply lists
// these options too (by default it names only Hash).
extern bool list_all_options;

// Their "option" lines, for the "uci" reply.
void Print_Extra_Options();

// A "setoption" line. The table size keeps its own old rule: the text
// "Hash value N" anywhere in the line (case-sensitive), N read as a 16-bit
// number and 0 ignored, resizes and clears the table. The other options go
// by "name X value V", X matched without regard to case; a value that is
// missing or out of range leaves the option as it was, and other names are
// left alone.
void Setoption_Command(const char* line);
