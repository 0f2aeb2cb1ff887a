/*
 * Builds the copy a save writes, renaming each slot by its position in the given list.
 */
#include "core/savefile/SaveCopy.h"

#include <cstdio>

std::string PlayerSlotName(std::size_t position)
{
    char name[32];
    // At least three digits: position 7 gives Player007, and 1000 gives Player1000.
    std::snprintf(name, sizeof name, "Player%03zu", position);
    return name;
}

CostumeSaveData BuildSaveData(const CostumeSaveData& data, const std::vector<std::string>& keys)
{
    CostumeSaveData copy;
    copy.saveFileVersion = data.saveFileVersion;
    copy.otherInnerMembers = data.otherInnerMembers;
    copy.otherOuterMembers = data.otherOuterMembers;
    copy.otherValues = data.otherValues;
    copy.loadedText = data.loadedText; // the records' thumbnails may lie in it
    copy.loadedTextNumber = data.loadedTextNumber;
    // With no keys the loop never runs and the dictionary stays null.
    for (std::size_t i = 0; i < keys.size(); ++i)
        copy.dictionary[PlayerSlotName(i)] = data.dictionary.at(keys[i]);
    return copy;
}
