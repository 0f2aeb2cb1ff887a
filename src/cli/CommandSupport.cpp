/*
 * Loads save files for the command-line tool by the editor's rules and reports failures in the
 * tool's own words. LoadSaveFile first catches what cannot be read at all: a path that is not a
 * regular file, or standard input that is missing, unreadable or too large. It then hands the
 * bytes or the path to the costume-save loader and turns its LoadProblem into a status and ordered
 * messages. LoadOrReport puts the file's name before those messages, except unreadable ones, which
 * already name it; FindSlotOrReport maps a name a person typed to a dictionary key.
 */
#include "cli/CommandSupport.h"

#include <istream>
#include <ostream>
#include <vector>
#include <stdexcept>
#include <system_error>

#include "core/files/FileBytes.h"
#include "core/savefile/LoadCostumeSave.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SaveFileLimit.h"
#include "core/savefile/SlotNaming.h"

using nlohmann::json;
namespace fs = std::filesystem;

void CommandContext::Error(const std::string& text) const
{
    err << kProgram << ": " << text << '\n';
}

std::string Shown(const std::string& text)
{
    return SlotLabel(text);
}

bool CheckRegularFile(const fs::path& path, std::string& why)
{
    std::error_code error;
    // The non-throwing overload puts a missing path or denied access into `why` instead of
    // throwing.
    const fs::file_status status = fs::status(path, error);
    if (error) {
        why = error.message();
        return false;
    }
    if (!fs::is_regular_file(status)) {
        why = fs::is_directory(status) ? "it is a folder" : "it is not a regular file";
        return false;
    }
    return true;
}

bool ReadStreamBytes(std::istream& input, std::string& bytes, std::uint64_t maxBytes, std::string& why)
{
    bytes.clear();
    // The size is checked before each append, so the collected text never grows past maxBytes; a
    // stream exactly maxBytes long is accepted.
    std::vector<char> block(1 << 16);
    // The loop ends after the short final read, which sets eofbit and failbit; only badbit counts
    // as a failure below.
    while (input) {
        input.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(input.gcount());
        if (bytes.size() + got > maxBytes) {
            why = "it is larger than the limit of " + ReadableSize(maxBytes);
            bytes.clear();
            return false;
        }
        bytes.append(block.data(), got);
    }
    if (input.bad()) {
        why = "reading failed";
        bytes.clear();
        return false;
    }
    return true;
}

namespace {
// The reader's words name the path first ("Cannot open PATH: reason"); the
// tool's message names it itself.
std::string ReasonWithoutPath(const std::string& error, const std::string& path)
{
    for (const char* start : {"Cannot open ", "Cannot read "}) {
        const std::string named = start + path + ": ";
        // rfind at position 0 tests for a prefix; a message without either prefix is kept whole.
        if (error.rfind(named, 0) == 0)
            return error.substr(named.size());
    }
    return error.empty() ? "an unknown error" : error;
}
} // namespace

LoadedFile LoadSaveFile(const fs::path& path, std::istream* input)
{
    LoadedFile file;
    std::string why;
    LoadProblem problem;
    std::optional<LoadedCostumeSave> save;
    // Standard input gets no file stamp and is held to the same size limit as a file.
    if (path == kStandardStreamPath) {
        if (!input) {
            file.messages.push_back("standard input cannot be read here");
            return file;
        }
        std::string text;
        if (!ReadStreamBytes(*input, text, SaveFileLimit(), why)) {
            file.messages.push_back("cannot read standard input: " + why);
            return file;
        }
        save = LoadCostumeSaveText(std::move(text), problem);
    } else {
        // Said in the tool's own words before the load's reader says less.
        if (!CheckRegularFile(path, why)) {
            file.messages.push_back("cannot read " + Shown(path.u8string()) + ": " + why);
            return file;
        }
        save = LoadCostumeSave(path, problem);
        // Only a failed read is reported as unreadable here; other failed steps fall through to
        // the memory and refusal checks below.
        if (!save && problem.step == LoadProblem::Step::Read) {
            file.messages.push_back("cannot read " + Shown(path.u8string()) + ": " +
                                    ReasonWithoutPath(problem.error, path.u8string()));
            return file;
        }
    }
    // The status stays Unreadable, so check treats running out of memory as a failure to read, not
    // as a refusal.
    if (!save && problem.step == LoadProblem::Step::Memory) {
        // Says nothing against the file, which may well be valid.
        file.messages.push_back((path == kStandardStreamPath ? std::string("standard input") : Shown(path.u8string())) +
                                ": " + problem.error);
        return file;
    }
    if (!save) {
        // In the order the editor shows them: the parser's or decoder's
        // words first, then the refusal.
        file.status = LoadStatus::Refused;
        if (!problem.error.empty())
            file.messages.push_back(problem.error);
        if (!problem.refusal.empty())
            file.messages.push_back(problem.refusal);
        // A refused file always has at least one message, because CheckFile takes the last one as
        // the verdict.
        if (file.messages.empty())
            file.messages.push_back("an unknown error");
        return file;
    }
    file.data = std::move(save->data);
    file.stamp = save->stamp;
    file.status = LoadStatus::Loaded;
    return file;
}

bool LoadOrReport(const CommandContext& context, const std::string& path, LoadedFile& file)
{
    file = LoadSaveFile(fs::u8path(path), context.options.input);
    if (file.status == LoadStatus::Loaded)
        return true;
    // Unreadable messages already name the file or standard input; the others get that name put in
    // front.
    for (const std::string& message : file.messages)
        context.Error(file.status == LoadStatus::Unreadable
                          ? message
                          : (path == kStandardStreamPath ? std::string("standard input") : Shown(path)) + ": " + message);
    return false;
}

std::optional<std::string> FindSlotOrReport(const CommandContext& context, const json& dictionary,
                                            const std::string& wanted)
{
    // An exact key wins even when another slot's label reads the same text.
    if (dictionary.is_object() && dictionary.contains(wanted))
        return wanted;
    std::vector<std::string> matches;
    for (const std::string& name : SlotNames(dictionary))
        if (SlotLabel(name) == wanted)
            matches.push_back(name);
    // If two slots are both listed as the same label, neither is chosen, and the person is told to
    // give the exact name.
    if (matches.size() == 1)
        return matches.front();
    if (matches.empty())
        context.Error("no slot named " + Shown(wanted));
    else
        context.Error(std::to_string(matches.size()) + " slots are listed as " + Shown(wanted) +
                      "; name one by its exact name");
    return std::nullopt;
}
