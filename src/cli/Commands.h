#pragma once

// costume-tool: the editor's save files and costume pictures from the command
// line. Everything the program does is reached through RunCostumeTool, so that
// tests run it with string streams; main only supplies the real streams.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

inline constexpr int kExitOk = 0;
// The command failed, or check refused the file.
inline constexpr int kExitFailed = 1;
// check: the file loads, but the editor would fail to show some slots.
inline constexpr int kExitWarnings = 2;
// The command line itself is wrong.
inline constexpr int kExitUsage = 64;

struct ToolOptions
{
    // Show a progress line on `err` during long runs (standard error is a terminal).
    bool progress = false;
    // Tests only: called with each picture's path right before export or
    // export-all puts the finished file in place, to plant things there.
    std::function<void(const std::string& path)> beforePlacingPicture;
    // Standard input, read where a save file is named "-"; none: "-" is refused.
    std::istream* input = nullptr;
    // `out` is a terminal: export refuses to print a picture there.
    bool outputIsTerminal = false;
};

// The path that means standard input (for a save file read) or standard output
// (for export's picture).
inline constexpr const char* kStandardStreamPath = "-";

// Runs one command. `args` are the arguments after the program name. Results
// go to `out`, messages and progress to `err`. Returns the exit status; never throws.
int RunCostumeTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const ToolOptions& options = {});
