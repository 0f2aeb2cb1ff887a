#pragma once

// Loading a save file without anyone to ask: read, parse, the refusal checks
// and the decoding the editor applies when it opens a file, with the reason
// returned instead of shown. Every program that loads a save (the window,
// costume-tool, the benchmarks, the fuzz targets) goes through here.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/files/FileBytes.h"
#include "core/files/FileStamp.h"
#include "core/savefile/CostumeSaveData.h"

struct LoadedCostumeSave
{
    CostumeSaveData data;
    // The slot names in the dictionary's order.
    std::vector<std::string> slotNames;
    // The file as it was read.
    FileStamp stamp;
};

// Why a load failed, in the two parts the window shows one after the other.
// Each is readable and cut to kMessageLength; either may be empty.
struct LoadProblem
{
    // The step that failed.
    enum class Step
    {
        Read,
        Parse,
        Refuse,
        Decode,
        // There was not enough memory to load it: nothing is said about the
        // file itself, which may well be valid.
        Memory
    };
    Step step = Step::Read;
    // What went wrong reading, parsing or decoding: the reader's, parser's or
    // decoder's own words (for Memory, that memory ran out, with the file's
    // size).
    std::string error;
    // Why the outer document is not costume data ("Incorrect Data Format",
    // "Not Costume Data"); empty when the outer document was accepted.
    std::string refusal;

    // One line for a caller with a single place to say it: the reader's
    // reason alone, or the refusal followed by the parser's words.
    std::string OneLine() const;
};

// The file at `path` decoded whole, or nothing with `problem` filled.
std::optional<LoadedCostumeSave> LoadCostumeSave(const std::filesystem::path& path, LoadProblem& problem);
// The same, giving up reading once `deadline` has come (then
// deadline.passed is set, and the problem is a Read one).
std::optional<LoadedCostumeSave> LoadCostumeSave(const std::filesystem::path& path, LoadProblem& problem,
                                                 ReadDeadline& deadline);
// The same with the reason in one line (LoadProblem::OneLine).
std::optional<LoadedCostumeSave> LoadCostumeSave(const std::filesystem::path& path, std::string& why);

// The same load, saying how long reading the file took (for the benchmarks).
struct LoadTimes
{
    double readMs = 0;
};
std::optional<LoadedCostumeSave> LoadCostumeSaveTimed(const std::filesystem::path& path, LoadProblem& problem,
                                                      LoadTimes& times);

// The same steps for a file's text already in memory; `stamp` is left empty.
std::optional<LoadedCostumeSave> LoadCostumeSaveText(std::string&& text, LoadProblem& problem);
