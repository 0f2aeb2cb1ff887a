/*
 * Parses costume-tool's command line and runs one command from a fixed table. Dispatch handles
 * --version and --help, finds the command by its first argument, and splits the rest into flags,
 * value options and positional arguments using only that command's own lists. It then checks the
 * argument count, refuses standard input as a file that is written back, and calls the command's
 * run function with a CommandContext. The same table supplies the usage lines and help texts, so
 * the help printed comes from the data that drives parsing. RunCostumeTool wraps Dispatch so any
 * exception ends as one message and a failure status. The list command is implemented here.
 */
#include "cli/Commands.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "cli/CheckCommand.h"
#include "cli/CodeCommands.h"
#include "cli/CommandSupport.h"
#include "cli/PictureCommands.h"
#include "cli/SlotCommands.h"
#include "cli/SlotSummary.h"
#include "core/files/FileBytes.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SlotNaming.h"
#include "core/Version.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// One row of the command table. Parsing reads flags, valueOptions, arguments and moreArguments,
// Dispatch refuses standard input for writesFile rows, and help prints synopsis and description.
struct Command
{
    const char* name;
    const char* synopsis;    // the arguments, for the usage line
    const char* description; // the rest of the command's help
    std::vector<std::string> flags;
    // This is the exact count unless moreArguments is set: list takes exactly 1, while code takes
    // 2 or more.
    std::size_t arguments; // the least number of arguments
    std::function<int(const CommandContext&)> run;
    bool moreArguments = false; // the last argument may repeat
    bool writesFile = false;    // FILE is written back, so it cannot be standard input
    // Defaulted, so rows without a value option can stop early. Rows fill these trailing fields by
    // position: export leaves both booleans false and names --picture.
    std::vector<std::string> valueOptions = {}; // options followed by a value
};

// What the commands that change the slot list say alike.
#define SLOT_LIST_CHANGE_TEXT \
    "The save file is then written as the editor saves it: safely, after its\n" \
    "previous content has been copied to FILE.bak, with the slots named anew\n" \
    "in list order (Player000, Player001, ...). Nothing is written when the\n" \
    "command fails. A FILE that this user may not write is refused (Access\n" \
    "Denied); one that another program (the game) changed after it was read\n" \
    "is not replaced. SLOT is the slot's exact name, or its name as list shows\n" \
    "it. Positions count from 1, in the order list shows.\n" \
    "\n" \
    "  --dry-run  do everything but write FILE, and report what would be done\n" \
    "  --json     print the report as one JSON object: file, dryRun, written,\n" \
    "             slotCount and what was done to each slot\n"

// ---------------------------------------------------------------- list

std::string ThumbnailText(const SlotSummary& slot)
{
    // A size is printed only when no problem was found, for example 256x256; otherwise the reason
    // goes in parentheses.
    if (slot.thumbnailProblem.empty() && slot.thumbnailSize)
        return std::to_string(slot.thumbnailSize->width) + "x" + std::to_string(slot.thumbnailSize->height);
    return "(" + slot.thumbnailProblem + ")";
}

json SlotJson(const SlotSummary& slot)
{
    json entry = json::object();
    entry["name"] = slot.name;
    // characterKind is copied as whatever JSON value the slot holds, and null when it is absent.
    entry["characterKind"] = slot.characterKind ? *slot.characterKind : json();
    entry["allowR15Mode"] = slot.allowR15Mode ? json(*slot.allowR15Mode) : json();
    // Exactly one of the two shapes is written, width and height or problem, matching
    // ThumbnailText's choice.
    if (slot.thumbnailSize && slot.thumbnailProblem.empty())
        entry["thumbnail"] = {{"width", slot.thumbnailSize->width}, {"height", slot.thumbnailSize->height}};
    else
        entry["thumbnail"] = {{"problem", slot.thumbnailProblem}};
    entry["problems"] = slot.problems;
    return entry;
}

int RunList(const CommandContext& context)
{
    LoadedFile file;
    if (!LoadOrReport(context, context.call.positional.at(0), file))
        return kExitFailed;
    const json& dictionary = file.data.dictionary;
    const bool asJson = context.call.Has("--json");

    json slots = json::array();
    for (const std::string& name : SlotNames(dictionary)) {
        // Unlike check, list asks SummariseSlot not to decode the picture.
        const SlotSummary slot = SummariseSlot(file.data, name, dictionary.at(name), /*decodePicture=*/false);
        // JSON output gathers every slot into one document printed at the end; text output writes
        // one line per slot as it goes.
        if (asJson) {
            slots.push_back(SlotJson(slot));
            continue;
        }
        // Tab-separated columns: the shown name, characterKind's JSON text cut to 60 characters,
        // allowR15Mode, and the thumbnail, with "-" for a value that is absent.
        context.out << Shown(slot.name) << '\t'
                    << (slot.characterKind ? CutForDisplay(slot.characterKind->dump(), 60) : "-") << '\t'
                    << (slot.allowR15Mode ? (*slot.allowR15Mode ? "true" : "false") : "-") << '\t'
                    << ThumbnailText(slot) << '\n';
    }
    if (asJson) {
        // saveFileVersion sits at the top level beside slots.
        const json document{{"saveFileVersion", file.data.saveFileVersion}, {"slots", std::move(slots)}};
        // error_handler_t::replace keeps dump from throwing on invalid UTF-8 in slot names; the
        // bad bytes become U+FFFD.
        context.out << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
    }
    // list succeeds even when slots have problems; only check turns those into a warning status.
    return kExitOk;
}

// ---------------------------------------------------------------- the table

const std::vector<Command>& Commands()
{
    // Built once on first use as a function-local static. The row order is the order of the usage
    // list, and every name is distinct, so lookup by name finds one row.
    static const std::vector<Command> commands = {
        {"list", "[--json] FILE",
         "Lists the slots of a save file in the editor's order, one line each:\n"
         "name, characterKind, allowR15Mode and the thumbnail's width x height,\n"
         "separated by tabs. A value the editor could not use is shown as \"-\",\n"
         "a thumbnail that cannot be shown as its reason in parentheses.\n"
         "Control characters in names are shown as \\xNN, long names are cut.\n"
         "\n"
         "  --json   print the same as one JSON object for scripts: saveFileVersion\n"
         "           and slots, each with its exact name, characterKind,\n"
         "           allowR15Mode (null when unusable), thumbnail (width and height,\n"
         "           or problem) and the problems that keep the editor from showing it.\n",
         {"--json"}, 1, RunList},
        {"check", "[--json] FILE",
         "Checks a save file by the editor's rules and reports the same refusals\n"
         "(\"Incorrect Data Format\", \"Not Costume Data\", the parser's error) on\n"
         "standard error, and every slot the editor would fail to show on standard\n"
         "output: allowR15Mode missing or not a boolean, a record or costumeParameter\n"
         "that is not an object, a thumbnail that is not Base64, not a readable PNG\n"
         "or larger than 4096 on a side.\n"
         "\n"
         "  --json   print one JSON object instead: status (ok, warnings, refused or\n"
         "           unreadable), errors, refusal, slotCount, and slots: each slot\n"
         "           with problems, with its exact name and its problems as\n"
         "           list --json gives them.\n"
         "\n"
         "Exit status: 0 the file is fine, 1 it is refused or cannot be read,\n"
         "2 it loads with warnings.\n",
         {"--json"}, 1, RunCheck},
        {"export", "[--force] [--picture IMAGE] FILE SLOT OUT.png",
         "Writes one slot as a costume picture, as the editor's export does: a PNG\n"
         "of the thumbnail carrying the parameters, the allowR15Mode flag and the\n"
         "thumbnail in three zTXt texts, which the editor's overwrite reads back.\n"
         "SLOT is the slot's exact name, or its name as list shows it. OUT.png\n"
         "\"-\" writes the picture to standard output.\n"
         "The picture matches the editor's in pixels and texts, not byte for byte:\n"
         "it is compressed with other settings, and its thumbnail text holds the\n"
         "same picture written by another PNG writer.\n"
         "\n"
         "  --force          replace OUT.png if it exists (otherwise it is left alone)\n"
         "  --picture IMAGE  carry the slot on IMAGE (a PNG or JPEG file, such as a\n"
         "                   screenshot of the costume) instead of its thumbnail:\n"
         "                   the picture shows IMAGE, scaled down to 4096 pixels\n"
         "                   on its longer side if larger, and carries the three\n"
         "                   texts, the thumbnail text being the slot's own\n"
         "                   (the Windows build reads PNG files only)\n",
         {"--force"}, 3, RunExport, false, false, {"--picture"}},
        {"export-all", "[--force] [--skip-broken] FILE DIR",
         "Writes every slot as a costume picture into DIR (made if missing), one\n"
         "file per slot, named after the slot: characters that some file system\n"
         "refuses become '_', long names are cut, and names that would clash get\n"
         "-2, -3, ... Prints one line per picture: file name, tab, slot name.\n"
         "Nothing is written when a picture is already there or a slot cannot be\n"
         "exported (no thumbnail, no boolean allowR15Mode, ...). The pictures\n"
         "match the editor's in pixels and texts, not byte for byte.\n"
         "Links in DIR are never followed: --force replaces a link itself. DIR\n"
         "is looked up once: renamed or replaced during the run, the pictures\n"
         "still go into the folder the run began with.\n"
         "\n"
         "  --force        replace pictures that already exist\n"
         "  --skip-broken  export the other slots and report the ones left out on\n"
         "                 standard error; exit status 2 when some were left out,\n"
         "                 1 when no picture could be written\n",
         {"--force", "--skip-broken"}, 2, RunExportAll},
        {"import", "FILE SLOT IN.png",
         "Overwrites one slot from a costume picture, as the editor's overwrite\n"
         "does: its parameters, allowR15Mode flag and thumbnail are replaced by the\n"
         "picture's, other members of the slot stay. The save file is then written\n"
         "safely, after its previous content has been copied to FILE.bak. Slot\n"
         "names are kept as they are. Nothing is written when anything fails.\n"
         "A picture that carries no costume is refused with the reason, in the\n"
         "editor's words: what a file that is not a PNG is (a JPEG, say), which\n"
         "of its three texts are missing or damaged, or why its thumbnail cannot\n"
         "be shown.\n"
         "A FILE that this user may not write is refused (Access Denied), and\n"
         "FILE keeps its owner and group where this user may set them.\n"
         "A FILE that another program (the game) changed after it was read is\n"
         "not replaced: the command fails and writes nothing.\n"
         "SLOT is the slot's exact name, or its name as list shows it.\n",
         {}, 3, RunImport, false, true},
        {"add", "[--dry-run] [--json] FILE IN.png... | FILE --code CODE",
         "Adds each costume picture as a new slot at the end of the list, as the\n"
         "editor's Add from Pictures does: the slot holds the picture's parameters,\n"
         "allowR15Mode flag and thumbnail, exactly as import would put them in.\n"
         "Each picture is checked whole; one that fails is reported and left out,\n"
         "the others are added. The list stops at 999 slots; the pictures left\n"
         "over are reported. Prints one line per added picture: its path, tab,\n"
         "the name its slot is saved under.\n"
         "\n"
         "With --code, adds the costumes of a costume code (see code) instead, as\n"
         "the editor's Paste Costume Code does: all of them, or none when the code\n"
         "is cut, changed or of another version. CODE \"-\" reads the code from\n"
         "standard input; white space and line breaks in it are ignored. Prints\n"
         "one line per added costume: its number in the code, tab, the name its\n"
         "slot is saved under.\n"
         "\n" SLOT_LIST_CHANGE_TEXT
         "\n"
         "Exit status: 0 every picture was added, 2 some were left out, 1 none\n"
         "could be added (nothing is written then).\n",
         {"--dry-run", "--json"}, 1, RunAdd, true, true, {"--code"}},
        {"code", "[--no-picture] FILE SLOT...",
         "Prints a costume code for the named slots, in the order named: one line\n"
         "of letters and digits that carries the slots' records (and their\n"
         "thumbnails) through chat, forums and mail, where a picture would lose\n"
         "its texts. The editor's Paste Costume Code and 'add --code' read it.\n"
         "It begins with \"VCC1-\" and ends in a checksum, so a code cut or\n"
         "changed on the way is refused rather than half read.\n"
         "SLOT is the slot's exact name, or its name as list shows it.\n"
         "\n"
         "  --no-picture  leave the thumbnails out, for a short code; the slots\n"
         "                it makes get a plain placeholder picture\n",
         {"--no-picture"}, 2, RunCode, true},
        {"remove", "[--dry-run] [--json] FILE SLOT...",
         "Removes the named slots, as the editor's Remove does with them selected.\n"
         "Prints the name of each removed slot.\n"
         "\n" SLOT_LIST_CHANGE_TEXT,
         {"--dry-run", "--json"}, 2, RunRemove, true, true},
        {"move", "[--dry-run] [--json] FILE SLOT POSITION",
         "Moves one slot to POSITION (1 is the first), as the editor's Move Slot\n"
         "Up and Down would step by step; the slots between close up. Prints the\n"
         "slot's name, tab, its new position.\n"
         "\n" SLOT_LIST_CHANGE_TEXT,
         {"--dry-run", "--json"}, 3, RunMove, false, true},
        {"transfer", "[--dry-run] [--json] FILE FROM.sav SLOT...",
         "Copies the named slots of the save file FROM.sav to the end of FILE's\n"
         "list, in FROM.sav's order, as the editor's Transfer does (characterKind\n"
         "made 0 where the editor would show it so). FROM.sav is only read. The\n"
         "list stops at 999 slots; the slots left over are reported. Prints one\n"
         "line per slot: its name in FROM.sav, tab, the name it is saved under.\n"
         "\n" SLOT_LIST_CHANGE_TEXT
         "\n"
         "Exit status: 0 every slot was transferred, 2 some were left out.\n",
         {"--dry-run", "--json"}, 3, RunTransfer, true, true},
    };
    return commands;
}

void PrintUsage(std::ostream& out)
{
    // Dispatch sends this to standard error when there are no arguments, and to standard output
    // for --help.
    out << "Usage: " << kProgram << " COMMAND [OPTIONS] ARGUMENTS\n"
        << "\n"
        << "Works on the game's costume save files without a window.\n"
        << "\n"
        << "Commands:\n";
    for (const Command& command : Commands())
        out << "  " << command.name << ' ' << command.synopsis << '\n';
    out << "\n"
        << "A save file named \"-\" is read from standard input (not a FILE that\n"
        << "is written back: import, add, remove, move, transfer).\n"
        << "Results go to standard output, errors and refusals to standard error.\n"
        << "'" << kProgram << " COMMAND --help' describes a command;\n"
        << "'" << kProgram << " --version' prints the version.\n"
        << "Exit status: 0 success, 1 failure, 2 done with warnings (check,\n"
        << "export-all --skip-broken, add, transfer), 64 wrong usage.\n";
}

void PrintCommandHelp(const Command& command, std::ostream& out)
{
    // Each description already ends in its own newline.
    out << "Usage: " << kProgram << ' ' << command.name << ' ' << command.synopsis << "\n\n"
        << command.description;
}

int UsageError(std::ostream& err, const std::string& text)
{
    // Every usage error points to --help and returns kExitUsage, which the usage text gives as 64.
    err << kProgram << ": " << text << "\n"
        << "Try '" << kProgram << " --help'.\n";
    return kExitUsage;
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const ToolOptions& options)
{
    // Running with no arguments counts as wrong usage.
    if (args.empty()) {
        PrintUsage(err);
        return kExitUsage;
    }
    // Global options are recognised only as the first argument: "list --version" is refused as an
    // unknown option of list.
    if (args[0] == "--version") {
        out << kProgram << ' ' << kProgramVersion << '\n';
        return kExitOk;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        // "help list" and "--help list" print that command's help; an unknown name falls back to
        // the general usage, still with success.
        if (args.size() > 1)
            for (const Command& command : Commands())
                if (args[1] == command.name) {
                    PrintCommandHelp(command, out);
                    return kExitOk;
                }
        PrintUsage(out);
        return kExitOk;
    }

    const Command* command = nullptr;
    for (const Command& candidate : Commands())
        if (args[0] == candidate.name)
            command = &candidate;
    // Only the exact command name is matched; there are no abbreviations.
    if (!command)
        return UsageError(err, "unknown command " + Shown(args[0]));

    Invocation call;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --help before "--" prints help even when arguments are missing, but an unknown option
        // that comes before it fails first, since arguments are handled in order.
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            PrintCommandHelp(*command, out);
            return kExitOk;
        }
        // Everything after "--" is positional: "remove FILE -- --json" removes a slot named
        // --json.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') { // "-" alone is a path
            // The name is the text before any "=": "--code=ABC" gives name --code and value ABC;
            // without "=", find returns npos and the whole argument is the name.
            const std::string name = arg.substr(0, arg.find('='));
            if (std::find(command->valueOptions.begin(), command->valueOptions.end(), name) !=
                command->valueOptions.end()) {
                // "--code=" sets an empty value instead of taking the next argument. The separate
                // form takes the next argument even if it starts with "-", so "--code -" reads the
                // code from standard input.
                if (name.size() < arg.size())
                    call.values[name] = arg.substr(name.size() + 1);
                else if (i + 1 < args.size())
                    call.values[name] = args[++i];
                else
                    return UsageError(err, std::string(command->name) + ": " + name + " needs a value");
                continue;
            }
            bool known = false;
            // Flags must match whole: "--json=1" is no flag of list and is refused as unknown.
            for (const std::string& flag : command->flags)
                known = known || flag == arg;
            if (!known)
                return UsageError(err, std::string(command->name) + ": unknown option " + Shown(arg));
            // A flag given twice is stored once.
            call.flags.insert(arg);
        } else {
            call.positional.push_back(arg);
        }
    }
    // For moreArguments commands only the lower bound applies, and for the others the count must
    // be exact: move needs 3, so "move FILE SLOT" and "move FILE SLOT 2 3" both fail.
    if (call.positional.size() < command->arguments ||
        (!command->moreArguments && call.positional.size() != command->arguments))
        return UsageError(err, std::string(command->name) + ": expected " + command->synopsis);
    // These write FILE back: standard input cannot be written to.
    if (command->writesFile && call.positional[0] == kStandardStreamPath)
        return UsageError(err, std::string(command->name) + ": FILE must name the save file, not standard input");

    // The context holds references to the local call and to options, so it is valid only while run
    // executes.
    return command->run(CommandContext{call, out, err, options});
}

} // namespace

int RunCostumeTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const ToolOptions& options)
{
    // Any exception a command throws ends here as one line, cut for display, on standard error.
    // This includes nlohmann::json errors and std::out_of_range from at().
    try {
        return Dispatch(args, out, err, options);
    } catch (const std::exception& error) {
        err << kProgram << ": " << CutForDisplay(error.what()) << '\n';
    } catch (...) {
        // An exception not derived from std::exception has no text to show, so a fixed message is
        // printed.
        err << kProgram << ": unexpected failure\n";
    }
    // Reached only after an exception.
    return kExitFailed;
}
