#pragma once

// What the commands of costume-tool share: the parsed command line, the
// streams, and loading a save file by the editor's rules.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/Commands.h"
#include "core/files/FileStamp.h"
#include "core/savefile/CostumeSaveData.h"

inline constexpr const char* kProgram = "costume-tool";

struct Invocation
{
    std::vector<std::string> positional;
    std::set<std::string> flags;
    // Options that take a value ("--code CODE" or "--code=CODE").
    std::map<std::string, std::string> values;
    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    // The option's value; null when it was not given.
    const std::string* Value(const std::string& option) const
    {
        const auto found = values.find(option);
        return found == values.end() ? nullptr : &found->second;
    }
};

struct CommandContext
{
    const Invocation& call;
    std::ostream& out;
    std::ostream& err;
    const ToolOptions& options;

    // "costume-tool: <text>" on standard error.
    void Error(const std::string& text) const;
};

// A value quoted from outside (a path, a slot name, a parser's message) made
// readable on one line and cut to a sane length.
std::string Shown(const std::string& text);

// Refuses what is not a regular file before opening it: a FIFO would block the
// read forever and a device would never end. `why` says what is there instead.
bool CheckRegularFile(const std::filesystem::path& path, std::string& why);

enum class LoadStatus
{
    Loaded,
    Unreadable, // no regular file there, or it cannot be read
    Refused,    // read, but not accepted as costume data
};

struct LoadedFile
{
    LoadStatus status = LoadStatus::Unreadable;
    CostumeSaveData data;
    // The file as it was read (not present for standard input): a command
    // that writes the file back replaces only this version.
    FileStamp stamp;
    // Why it was not loaded, in the order the editor would show it: the
    // parser's or decoder's text first, then the refusal.
    std::vector<std::string> messages;
};

// Reads and accepts a save file by the editor's rules. A path of "-" reads
// `input` (standard input) instead, within the same size limit.
LoadedFile LoadSaveFile(const std::filesystem::path& path, std::istream* input = nullptr);

// Reads all of `input`, up to `maxBytes`. False with `why` when it is longer
// or cannot be read.
bool ReadStreamBytes(std::istream& input, std::string& bytes, std::uint64_t maxBytes, std::string& why);

// Loads for a command that needs the file; reports failures on standard error.
bool LoadOrReport(const CommandContext& context, const std::string& path, LoadedFile& file);

// The key of the slot a person named on the command line: the exact name, or
// else the one slot whose label (as list shows it) is that text. Reports on
// standard error when there is none, or more than one.
std::optional<std::string> FindSlotOrReport(const CommandContext& context, const nlohmann::json& dictionary,
                                            const std::string& wanted);
