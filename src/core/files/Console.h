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

bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();
