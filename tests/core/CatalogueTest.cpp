// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Catalogue.h"
#include "core/UnitDefinition.h"
#include "support/NamedCases.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace velmora::core {
namespace {
namespace fs = std::filesystem;
using test::UnitFields;
using test::UnitFolder;

// One unit file of a case: its name and the whole texts of its keys (nullopt: no such line).
struct UnitFile {
    // Used both as the file's name and, with ";" added, as its UnitName value, so {"a.fbi", ...}
    // gives UnitName "a.fbi;".
    const char* fileName;
    std::optional<std::string> side;
    // Defaults to nullopt so that side-only cases can give two fields; the TEDClass line is then
    // left out.
    std::optional<std::string> category = std::nullopt;
};

// Writes one unit file per entry through UnitFolder::addUnit. Side and TEDClass values go in
// exactly as given, with no semicolon added, so a case's text such as "ARM" or ";" reaches the
// reader unchanged.
void writeFiles(const UnitFolder& folder, const std::vector<UnitFile>& files) {
    for (const UnitFile& file : files) {
        UnitFields fields{{"UnitName", std::string(file.fileName) + ";"}};
        if (file.side) fields.emplace_back("Side", *file.side);
        if (file.category) fields.emplace_back("TEDClass", *file.category);
        folder.addUnit(file.fileName, fields);
    }
}

// One scanSides case: the unit files to write and the side list expected back.
struct SideCase {
    const char* name;
    std::vector<UnitFile> files;
    std::vector<std::string> sides;
    // Prints only the case name, so gtest reports a failing parameter by its name.
    friend void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }
};

class SideScan : public testing::TestWithParam<SideCase> {};

TEST_P(SideScan, ListsEachSideOnceInTheOrderFirstMet) {
    UnitFolder folder;
    writeFiles(folder, GetParam().files);
    EXPECT_EQ(scanSides(folder.listing()), GetParam().sides);
}

// The cases expect a side to be skipped when, ignoring case, its text occurs inside one already
// listed. CORE then COR keeps only CORE, COR then CORE keeps both, GOK blocks ok, and an empty
// side is listed only when nothing came before it. Files are taken in listing order, which puts
// a.FBI before B.fbi whatever the writing order. Only names ending in .fbi, in any case, count,
// and a value lacking its semicolon still loses one final letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, SideScan,
    testing::Values(
        SideCase{"CoreBlocksALaterCor", {{"a.fbi", "CORE;"}, {"b.fbi", "COR;"}}, {"CORE"}},
        SideCase{"CorThenCoreBothListed", {{"a.fbi", "COR;"}, {"b.fbi", "CORE;"}}, {"COR", "CORE"}},
        SideCase{"ATailOfAListedSideIsBlocked", {{"a.fbi", "GOK;"}, {"b.fbi", "ok;"}}, {"GOK"}},
        SideCase{"FirstSpellingKept", {{"a.fbi", "Arm;"}, {"b.fbi", "ARM;"}, {"c.fbi", "arm;"}}, {"Arm"}},
        SideCase{"ListingOrderNotWritingOrder", {{"B.fbi", "CORE;"}, {"a.FBI", "COR;"}}, {"COR", "CORE"}},
        SideCase{"ExclusionWordsAnywhereAnyCase",
                 {{"a.fbi", "Monsters;"}, {"b.fbi", "NPC2;"}, {"c.fbi", "Missionary;"}, {"d.fbi", "ANIMALS;"},
                  {"e.fbi", "ARM;"}},
                 {"ARM"}},
        SideCase{"MissingOrEmptySideAddsNothing", {{"a.fbi", std::nullopt}, {"b.fbi", ""}, {"c.fbi", "ARM;"}},
                 {"ARM"}},
        SideCase{"SemicolonAloneListsAnEmptySideWhenFirst", {{"a.fbi", ";"}, {"b.fbi", "ARM;"}}, {"", "ARM"}},
        SideCase{"SemicolonAloneBlockedByAnyListedSide", {{"a.fbi", "ARM;"}, {"b.fbi", ";"}}, {"ARM"}},
        SideCase{"ValueWithoutSemicolonLosesItsLastLetter", {{"a.fbi", "ARM"}}, {"AR"}},
        SideCase{"OnlyFbiNamesCount",
                 {{"a.txt", "TXT;"}, {"b.fbi.bak", "BAK;"}, {"c.FBI", "ARM;"}, {"d.Fbi", "CORE;"}},
                 {"ARM", "CORE"}},
        SideCase{"EmptyFolder", {}, {}}),
    test::CaseName());

// A file of binary bytes and a folder whose name ends in .fbi must both be passed over, adding no
// side and not stopping the scan.
TEST(SideScan, UnreadableEntriesAddNothing) {
    UnitFolder folder;
    folder.addUnit("ARM1", "ARM", "TANK");
    // The length 7 is given because the text begins with a NUL byte, where a construction from a C
    // string would stop.
    folder.write("units/garbage.fbi", std::string("\0\xFF[\r\n=\x01", 7));
    fs::create_directories(folder.unitsPath() / "folder.fbi");
    EXPECT_EQ(scanSides(folder.listing()), (std::vector<std::string>{"ARM"}));
}

// One categoriesOf case: the unit files, the side asked for, and the categories expected for it.
struct CategoryCase {
    const char* name;
    std::vector<UnitFile> files;
    const char* side;
    std::vector<std::string> categories;
    friend void PrintTo(const CategoryCase& c, std::ostream* os) { *os << c.name; }
};

class CategoryList : public testing::TestWithParam<CategoryCase> {};

TEST_P(CategoryList, ListsTheSidesCategoriesOnceEach) {
    UnitFolder folder;
    writeFiles(folder, GetParam().files);
    EXPECT_EQ(categoriesOf(folder.listing(), GetParam().side), GetParam().categories);
}

// The cases expect the side to match the unit's whole Side text, semicolon stripped and case
// ignored: ARMY, M and an unterminated ARM all miss ARM, and a missing Side matches nothing. An
// empty chosen side picks the units whose Side is the semicolon alone, and the first spelling met
// of each category is the one listed.
INSTANTIATE_TEST_SUITE_P(
    Cases, CategoryList,
    testing::Values(
        CategoryCase{"InTheOrderFirstMet",
                     {{"a.fbi", "ARM;", "TANK;"}, {"b.fbi", "ARM;", "AIR;"}, {"c.fbi", "ARM;", "TANK;"}},
                     "ARM",
                     {"TANK", "AIR"}},
        CategoryCase{"FirstSpellingKept", {{"a.fbi", "ARM;", "KBOT;"}, {"b.fbi", "ARM;", "kbot;"}}, "ARM", {"KBOT"}},
        CategoryCase{"SideComparedWithoutRegardToCase", {{"a.fbi", "arm;", "SHIP;"}}, "ARM", {"SHIP"}},
        CategoryCase{"SideMustEqualTheWholeText",
                     {{"a.fbi", "ARMY;", "A;"}, {"b.fbi", "M;", "B;"}, {"c.fbi", "ARM", "C;"}, {"d.fbi", std::nullopt, "D;"}},
                     "ARM",
                     {}},
        CategoryCase{"OtherSidesLeftOut", {{"a.fbi", "CORE;", "TANK;"}, {"b.fbi", "ARM;", "AIR;"}}, "ARM", {"AIR"}},
        CategoryCase{"SemicolonAloneIsTheEmptyCategory", {{"a.fbi", "ARM;", ";"}, {"b.fbi", "ARM;", "AIR;"}}, "ARM",
                     {"", "AIR"}},
        CategoryCase{"MissingCategoryAddsNothing", {{"a.fbi", "ARM;", std::nullopt}, {"b.fbi", "ARM;", ""}}, "ARM", {}},
        CategoryCase{"NoSideChosenListsUnitsOfTheSemicolonAlone",
                     {{"a.fbi", ";", "ODD;"}, {"b.fbi", std::nullopt, "NOSIDE;"}, {"c.fbi", "ARM;", "AIR;"}},
                     "",
                     {"ODD"}},
        CategoryCase{"OnlyFbiNamesCount", {{"a.txt", "ARM;", "TXT;"}, {"b.FBI", "ARM;", "AIR;"}}, "ARM", {"AIR"}}),
    test::CaseName());

// Of the five units only abc.FBI, dog.fbi and ZED.fbi are ARM tanks (cat is AIR, Bee is CORE), and
// the selection comes back in file-name order ignoring case: abc, then dog, then ZED.
TEST(SelectUnits, SelectsInFileNameOrderWithTitlesAndPictures) {
    UnitFolder folder;
    folder.addUnit("ZED.fbi", test::unitFields("ALPHA", "ARM", "TANK", "Zed Tank"));
    folder.addUnit("abc.FBI", test::unitFields("ABC", "ARM", "TANK", "Abc Tank"));
    folder.addUnit("Bee.fbi", test::unitFields("BEE", "CORE", "TANK"));
    folder.addUnit("cat.fbi", test::unitFields("CAT", "ARM", "AIR"));
    folder.addUnit("dog.fbi", {{"UnitName", "DOG;"}, {"Side", "ARM;"}, {"TEDClass", "TANK;"}});
    // Only ABC has a picture on disk, named in capitals, so the lookup must find it whatever the
    // case of its name.
    folder.write("unitpics/ABC.PCX", "picture");
    const auto listing = folder.listing();

    const auto selection = selectUnits(folder.app(), listing, "ARM", "TANK");
    ASSERT_EQ(selection.size(), 3u);
    EXPECT_EQ(selection[0].fileName, "abc.FBI");
    EXPECT_EQ(selection[0].title, "Abc Tank");
    EXPECT_EQ(selection[0].pictureName, "ABC.PCX");  // found whatever its case
    EXPECT_EQ(picturePath(folder.app(), selection[0]), folder.root() / "unitpics" / "ABC.PCX");
    EXPECT_EQ(selection[0].unitKey, "ABC;");
    EXPECT_EQ(selection[0].description, "ABC description;");
    EXPECT_EQ(selection[1].fileName, "dog.fbi");
    EXPECT_EQ(selection[1].title, "");  // no name: no caption
    EXPECT_EQ(selection[1].description, "");
    // With no picture found, the path is still built from the unit file's stem with a lower-case
    // .pcx.
    EXPECT_EQ(picturePath(folder.app(), selection[1]), folder.root() / "unitpics" / "dog.pcx");
    EXPECT_EQ(selection[2].fileName, "ZED.fbi");
    EXPECT_EQ(selection[2].unitKey, "ALPHA;");  // the picture follows the file, the key the unit
    EXPECT_EQ(picturePath(folder.app(), selection[2]), folder.root() / "unitpics" / "ZED.pcx");

    // An empty category keeps every ARM unit, so cat.fbi joins and takes second place, between
    // abc.FBI and dog.fbi.
    const auto everyArmUnit = selectUnits(folder.app(), listing, "ARM", "");
    ASSERT_EQ(everyArmUnit.size(), 4u);
    EXPECT_EQ(everyArmUnit[1].fileName, "cat.fbi");
    // A side that no file names gives an empty selection.
    EXPECT_TRUE(selectUnits(folder.app(), listing, "GOK", "TANK").empty());
}

// One selectUnits case for a single unit file: its Side and TEDClass texts, the side and category
// chosen, and whether that one unit is selected.
struct SelectCase {
    const char* name;
    std::optional<std::string> side;      // in the unit file
    std::optional<std::string> category;
    const char* chosenSide;
    const char* chosenCategory;
    bool selected;
    friend void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }
};

class Selection : public testing::TestWithParam<SelectCase> {};

// The side and category texts, semicolon included, must occur inside the chosen names followed
// by ";": equality for ordinary values, and a few texts that merely occur there.
TEST_P(Selection, TestsTheWholeTextsByContainment) {
    UnitFolder folder;
    // A single file named unit.fbi, so the selection holds one unit or none.
    writeFiles(folder, {{"unit.fbi", GetParam().side, GetParam().category}});
    const auto selection = selectUnits(folder.app(), folder.listing(), GetParam().chosenSide, GetParam().chosenCategory);
    EXPECT_EQ(selection.size(), GetParam().selected ? 1u : 0u);
}

// Traced through the containment rule, "M;" lies in "ARM;" and "BOT;" in "KBOT;", so both pass,
// while "ARMY;" does not. A missing Side or TEDClass passes under any choice, and an empty chosen
// category skips the category test. An empty chosen side leaves only ";" to contain anything, so
// "ARM;" fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, Selection,
    testing::Values(SelectCase{"SameSideAndCategory", "ARM;", "TANK;", "ARM", "TANK", true},
                    SelectCase{"CapitalsIgnored", "arm;", "tank;", "ARM", "TANK", true},
                    SelectCase{"SideThatBeginsWithTheChosenOne", "ARMY;", "TANK;", "ARM", "TANK", false},
                    SelectCase{"OtherSide", "CORE;", "TANK;", "ARM", "TANK", false},
                    SelectCase{"OtherCategory", "ARM;", "SHIP;", "ARM", "TANK", false},
                    SelectCase{"TailOfTheChosenSide", "M;", "TANK;", "ARM", "TANK", true},
                    SelectCase{"TailOfTheChosenCategory", "ARM;", "BOT;", "ARM", "KBOT", true},
                    SelectCase{"SemicolonAloneSide", ";", "TANK;", "ARM", "TANK", true},
                    SelectCase{"MissingSideUnderEverySide", std::nullopt, "TANK;", "ARM", "TANK", true},
                    SelectCase{"MissingSideAndCategoryUnderEveryCategory", std::nullopt, std::nullopt, "CORE", "AIR",
                               true},
                    SelectCase{"EmptyCategorySelectsEveryUnitOfTheSide", "ARM;", "SHIP;", "ARM", "", true},
                    SelectCase{"EmptyCategoryStillTestsTheSide", "CORE;", "SHIP;", "ARM", "", false},
                    SelectCase{"SideWithoutSemicolon", "ARM", "TANK;", "ARM", "TANK", true},
                    SelectCase{"NoSideChosen", "ARM;", "TANK;", "", "TANK", false}),
    test::CaseName());

// Only names ending in .fbi are read: the .bak and .txt copies hold the same ARM tank yet are not
// selected.
TEST(SelectUnits, SkipsFilesThatAreNoUnitDefinitions) {
    UnitFolder folder;
    writeFiles(folder, {{"a.fbi.bak", "ARM;", "TANK;"}, {"b.txt", "ARM;", "TANK;"}, {"c.fbi", "ARM;", "TANK;"}});
    const auto selection = selectUnits(folder.app(), folder.listing(), "ARM", "TANK");
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection[0].fileName, "c.fbi");
}

// A unit file too large to be one reads as having no keys; a missing side would let it into
// every side's selection.
TEST(SelectUnits, SkipsUnitFilesTooLargeToBeOnes) {
    UnitFolder folder;
    writeFiles(folder, {{"c.fbi", "ARM;", "TANK;"}});
    // One byte past kLargestUnitFile, all spaces, so only c.fbi may come back.
    folder.write("units/huge.fbi", std::string(kLargestUnitFile + 1, ' '));
    const auto selection = selectUnits(folder.app(), folder.listing(), "ARM", "");
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection[0].fileName, "c.fbi");
}

// The real unit files, read where they lie (nothing here writes).
TEST(CatalogueRealUnits, ListsSidesCategoriesAndUnits) {
    VELMORA_REQUIRE_REALDATA();
    const FileList units(test::realDataFolder() / "units");
    // The expected list keeps the lower-case icu as found, and categoriesOf is asked with "core"
    // to show the side matches CORE regardless of case.
    EXPECT_EQ(scanSides(units), (std::vector<std::string>{"ARM", "CORE", "icu"}));
    EXPECT_EQ(categoriesOf(units, "core"), (std::vector<std::string>{"SHIP", "TANK"}));
    // The selection is read against the real folder, so the titles and keys below come from the
    // real unit files.
    const auto selection = selectUnits(AppFolder(test::realDataFolder()), units, "ARM", "");
    ASSERT_EQ(selection.size(), 3u);
    EXPECT_EQ(selection[0].title, "Construction Sub");
    EXPECT_EQ(selection[2].fileName, "ARMTARG.fbi");
    EXPECT_EQ(selection[2].unitKey, "armtarg;");
    EXPECT_EQ(selection[2].title, "ARM Research Facility");
}

}  // namespace
}  // namespace velmora::core
