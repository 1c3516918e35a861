// Character search from a position, case-sensitive or not.
// Positions count from 1; 0 means "not found".
#pragma once

#include <cstdint>
#include <string_view>

// Builds the upper-case table from the platform's case folding. Called once at
// start-up, before any case-insensitive search.
void BuildUpperCaseTable();

// Upper-case form of byte `c` according to the table.
unsigned char UpperCaseOf(unsigned char c);

// Position of the first `c` in `text` at or after `start`; 0 if there is none.
// A start below 1 is a caller's error: the run ends with "Assertion failure".
int32_t FindChar(std::string_view text, char c, int32_t start);

// As FindChar, but bytes match when their upper-case forms are equal.
// A start below 1 counts as 1.
int32_t FindCharNoCase(std::string_view text, char c, int32_t start);

// FindCharNoCase when `noCase` is set, FindChar otherwise.
int32_t FindCharFrom(char c, std::string_view text, bool noCase, int32_t start);
