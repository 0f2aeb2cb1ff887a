/*
 * Runs a save file through reading, parsing, the refusal checks and decoding, and fills a
 * LoadProblem with the failed step and its words instead of throwing. LoadFile reads the bytes and
 * hands them to LoadCostumeSaveText. The public overloads differ only in whether they pass a
 * deadline, keep the read time or flatten the problem into one line. Running out of memory at any
 * step becomes a Memory problem, never a broken file.
 */
#include "core/savefile/LoadCostumeSave.h"

#include <chrono>
#include <exception>
#include <new>
#include <utility>

#include "core/files/FileBytes.h"
#include "core/files/HeapRoom.h"
#include "core/savefile/SaveFile.h"
#include "core/savefile/SaveFileLimit.h"
#include "core/savefile/SlotNaming.h"

std::string LoadProblem::OneLine() const
{
    // A Read problem also carries the not-JSON refusal, but only the reader's reason is shown; a
    // Memory or Decode error has no refusal and is shown alone too.
    if (step == Step::Read || refusal.empty())
        return error;
    if (error.empty())
        return refusal;
    return CutForDisplay(refusal + ": " + error);
}

namespace {

// A load that ran out of memory says so, never that the file is broken.
void OutOfMemory(LoadProblem& problem, std::uint64_t size)
{
    problem.step = LoadProblem::Step::Memory;
    problem.error = "There is not enough memory to open the file (" + ReadableSize(size) + ").";
    problem.refusal.clear();
}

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
    // Measured before the text is moved into the parser, so the out-of-memory message can still
    // give the file's size.
    const std::uint64_t size = text.size();
    try {
        PrepareHeapForManyObjects();
        LoadedCostumeSave save;
        nlohmann::json outer;
        try {
            outer = ParseJsonText(std::move(text));
        } catch (const std::bad_alloc&) {
            // Running out of memory is not a parse fault: it goes to the outer handler and becomes
            // a Memory problem.
            throw;
        } catch (...) {
            // Refused below as not being the outer document; the parser's
            // reason goes first.
            problem.error = ReasonOf(std::current_exception());
            outer = nullptr;
        }
        if (const auto refusal = FindRefusal(outer)) {
            // The step becomes Refuse only when the text parsed; a parse failure keeps Parse, with
            // both the parser's reason and the refusal filled.
            if (problem.error.empty())
                problem.step = LoadProblem::Step::Refuse;
            problem.refusal = CutForDisplay(*refusal);
            return std::nullopt;
        }
        problem.step = LoadProblem::Step::Decode;
        // Any throw from here on is caught below with the step still Decode and no refusal.
        save.data = DecodeCostumeSaveData(std::move(outer));
        save.slotNames = SlotNames(save.data.dictionary);
        return save;
    } catch (const std::bad_alloc&) {
        OutOfMemory(problem, size);
    } catch (...) {
        problem.error = ReasonOf(std::current_exception());
    }
    return std::nullopt;
}

namespace {

std::optional<LoadedCostumeSave> LoadFile(const std::filesystem::path& path, LoadProblem& problem, LoadTimes& times,
                                          ReadDeadline* deadline)
{
    problem = LoadProblem();
    times = LoadTimes();
    // Declared outside the try so that the out-of-memory handler can report the measured file
    // size.
    FileStamp stamp;
    try {
        std::string text, why;
        const auto start = std::chrono::steady_clock::now();
        const bool read = ReadFileBytes(path, text, &why, SaveFileLimit(), &stamp, deadline);
        times.readMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!read) {
            // A file that cannot be read is refused like one that is not
            // JSON, with the reader's reason first.
            problem.step = LoadProblem::Step::Read;
            problem.error = CutForDisplay(why);
            // A null document is never an object, so this is the not-JSON refusal.
            problem.refusal = CutForDisplay(FindRefusal(nlohmann::json()).value_or(kIncorrectDataFormat));
            return std::nullopt;
        }
        // This resets problem again and fills it itself; the stamp is attached only to a
        // successful load.
        auto save = LoadCostumeSaveText(std::move(text), problem);
        if (save)
            save->stamp = stamp;
        return save;
    } catch (const std::bad_alloc&) {
        // Reading asks for the whole file at once, once it has measured it.
        OutOfMemory(problem, stamp.size);
    } catch (...) {
        problem.error = ReasonOf(std::current_exception());
    }
    return std::nullopt;
}

} // namespace

std::optional<LoadedCostumeSave> LoadCostumeSaveTimed(const std::filesystem::path& path, LoadProblem& problem,
                                                      LoadTimes& times)
{
    return LoadFile(path, problem, times, nullptr);
}

std::optional<LoadedCostumeSave> LoadCostumeSave(const std::filesystem::path& path, LoadProblem& problem)
{
    LoadTimes times;
    return LoadFile(path, problem, times, nullptr);
}

std::optional<LoadedCostumeSave> LoadCostumeSave(const std::filesystem::path& path, LoadProblem& problem,
                                                 ReadDeadline& deadline)
{
    LoadTimes times;
    return LoadFile(path, problem, times, &deadline);
}

std::optional<LoadedCostumeSave> LoadCostumeSave(const std::filesystem::path& path, std::string& why)
{
    LoadProblem problem;
    auto save = LoadCostumeSave(path, problem);
    // why is emptied on success, so a reused string keeps no old reason.
    why = save ? std::string() : problem.OneLine();
    return save;
}
