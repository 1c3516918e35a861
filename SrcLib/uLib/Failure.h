// The one way out for a failure that the program does not foresee (a refused
// write, an input file that cannot be opened or read, exhausted memory, a broken
// assertion). Defined by the program's driver.
#pragma once

#include <string_view>

// The kinds of unforeseen failure; each names the first line of the report.
inline constexpr std::string_view kFailureWrite = "Write error";
inline constexpr std::string_view kFailureOpen = "File open error";
inline constexpr std::string_view kFailureRead = "File read error";
inline constexpr std::string_view kFailureMemory = "Out of memory";
inline constexpr std::string_view kFailureAssertion = "Assertion failed";
inline constexpr std::string_view kFailureOther = "Unexpected error";

// Writes out what standard output still buffers, reports the failure on
// standard error (kind, message with a full stop, empty line) and ends the
// process with exit code 1.
[[noreturn]] void FailUnforeseen(std::string_view kind, std::string_view message);
