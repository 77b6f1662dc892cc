// The options beyond the table size: MultiPV, UCI_LimitStrength, UCI_Elo,
// Ponder and Seed.
#pragma once

// Set by the command-line argument "--all-options": the "uci" reply lists
// these options too (by default it names only Hash).
extern bool list_all_options;

// Their "option" lines, for the "uci" reply.
void Print_Extra_Options();

// A "setoption" line for one of them (name matched without regard to case);
// a value that is missing or out of range leaves the option as it was, and
// other names are left alone.
void Set_Extra_Option(const char* line);
