#pragma once

// The editor's command line: costume-editor [FILE], --help, --version.
// Read before the window system starts, so --help and --version work
// without a display.

#include <ostream>
#include <string>
#include <vector>

enum class CommandLineAction
{
    Run,     // start the window, with `file` when one was named
    Help,    // print the help and stop
    Version, // print the version and stop
    Refuse,  // print `error` and the usage line, and stop with a failure
};

struct CommandLine
{
    CommandLineAction action = CommandLineAction::Run;
    std::string file;
    std::string error;
};

// The arguments after the program's name. "--" ends the options, so a file
// whose name begins with "-" can be named after it; "-" alone is a file name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Prints what the action asks for; returns the exit status (0, or 2 for a
// refused command line).
int AnswerCommandLine(const CommandLine& line, std::ostream& out, std::ostream& err);
