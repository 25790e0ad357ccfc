// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Text.h"
#include "extract/HpiArchive.h"
#include "make_demo_ta/DemoFolder.h"
#include "make_demo_ta/DemoPictures.h"
#include "pictures/GamePalette.h"
#include "pictures/NearestColour.h"
#include "pictures/PcxDecoder.h"
#include "core/FileList.h"
#include "core/ProfileFile.h"
#include "extract/ExtractionRun.h"
#include "support/NamedCases.h"
#include "support/RecordingPrompts.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace velmora::demo {
namespace {
namespace fs = std::filesystem;
using extract::HpiArchive;
using test::readBytes;
using core::endsWithNoCase;
using test::RecordingPrompts;
using test::TempFolder;

// The value of `key` in a unit file, ";" included, or "" when the key is missing.
std::string field(const std::string& unitFile, std::string_view key) {
    // The key is matched with its leading tab and trailing "=". So asking for "Name" does not hit
    // "\tUnitName=", whose tab is followed by "Unit". Only the first match counts.
    const std::string start = "\t" + std::string(key) + "=";
    const auto at = unitFile.find(start);
    if (at == std::string::npos) return {};
    const auto from = at + start.size();
    // The value runs to the next CR LF. With none, find gives npos, the length wraps to a huge
    // count and substr takes the rest of the text.
    return unitFile.substr(from, unitFile.find("\r\n", from) - from);
}

// Maps a unit's origin to the archive that carries its unit file and picture, so each test reads a
// unit where it was written.
std::string archiveOf(const DemoUnit& unit) {
    switch (unit.origin) {
        case Origin::Main:
            return std::string(kMainArchive);
        case Origin::Expansion:
            return std::string(kExpansionArchive);
        case Origin::ThirdParty:
            return std::string(kThirdPartyArchive);
    }
    // Reached only for an origin value outside the three named ones.
    return {};
}

// The demo folder is written once and its archives opened once; every test reads it back with
// the program's own readers.
class DemoFolder : public testing::Test {
protected:
    // Runs once for each suite using this fixture, DemoArchives included, since it inherits these
    // hooks. The folder is made under a fresh temporary folder, then each of the four archives is
    // opened and kept by name.
    static void SetUpTestSuite() {
        temp_ = std::make_unique<TempFolder>();
        made_ = makeDemoFolder(temp_->path() / "ta");
        // When the folder cannot be made, no archive is opened, and SetUp then fails every test
        // with made_'s error.
        if (!made_) return;
        for (const auto name : {kMainArchive, kExpansionArchive, kThirdPartyArchive, kPatchArchive}) {
            auto archive = HpiArchive::open(folder() / name);
            if (archive) {
                archives_.emplace(std::string(name), std::move(*archive));
            } else {
                // Failures are gathered rather than ending the loop, so one report lists every
                // archive that would not open.
                openErrors_ += archive.error().describe() + "\n";
            }
        }
    }
    static void TearDownTestSuite() {
        // The archives are dropped before the temporary folder holding their files is removed.
        archives_.clear();
        temp_.reset();
    }

    void SetUp() override {
        // Both checks run before each test, so a test body may assume all four archives are in
        // archives_ and that open() finds them.
        ASSERT_TRUE(made_.has_value()) << made_.error().describe();
        ASSERT_EQ(archives_.size(), 4U) << openErrors_;
    }

    static fs::path folder() { return temp_->path() / "ta"; }

    // at() throws for a name that was not opened; SetUp's count check keeps that from happening
    // for the four archive names.
    static const HpiArchive& open(std::string_view name) { return archives_.at(std::string(name)); }

    // The unpacked bytes of `entry`, or "" (with a failure) when it is missing or damaged.
    static std::string read(const HpiArchive& archive, std::string_view entry) {
        // A miss or a failed unpack is recorded as a non-fatal failure and gives "", so the
        // calling test goes on and reports its own mismatches too.
        const auto index = archive.find(entry);
        if (!index) {
            ADD_FAILURE() << archive.name() << " has no " << entry;
            return {};
        }
        auto bytes = archive.read(*index);
        if (!bytes) {
            ADD_FAILURE() << bytes.error().describe();
            return {};
        }
        return std::move(*bytes);
    }

    // Converts the main archive's palette entry to the 768-byte palette.dat form. A failed
    // conversion gives "", which no later comparison matches.
    static std::string paletteDat() {
        auto dat = pictures::paletteDatFromGamePal(read(open(kMainArchive), kPaletteEntry));
        return dat ? *dat : std::string();
    }

    // Shared by all tests of a suite and reset by TearDownTestSuite.
    static std::unique_ptr<TempFolder> temp_;
    static Result<void> made_;
    static std::map<std::string, HpiArchive> archives_;
    static std::string openErrors_;
};

std::unique_ptr<TempFolder> DemoFolder::temp_;
Result<void> DemoFolder::made_;
std::map<std::string, HpiArchive> DemoFolder::archives_;
std::string DemoFolder::openErrors_;

// The folder holds exactly these five entries, and the executable is a zero-byte file.
TEST_F(DemoFolder, HoldsAnEmptyGameExecutableAndFourArchives) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"ccdata.ccx", "frontier.ufo", "rev31.gp3", "totala.exe",
                                            "totala1.hpi"}));
    EXPECT_EQ(fs::file_size(folder() / "totala.exe"), 0U);
}

// One archive's expectations for DemoArchives.
struct ArchiveCase {
    std::string name;
    std::string_view file;
    std::uint8_t compression;  // of every file entry
    // Whether any of the archive file's bytes 12 to 15 are nonzero.
    bool keyed;
    // Entries ending in ".fbi"; pictures counts those ending in ".pcx". Both are matched without
    // regard to case.
    std::size_t unitFiles;
    std::size_t pictures;
};

class DemoArchives : public DemoFolder, public testing::WithParamInterface<ArchiveCase> {};

TEST_P(DemoArchives, OpenWithTheirPackingAndContents) {
    const ArchiveCase& c = GetParam();
    const HpiArchive& archive = open(c.file);
    std::size_t unitFiles = 0;
    std::size_t pictures = 0;
    // Directories are skipped. Each file must have the case's compression and must unpack, and its
    // index for read() is taken as its offset from the start of entries().
    for (const auto& entry : archive.entries()) {
        if (entry.isDirectory) continue;
        EXPECT_EQ(entry.compression, c.compression) << entry.path;
        if (endsWithNoCase(entry.path, ".fbi")) ++unitFiles;
        if (endsWithNoCase(entry.path, ".pcx")) ++pictures;
        // Every file unpacks whole.
        EXPECT_TRUE(archive.read(static_cast<std::size_t>(&entry - archive.entries().data())).has_value())
            << entry.path;
    }
    EXPECT_EQ(unitFiles, c.unitFiles);
    EXPECT_EQ(pictures, c.pictures);
    // The key check reads the raw archive file rather than the parsed archive: any nonzero byte
    // among offsets 12 to 15 counts as keyed.
    const std::string bytes = readBytes(folder() / c.file);
    ASSERT_GE(bytes.size(), 16U);
    const bool keyed = bytes[12] != 0 || bytes[13] != 0 || bytes[14] != 0 || bytes[15] != 0;
    EXPECT_EQ(keyed, c.keyed);
}

// The counts add up to 36 + 14 + 10 + 4 = 64 unit files, the 60 units plus 4 patched copies. The
// pictures add up to 35 + 13 + 9 = 57, the 60 units less 3 without pictures.
INSTANTIATE_TEST_SUITE_P(
    Archives, DemoArchives,
    testing::Values(ArchiveCase{"MainLz77WithKey", kMainArchive, 1, true, 36, 35},
                    ArchiveCase{"ExpansionZlib", kExpansionArchive, 2, false, 14, 13},
                    ArchiveCase{"ThirdPartyZlibWithKey", kThirdPartyArchive, 2, true, 10, 9},
                    ArchiveCase{"PatchLz77UnitFilesOnly", kPatchArchive, 1, false, 4, 0}),
    test::CaseName());

// demoUnits() must give 60 distinct names over exactly two sides, each side with the same seven
// final categories.
TEST_F(DemoFolder, AboutSixtyUnitsOfTwoSidesInSeveralCategories) {
    std::map<std::string, std::set<std::string>> categoriesBySide;
    std::set<std::string> names;
    for (const DemoUnit& unit : demoUnits()) {
        names.insert(std::string(unit.unitName));
        categoriesBySide[std::string(unit.side)].insert(std::string(unit.finalCategory()));
        // Any side other than "ARM" is checked for the "COR" prefix, so a CORE unit's name starts
        // "COR".
        EXPECT_TRUE(unit.unitName.starts_with(unit.side == "ARM" ? "ARM" : "COR")) << unit.unitName;
    }
    // names is a set, so a repeated unit name would bring the count below 60.
    EXPECT_EQ(names.size(), 60U);
    ASSERT_EQ(categoriesBySide.size(), 2U);
    const std::set<std::string> expected{"AIRCRAFT", "BUILDING", "ENERGY", "HOVER", "KBOT", "SHIP", "TANK"};
    EXPECT_EQ(categoriesBySide["ARM"], expected);
    EXPECT_EQ(categoriesBySide["CORE"], expected);
}

// Each unit file starts with the header and "{" lines and ends with "}". Every line between them
// is a tab-indented key=value ending in ";".
TEST_F(DemoFolder, UnitFilesAreWrittenAsTheGameWritesThem) {
    for (const DemoUnit& unit : demoUnits()) {
        SCOPED_TRACE(unit.unitName);
        const std::string file = read(open(archiveOf(unit)), unitFileEntry(unit));
        ASSERT_TRUE(file.starts_with("[UNITINFO]\r\n{\r\n"));
        ASSERT_TRUE(file.ends_with("\r\n}\r\n"));
        // 15 is the length of "[UNITINFO]\r\n{\r\n" and 3 that of "}\r\n", leaving only the field
        // lines. getline splits at LF, so each line keeps its CR and must end in ";\r".
        std::istringstream lines(file.substr(15, file.size() - 15 - 3));
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(line.starts_with('\t') && line.ends_with(";\r") &&
                        line.find('=') != std::string::npos)
                << line;
        }
        // field() keeps the ";", hence it is appended to each expected value.
        EXPECT_EQ(field(file, "UnitName"), std::string(unit.unitName) + ";");
        EXPECT_EQ(field(file, "Name"), std::string(unit.title) + ";");
        EXPECT_EQ(field(file, "Side"), std::string(unit.side) + ";");
        EXPECT_EQ(field(file, "Description"), std::string(unit.description) + ";");
        EXPECT_EQ(field(file, "TEDClass"), std::string(unit.category) + ";");
    }
}

// Each unit with a patch category has a second copy in the patch archive, identical to the first
// except for its TEDClass line. Units without one must have no entry there.
TEST_F(DemoFolder, ThePatchBringsLaterUnitFilesThatDifferOnlyInTheirCategory) {
    const HpiArchive& patch = open(kPatchArchive);
    std::size_t patched = 0;
    for (const DemoUnit& unit : demoUnits()) {
        if (unit.patchCategory.empty()) {
            EXPECT_FALSE(patch.find(unitFileEntry(unit)).has_value()) << unit.unitName;
            continue;
        }
        ++patched;
        SCOPED_TRACE(unit.unitName);
        const std::string earlier = read(open(archiveOf(unit)), unitFileEntry(unit));
        const std::string later = read(patch, unitFileEntry(unit));
        EXPECT_NE(field(earlier, "TEDClass"), field(later, "TEDClass"));
        EXPECT_EQ(field(later, "TEDClass"), std::string(unit.patchCategory) + ";");
        // The expected later file is the earlier one with its first "\tTEDClass=<category>;" line
        // swapped for the patch category, so any other difference fails the comparison.
        std::string expected = earlier;
        const std::string from = "\tTEDClass=" + std::string(unit.category) + ";";
        expected.replace(expected.find(from), from.size(),
                         "\tTEDClass=" + std::string(unit.patchCategory) + ";");
        EXPECT_EQ(later, expected);
    }
    // Four patched units, matching the four unit files of the patch archive case.
    EXPECT_EQ(patched, 4U);
}

// Read as a full extraction reads them (main archive, expansion, other archives, patch last),
// later files replacing earlier ones of the same name: every unit arrives and the patch wins.
TEST_F(DemoFolder, TheFullRunFillsTheCacheAndThePatchWins) {
    TempFolder app;
    RecordingPrompts prompts;
    extract::ExtractionRun run(core::AppFolder(app.path()), prompts);
    std::vector<extract::ArchiveListItem> list;
    // Every archive the program finds in the demo folder is listed, each with false. The run takes
    // all four groups, so the patch is read after the rest.
    for (const std::string& name : extract::archiveNames(core::FileList(folder()))) list.push_back({name, false});
    const auto outcome = run.run(folder(), {.original = true, .cc = true, .others = true, .patch = true}, list, {});
    // A full run ends needing a restart and asks or tells the player nothing.
    EXPECT_TRUE(outcome.restartRequired());
    EXPECT_TRUE(prompts.messages.empty());

    const core::FileList units(app.path() / "units");
    ASSERT_EQ(units.count(), demoUnits().size());  // "Units\" of the third-party archive too
    for (const DemoUnit& unit : demoUnits()) {
        // Each cached unit is read through the program's profile reader at a backslash path. Its
        // TEDClass must be the final category, which for the patched units is the patch's.
        const core::ProfileFile file(
            core::AppFolder(app.path()).path("\\units\\" + std::string(unit.unitName) + ".fbi"));
        EXPECT_EQ(file.value("UnitInfo", "TEDClass"), std::string(unit.finalCategory()) + ";")
            << unit.unitName;
    }
    // The cache's palette.dat must equal the test's own conversion of the main archive's palette.
    EXPECT_EQ(readBytes(app.path() / "palette.dat"), paletteDat());
    EXPECT_EQ(core::FileList(app.path() / "unitpics").count(), demoUnits().size() - 3);  // three have none
}

// All 10 unit files of the third-party archive sit under "Units\\" with a capital U, and the
// directory entry itself keeps that name.
TEST_F(DemoFolder, TheThirdPartyArchiveKeepsItsUnitsInCapitalUnits) {
    const HpiArchive& archive = open(kThirdPartyArchive);
    std::size_t units = 0;
    for (const auto& entry : archive.entries()) {
        if (!endsWithNoCase(entry.path, ".fbi")) continue;
        ++units;
        EXPECT_TRUE(entry.path.starts_with("Units\\")) << entry.path;
    }
    EXPECT_EQ(units, 10U);
    // find() gives an index; the entry at that index is the directory, its path stored as "Units".
    EXPECT_TRUE(archive.find("Units").has_value());
    EXPECT_EQ(archive.entries()[*archive.find("Units")].path, "Units");
}

TEST_F(DemoFolder, TheMainArchiveHoldsThePaletteInTheGamesForm) {
    const std::string pal = read(open(kMainArchive), kPaletteEntry);
    // 1024 bytes are 256 colours of four bytes each, and the fourth byte of every colour must be
    // zero.
    ASSERT_EQ(pal.size(), 1024U);
    std::set<std::string> colours;
    for (std::size_t n = 0; n < 256; ++n) {
        EXPECT_EQ(pal[4 * n + 3], '\0') << n;
        colours.insert(pal.substr(4 * n, 3));
    }
    // At least 240 of the 256 colours differ from one another.
    EXPECT_GE(colours.size(), 240U);
    EXPECT_EQ(pal.substr(0, 3), std::string(3, '\0'));  // index 0 is black
    const auto dat = pictures::paletteDatFromGamePal(pal);
    ASSERT_TRUE(dat.has_value());
    // The converted form keeps three bytes per colour: 256 × 3 = 768.
    EXPECT_EQ(dat->size(), 768U);
    // Only the main archive carries the palette.
    for (const auto name : {kExpansionArchive, kThirdPartyArchive, kPatchArchive}) {
        EXPECT_FALSE(open(name).find(kPaletteEntry).has_value()) << name;
    }
}

// Every unit with a picture decodes to 96 by 96, and units without one have no picture entry at
// all.
TEST_F(DemoFolder, PicturesDecodeTo96By96AndAFewUnitsHaveNone) {
    const std::string dat = paletteDat();
    pictures::NearestColour nearest(pictures::paletteFromDat(dat));
    std::size_t missing = 0;
    for (const DemoUnit& unit : demoUnits()) {
        SCOPED_TRACE(unit.unitName);
        const HpiArchive& archive = open(archiveOf(unit));
        if (!unit.hasPicture) {
            ++missing;
            EXPECT_FALSE(archive.find(unitPictureEntry(unit)).has_value());
            continue;
        }
        const std::string file = read(archive, unitPictureEntry(unit));
        const auto picture = pictures::decodePcx(file, nearest);
        ASSERT_TRUE(picture.has_value()) << picture.error().describe();
        EXPECT_EQ(picture->width, 96);
        EXPECT_EQ(picture->height, 96);
        // The file's own palette block is the demo palette too, for other picture viewers.
        EXPECT_EQ(file.substr(file.size() - 769), "\x0C" + dat);
    }
    // Three units have no picture, matching the three the full run leaves out of unitpics.
    EXPECT_EQ(missing, 3U);
}

// Each picture must use its own side's colour ramps and none of the other side's. Its upper right
// corner must be dark, and no two pictures may be alike.
TEST_F(DemoFolder, PicturesShowTheSidesColoursOnADarkGround) {
    const std::string dat = paletteDat();
    pictures::NearestColour nearest(pictures::paletteFromDat(dat));
    std::set<std::vector<std::uint8_t>> distinct;
    for (const DemoUnit& unit : demoUnits()) {
        if (!unit.hasPicture) continue;
        SCOPED_TRACE(unit.unitName);
        const auto picture =
            pictures::decodePcx(read(open(archiveOf(unit)), unitPictureEntry(unit)), nearest);
        ASSERT_TRUE(picture.has_value());
        std::size_t arm = 0;
        std::size_t core = 0;
        for (const std::uint8_t index : picture->pixels) {
            const Ramp ramp = rampOf(index);
            if (ramp == Ramp::ArmBlue || ramp == Ramp::ArmSky) ++arm;
            if (ramp == Ramp::CoreRed || ramp == Ramp::CoreGold) ++core;
        }
        const std::size_t own = unit.side == "ARM" ? arm : core;
        const std::size_t other = unit.side == "ARM" ? core : arm;
        // At least a twentieth of the pixels: 96 × 96 = 9216 pixels, so 460 or more.
        EXPECT_GE(own, picture->pixels.size() / 20);
        EXPECT_EQ(other, 0U);
        // The upper right corner is ground: dark.
        const std::size_t corner = 3 * std::size_t{picture->pixels[95]};
        int brightness = 0;
        for (std::size_t c = 0; c < 3; ++c)
            brightness += static_cast<unsigned char>(dat[corner + c]);
        // The three channels must sum below 192, an average under 64 each.
        EXPECT_LT(brightness, 3 * 64);
        distinct.insert(picture->pixels);
    }
    // 57 distinct pixel sets are the 60 units less the 3 without pictures, so every picture
    // differs from every other.
    EXPECT_EQ(distinct.size(), 57U);
}

// Two builds must give the same bytes, and those bytes must equal the files SetUpTestSuite wrote
// into the folder.
TEST_F(DemoFolder, IsTheSameEveryTime) {
    const auto first = buildDemoArchives();
    const auto second = buildDemoArchives();
    ASSERT_TRUE(first.has_value() && second.has_value());
    ASSERT_EQ(first->size(), 4U);
    for (std::size_t i = 0; i < first->size(); ++i) {
        EXPECT_EQ((*first)[i].bytes, (*second)[i].bytes) << (*first)[i].fileName;
        EXPECT_EQ(readBytes(folder() / (*first)[i].fileName), (*first)[i].bytes) << (*first)[i].fileName;
    }
}

TEST(DemoFolderErrors, AFolderThatCannotBeMadeIsAnIoError) {
    TempFolder temp;
    // blocker is an ordinary file, so no folder can be made below it.
    const fs::path blocker = temp.write("blocker", "a file");
    const auto made = makeDemoFolder(blocker / "ta");
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().kind, ErrorKind::Io);
    // The error names the folder that was asked for, not the file in the way.
    EXPECT_EQ(made.error().file, (blocker / "ta").string());
}

}  // namespace
}  // namespace velmora::demo
