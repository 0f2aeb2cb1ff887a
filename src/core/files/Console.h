#pragma once

// costume-tool's side of the operating system: its arguments and its
// standard streams.

#include <string>
#include <vector>

// The program's arguments after its name, in UTF-8 (on Windows taken from
// the UTF-16 command line, whatever the code page).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Standard input and output carry bytes as they are: pictures and save files
// go through them unchanged (Windows would otherwise turn LF into CR LF).
void UseBinaryStandardStreams();

// When standard output or error is a console window (on Windows), text
// for it goes through the console's own UTF-16 call: a console shows bytes
// in its code page, whatever they are. Redirected to a file or a pipe, the
// streams keep carrying the exact UTF-8 bytes. From here on, for std::cout
// and std::cerr; nothing to do elsewhere.
void WriteConsolesAsText();

// A terminal or a console window (a pipe, a file or Windows' NUL is not).
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();
