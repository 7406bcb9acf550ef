// The command-line conventions that every program of the project keeps, on top of CLI11:
//   - "-h" or "--help" prints the usage on standard output and ends the program with status 0,
//     touching nothing;
//   - "--version", where a program offers it, prints the version the same way;
//   - a usage error (an unknown option, a missing or surplus argument, a value that does not
//     parse) prints its cause and the usage on standard error and ends with status 2;
//   - an option given more than once takes its last value (unless it gathers them all);
//   - an argument that starts with "-" and is no option is a usage error, never a path ("--"
//     ends the options, for a path that really starts with "-").
#pragma once

#include <CLI/CLI.hpp>

#include <optional>

namespace GameClient::CommandLine {

// The exit status of a usage error, and of a folder or file given that cannot be used.
inline constexpr int kUsageError = 2;

// Parses argv into the options declared on `app`. None: go on with the parsed values; a status:
// the program ends now with it (the help, the version or the error has been printed).
std::optional<int> Parse(CLI::App& app, int argc, char** argv);

}  // namespace GameClient::CommandLine
