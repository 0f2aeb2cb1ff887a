/*
 * Runs the code command: loads the save file, resolves each named slot, and prints one costume
 * code for those slots in the order they were named.
 */
#include "cli/CodeCommands.h"

#include <ostream>
#include <string>
#include <vector>

#include "core/code/CostumeCode.h"

int RunCode(const CommandContext& context)
{
    LoadedFile file;
    if (!LoadOrReport(context, context.call.positional.at(0), file))
        return kExitFailed;
    std::vector<std::string> keys;
    bool found = true;
    for (std::size_t i = 1; i < context.call.positional.size(); ++i) {
        const auto key = FindSlotOrReport(context, file.data.dictionary, context.call.positional[i]);
        if (key)
            keys.push_back(*key);
        // Lookup goes on after a miss, so every bad name is reported before the command fails.
        found = found && key;
    }
    if (!found)
        return kExitFailed;
    context.out << MakeCostumeCode(file.data, keys, !context.call.Has("--no-picture")) << '\n';
    return kExitOk;
}
