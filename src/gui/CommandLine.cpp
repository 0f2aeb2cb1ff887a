/*
 * Turns the program's arguments into one action and prints what that action asks for.
 * ParseCommandLine reads the arguments left to right and stops at the first --help, --version or
 * refusal, so it never looks at later arguments. AnswerCommandLine then writes help or version to
 * out, or a refusal to err, and returns the exit status that main passes on.
 */
#include "gui/CommandLine.h"

#include "core/Version.h"

namespace {
const char* const kUsage = "Usage: costume-editor [--help] [--version] [FILE]";

// A refusal carries no file name, only the reason that AnswerCommandLine prints before the usage
// line.
CommandLine Refuse(const std::string& why)
{
    return {CommandLineAction::Refuse, {}, why};
}
} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    // Cleared by "--"; after that, every argument, even "--help", is taken as a file name.
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--help") {
            return {CommandLineAction::Help, {}, {}};
        } else if (options && argument == "--version") {
            return {CommandLineAction::Version, {}, {}};
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            return Refuse("unknown option '" + argument.substr(0, 200) + "'");
        } else if (argument.empty()) {
            return Refuse("an empty file name");
        } else if (!line.file.empty()) {
            return Refuse("only one FILE can be opened");
        } else {
            line.file = argument;
        }
    }
    return line;
}

int AnswerCommandLine(const CommandLine& line, std::ostream& out, std::ostream& err)
{
    switch (line.action) {
    case CommandLineAction::Help:
        out << kUsage << "\n"
            << "Edit the costume slots of a game's costume.sav.\n\n"
            << "Opens FILE; without it, the save in USERPROFILE's folder or, when USERPROFILE\n"
            << "is not set, the newest save found in Steam's and Wine's folders.\n\n"
            << "  --help     show this help and exit\n"
            << "  --version  show the version and exit\n";
        return 0;
    case CommandLineAction::Version:
        out << "costume-editor " << kProgramVersion << "\n";
        return 0;
    case CommandLineAction::Refuse:
        err << "costume-editor: " << line.error << "\n" << kUsage << "\n";
        return 2;
    // Run prints nothing; main goes on to start the window.
    case CommandLineAction::Run:
        break;
    }
    return 0;
}
