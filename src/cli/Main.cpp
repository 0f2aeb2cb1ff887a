// The costume-tool program: real streams around RunCostumeTool.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "core/files/Console.h"
#include "core/files/HeapRoom.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    // Room on the heap for loaded files' trees: a process-wide choice, so
    // made here and not by the core.
    UseHeapRoomForLoading();
    UseBinaryStandardStreams();
    WriteConsolesAsText();
    const std::vector<std::string> args = ProgramArguments(argc, argv);
    ToolOptions options;
    options.progress = StandardErrorIsTerminal();
    options.outputIsTerminal = StandardOutputIsTerminal();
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
