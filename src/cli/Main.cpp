// The costume-tool program: real streams around RunCostumeTool.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/Commands.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    ToolOptions options;
    options.progress = isatty(STDERR_FILENO) == 1;
    options.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
    options.input = &std::cin;

    int status = RunCostumeTool(args, std::cout, std::cerr, options);

    // A full disk or a closed pipe must not pass for a complete listing.
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "costume-tool: cannot write the output\n";
        if (status == kExitOk || status == kExitWarnings)
            status = kExitFailed;
    }
    return status;
}
