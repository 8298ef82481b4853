// The process command line split into arguments the way the program expects: the tail
// after the program name, one argument at a time, counted and indexed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Longest argument NextArgument collects.
constexpr std::size_t MaxArgumentLength = 4096;

// The command line without the program name: bytes up to the first space outside double
// quotes go, then every following space. CommandTailOf works on a given line.
std::string CommandTailOf(std::string_view commandLine);
std::string CommandTail();

// Splits one argument off at the cursor and moves the cursor past it. Control characters and
// spaces before it are skipped, as is an empty "" argument; double quotes join quoted and
// unquoted runs into one argument and never appear in it. An empty result means no more
// arguments. The text ends at its end or at a NUL byte.
std::string NextArgument(std::string_view& cursor);

// Number of arguments of the command tail before the first empty one.
int ArgumentCount();

// Index 0: the full path of the program's own file. Index n >= 1: the n-th argument of the
// command tail, or "" when there are fewer.
std::string ArgumentAt(int index);
