/*
 * Checks that PictureFileStem turns a slot name into a file stem that every common file system
 * accepts, and that PictureFileNamer gives each slot of one export its own picture name. The table
 * covers the cases one at a time: path separators, reserved punctuation, control bytes, invalid
 * UTF-8, leading dots, trailing dots and spaces, empty names and reserved device names. A long
 * name must be cut on a character boundary.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editing/PictureFileNames.h"

TEST(PictureFileNames, StemsWorkOnEveryFileSystem)
{
    // A device name gets a leading underscore when it is the whole stem, whatever its case, and
    // also when it has an extension or trailing spaces. CONSOLE and COM10 are not device names and
    // stay as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"Player000", "Player000"},
        {"Red Hat", "Red Hat"},
        {"a/b\\c", "a_b_c"},
        {"<>:\"|?*", "_______"},
        {std::string("tab\tnul\0bell\x07" "del\x7F", 17), "tab_nul_bell_del_"},
        {"c1\xC2\x85" "x", "c1_x"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x9C\xBF", "\xC3\xA9t\xC3\xA9 \xE2\x9C\xBF"},
        {"..", "slot"},
        {".hidden", "hidden"},
        {" padded. . ", "padded"},
        {"", "slot"},
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"Com7", "_Com7"},
        {"LPT\xC2\xB9", "_LPT\xC2\xB9"},
        {"aux ", "_aux"},
        {"CONSOLE", "CONSOLE"},
        {"COM10", "COM10"},
        {"broken\xC3", "broken_"},
    };
    for (const auto& [name, stem] : cases)
        EXPECT_EQ(PictureFileStem(name), stem) << name;
}

TEST(PictureFileNames, LongNamesAreCutOnACharacter)
{
    // 2-byte characters: a cut in the middle of one must step back.
    std::string name;
    for (int i = 0; i < 10000; ++i)
        name += "\xC3\xA9";
    const std::string stem = PictureFileStem("x" + name);
    EXPECT_LE(stem.size(), kMaxPictureStem);
    EXPECT_GE(stem.size(), kMaxPictureStem - 1);
    // The input is one x followed by two-byte pairs, so any cut on a character boundary leaves an
    // odd length. An even length would mean the cut split a pair.
    EXPECT_EQ(stem.size() % 2, 1u);

    // A cut that ends on a dot or a space loses it.
    const std::string dotted = std::string(kMaxPictureStem - 1, 'a') + ". tail";
    EXPECT_EQ(PictureFileStem(dotted), std::string(kMaxPictureStem - 1, 'a'));
}

TEST(PictureFileNames, EveryNameOfOneExportIsItsOwn)
{
    PictureFileNamer namer;
    const std::vector<std::string> slots = {"a", "A", "a/", "a\\", "a-2", "", "..", "CON"};
    const std::vector<std::string> expected = {"a.png",   "A-2.png",  "a_.png",    "a_-2.png",
                                               "a-2-2.png", "slot.png", "slot-2.png", "_CON.png"};
    std::vector<std::string> names;
    for (const auto& slot : slots)
        names.push_back(namer.Next(slot));
    EXPECT_EQ(names, expected);
}
