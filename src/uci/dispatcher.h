#pragma once

// Handles one command line as if it had been read from standard input.
void Dispatch_Line(const char* line);
