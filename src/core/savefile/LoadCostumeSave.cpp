#include "core/savefile/LoadCostumeSave.h"

#include <chrono>
#include <exception>
#include <utility>

#include "core/files/FileBytes.h"
#include "core/files/Prefault.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SaveFileLimit.h"
#include "core/savefile/SlotNaming.h"

std::string LoadProblem::OneLine() const
{
    if (step == Step::Read || refusal.empty())
        return error;
    if (error.empty())
        return refusal;
    return CutForDisplay(refusal + ": " + error);
}

namespace {

std::string ReasonOf(const std::exception_ptr& fault)
{
    try {
        std::rethrow_exception(fault);
    } catch (const std::exception& error) {
        return CutForDisplay(error.what());
    } catch (...) {
        return "an unknown error";
    }
}

} // namespace

std::optional<LoadedCostumeSave> LoadCostumeSaveText(std::string&& text, LoadProblem& problem)
{
    problem = LoadProblem();
    problem.step = LoadProblem::Step::Parse;
    try {
        PrepareHeapForManyObjects();
        LoadedCostumeSave save;
        nlohmann::json outer;
        try {
            outer = ParseJsonText(std::move(text));
        } catch (...) {
            // Refused below as not being the outer document; the parser's
            // reason goes first.
            problem.error = ReasonOf(std::current_exception());
            outer = nullptr;
        }
        if (const auto refusal = FindRefusal(outer)) {
            if (problem.error.empty())
                problem.step = LoadProblem::Step::Refuse;
            problem.refusal = CutForDisplay(*refusal);
            return std::nullopt;
        }
        problem.step = LoadProblem::Step::Decode;
        save.data = DecodeCostumeSaveData(std::move(outer));
        save.slotNames = SlotNames(save.data.dictionary);
        return save;
    } catch (...) {
        problem.error = ReasonOf(std::current_exception());
    }
    return std::nullopt;
}

std::optional<LoadedCostumeSave> LoadCostumeSaveTimed(const std::filesystem::path& path, LoadProblem& problem,
                                                      LoadTimes& times)
{
    problem = LoadProblem();
    times = LoadTimes();
    try {
        std::string text, why;
        FileStamp stamp;
        const auto start = std::chrono::steady_clock::now();
        const bool read = ReadFileBytes(path, text, &why, SaveFileLimit(), &stamp);
        times.readMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!read) {
            // A file that cannot be read is refused like one that is not
            // JSON, with the reader's reason first.
            problem.step = LoadProblem::Step::Read;
            problem.error = CutForDisplay(why);
            problem.refusal = CutForDisplay(FindRefusal(nlohmann::json()).value_or(kIncorrectDataFormat));
            return std::nullopt;
        }
        auto save = LoadCostumeSaveText(std::move(text), problem);
        if (save)
            save->stamp = stamp;
        return save;
    } catch (...) {
        problem.error = ReasonOf(std::current_exception());
    }
    return std::nullopt;
}

std::optional<LoadedCostumeSave> LoadCostumeSave(const std::filesystem::path& path, LoadProblem& problem)
{
    LoadTimes times;
    return LoadCostumeSaveTimed(path, problem, times);
}

std::optional<LoadedCostumeSave> LoadCostumeSave(const std::filesystem::path& path, std::string& why)
{
    LoadProblem problem;
    auto save = LoadCostumeSave(path, problem);
    why = save ? std::string() : problem.OneLine();
    return save;
}
