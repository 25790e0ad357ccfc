// SPDX-License-Identifier: GPL-3.0-or-later
#include "extract/ExtractionRun.h"

#include "core/AppFolderChoice.h"
#include "core/FileList.h"
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "pictures/GamePalette.h"
#include "support/HpiWriter.h"
#include "support/NamedCases.h"
#include "support/RecordingPrompts.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::extract {
namespace {
namespace fs = std::filesystem;
using test::HpiMethod;
using test::HpiWriter;
using test::readBytes;
using test::RecordingPrompts;
using test::TempFolder;
using Shown = RecordingPrompts::Shown;

// The files below `folder` but the record of where the cached files came from, which the tests
// of that record look at.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    // Maps each file's path below `folder`, written with '/', to its bytes.
    auto files = test::filesBelow(folder);
    // Does nothing when the record is absent, so the tests that never write one compare the same
    // way.
    files.erase("UnitSources.txt");
    return files;
}

// The category goes into tedclass. The tests use it to tell which archive's copy won, for example
// COMMANDER from the main archive and SPECIAL from the patch.
std::string unitFile(const std::string& name, const std::string& side, const std::string& category) {
    return "[UNITINFO]\r\n{\r\n\tUnitName=" + name + ";\r\n\tside=" + side + ";\r\n\ttedclass=" + category +
           ";\r\n}\r\n";
}

// The game's palette file: entry i is (i, 255 - i, i * 3, 0).
std::string gamePal() {
    std::string pal;
    for (int i = 0; i < 256; ++i) {
        pal += static_cast<char>(i);
        pal += static_cast<char>(255 - i);
        // (i * 3) is kept to one byte: for i = 100 it gives 300 & 0xFF = 44. The whole file is 256
        // four-byte entries, 1024 bytes.
        pal += static_cast<char>((i * 3) & 0xFF);
        pal += '\0';
    }
    return pal;
}

// A TA directory, an application folder and a run over them.
struct Game {
    TempFolder ta;
    TempFolder app;
    RecordingPrompts prompts;
    // Declared after app and prompts, so both exist when the run is built from them.
    ExtractionRun run{core::AppFolder(app.path()), prompts};
    std::vector<std::string> statuses;

    // The game program in mixed case; the TaDirectoryCheck cases show that any case of totala.exe
    // is accepted.
    Game() { ta.write("TotalA.exe", "game"); }

    // An archive holding one unit file named after it, so the cache shows what was processed.
    void archive(const std::string& name) {
        // For example, archive("y.hpi") writes an entry "units\\y.hpi.FBI" holding "y.hpi", which
        // shows up in the cache as units/y.hpi.FBI.
        ta.write(name, HpiWriter().addFile("units\\" + name + ".FBI", name).build());
    }

    ExtractionOutcome extract(const ExtractionChoice& choice, const std::vector<std::string>& checked = {}) {
        std::vector<ArchiveListItem> list;
        // The list is always in the folder's order. `checked` only marks items, so its own order
        // changes nothing (AdvancedTakesListOrder).
        for (const std::string& name : archiveNames(core::FileList(ta.path()))) {
            list.push_back({name, std::find(checked.begin(), checked.end(), name) != checked.end()});
        }
        // Each status text is kept in order, including the empty ones, so the cases can compare
        // the whole sequence.
        return run.run(ta.path(), choice, list,
                       [this](const std::string& text) { statuses.push_back(text); });
    }
};

// outcome.archives holds full paths; only the file names are compared.
std::vector<std::string> fileNames(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const auto& path : paths)
        names.push_back(fs::path(path).filename().string());
    return names;
}

// The status for any archive but the main one. It has no blank before the comma.
std::string extracting(const std::string& name) {
    return "Extracting Data from " + name + ", please wait...";
}

// The main archive's status has a blank before its comma, but only when it is chosen with
// --original. In the advanced mode, extracting("totala1.hpi") is used instead.
const std::string kOriginal = "Extracting Data from totala1.hpi , please wait...";
const std::string kCC = "Extracting Data from ccdata.ccx, please wait...";
const std::string kPatch = "Extracting Data from rev31.gp3, please wait...";
// Eleven blanks: the last status of every run outside the advanced mode, even one that chose
// nothing. Advanced runs end on the empty text after their last archive instead.
const std::string kEnd = "           ";

// One run over a folder of one-file archives, with everything it must report: order, statuses,
// missing archives and the restart.
struct OrderCase {
    const char* name;
    std::vector<std::string> archives;  // in the TA directory
    ExtractionChoice choice;
    std::vector<std::string> checked;  // list items checked (advanced mode)
    // File names in the order the run tried them, missing archives included.
    std::vector<std::string> processed;
    std::vector<std::string> statuses;
    std::vector<std::string> missing;  // archives whose open fails, in order of the messages
    // Whether the outcome asks for the restart. It is false when nothing was written, as in
    // MissingMainArchive, where the only archive chosen is absent.
    bool restart;
    friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

class ArchiveOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(ArchiveOrder, ProcessesTheChosenArchivesInOrder) {
    const OrderCase& c = GetParam();
    Game game;
    for (const auto& name : c.archives)
        game.archive(name);
    const ExtractionOutcome outcome = game.extract(c.choice, c.checked);

    // Set in every case here, even the empty ones: only a cancelled or refused run is said to have
    // not started.
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(fileNames(outcome.archives), c.processed);
    // Set as soon as any archive is tried, even one that turns out to be missing.
    EXPECT_EQ(outcome.processed, !c.processed.empty());
    EXPECT_EQ(game.statuses, c.statuses);
    // The archives that were missing are named in one message at the end.
    std::vector<Shown> messages;
    // The restart flag is passed on because it picks the closing sentence of the text: "The rest
    // was extracted." or "Nothing was extracted.", as ExtractionRunMissing shows.
    if (!c.missing.empty())
        messages.push_back(
            {"Archives Not Extracted", missingArchivesText(c.missing, {}, game.ta.path(), c.restart)});
    EXPECT_EQ(game.prompts.messages, messages);
    EXPECT_EQ(outcome.missing, c.missing);
    EXPECT_TRUE(game.prompts.questions.empty());
    EXPECT_EQ(outcome.restartRequired(), c.restart);
    // The outcome carries the same open error the run itself reports afterwards.
    EXPECT_EQ(outcome.openError, game.run.openError());
    // Every archive that opened left its unit file in the cache.
    std::map<std::string, std::string> expected;
    // A missing archive's path still appears in outcome.archives; exists() keeps it out of the
    // expected cache.
    for (const auto& path : outcome.archives) {
        const std::string name = fs::path(path).filename().string();
        if (fs::exists(path)) expected["units/" + name + ".FBI"] = name;
    }
    EXPECT_EQ(filesBelow(game.app.path()), expected);
}

const std::vector<std::string> kExampleFolder = {"ccdata.ccx", "rev31.gp3", "totala1.hpi", "x.ufo", "y.hpi"};

// The order is the main archive, Core Contingency, the other archives in folder order, then the
// patch. Game archive names are found in any case, and --others skips them in any case. A missing
// main archive still leaves a restart when the patch wrote files. In the advanced mode the four
// options are ignored and the checked items are taken in list order; with none checked there is no
// status at all.
INSTANTIATE_TEST_SUITE_P(
    Runs, ArchiveOrder,
    testing::Values(
        OrderCase{"AllFourOptions",
                  kExampleFolder,
                  {.original = true, .cc = true, .others = true, .patch = true},
                  {},
                  {"totala1.hpi", "ccdata.ccx", "x.ufo", "y.hpi", "rev31.gp3"},
                  {kOriginal, kCC, extracting("x.ufo"), "", extracting("y.hpi"), "", kPatch, kEnd},
                  {},
                  true},
        OrderCase{"OtherUnitsSkipTheGameArchivesInAnyCase",
                  {"TOTALA1.HPI", "CCData.ccx", "Rev31.gp3", "z.ufo"},
                  {.others = true},
                  {},
                  {"z.ufo"},
                  {extracting("z.ufo"), "", kEnd},
                  {},
                  true},
        OrderCase{"GameArchivesAreFoundInAnyCase",
                  {"TOTALA1.HPI", "CCData.ccx", "Rev31.gp3"},
                  {.original = true, .cc = true, .patch = true},
                  {},
                  {"TOTALA1.HPI", "CCData.ccx", "Rev31.gp3"},
                  {kOriginal, kCC, kPatch, kEnd},
                  {},
                  true},
        OrderCase{"MissingMainArchive",
                  {"x.ufo"},
                  {.original = true},
                  {},
                  {"totala1.hpi"},
                  {kOriginal, kEnd},
                  {"totala1.hpi"},
                  false},
        OrderCase{"MissingMainArchiveThenPatch",
                  {"rev31.gp3"},
                  {.original = true, .patch = true},
                  {},
                  {"totala1.hpi", "rev31.gp3"},
                  {kOriginal, kPatch, kEnd},
                  {"totala1.hpi"},
                  true},
        // A missing archive keeps none of the others' units from being loaded.
        OrderCase{"LastArchiveMissing",
                  {"totala1.hpi"},
                  {.original = true, .patch = true},
                  {},
                  {"totala1.hpi", "rev31.gp3"},
                  {kOriginal, kPatch, kEnd},
                  {"rev31.gp3"},
                  true},
        OrderCase{"NoOptionChecked", kExampleFolder, {}, {}, {}, {kEnd}, {}, false},
        OrderCase{"AdvancedNothingChecked",
                  kExampleFolder,
                  {.original = true, .cc = true, .others = true, .patch = true, .advanced = true},
                  {},
                  {},
                  {},
                  {},
                  false},
        OrderCase{"AdvancedMainArchiveChecked",
                  kExampleFolder,
                  {.original = true, .advanced = true},
                  {"totala1.hpi"},
                  {"totala1.hpi"},
                  {extracting("totala1.hpi"), ""},
                  {},
                  true},
        OrderCase{"AdvancedTakesListOrder",
                  kExampleFolder,
                  {.advanced = true},
                  {"y.hpi", "rev31.gp3", "ccdata.ccx"},
                  {"ccdata.ccx", "rev31.gp3", "y.hpi"},
                  {extracting("ccdata.ccx"), "", extracting("rev31.gp3"), "", extracting("y.hpi"), ""},
                  {},
                  true}),
    test::CaseName());

struct SpellingCase {
    const char* name;
    std::string fileName;
    bool listed;
    friend void PrintTo(const SpellingCase& c, std::ostream* os) { *os << c.name; }
};

class ArchiveSpelling : public testing::TestWithParam<SpellingCase> {};

// Only the name's ending and its spelling decide; whether the file exists plays no part.
TEST_P(ArchiveSpelling, OnlyTenSpellingsAreListed) {
    EXPECT_EQ(isListedArchiveName(GetParam().fileName), GetParam().listed);
}

// An ending passes only in certain spellings. "HPI" and "Hpi" pass but "hPi" fails; "gp3" passes
// but "GP3" and "Gp3" fail. "_.ufo" shows that one character before the ending is enough, while a
// bare three-letter "hpi" fails.
INSTANTIATE_TEST_SUITE_P(
    Names, ArchiveSpelling,
    testing::Values(SpellingCase{"HpiCapitals", "A.HPI", true}, SpellingCase{"UfoSmall", "b.ufo", true},
                    SpellingCase{"CcxTitle", "c.Ccx", true}, SpellingCase{"Gp3Small", "d.gp3", true},
                    SpellingCase{"HpiTitle", "e.Hpi", true}, SpellingCase{"UfoTitle", "f.Ufo", true},
                    SpellingCase{"Gp3Capitals", "E.GP3", false}, SpellingCase{"Gp3Title", "f.Gp3", false},
                    SpellingCase{"HpiMixed", "g.hPi", false},
                    SpellingCase{"BackupOfAnArchive", "x.hpi.bak", false},
                    SpellingCase{"OtherFile", "totala.exe", false},
                    SpellingCase{"ShorterThanFour", "hpi", false},
                    SpellingCase{"OnlyTheEnding", "_.ufo", true}),
    test::CaseName());

TEST(ArchiveNames, ListsArchiveFilesInTheFolderOrder) {
    TempFolder ta;
    for (const char* name : {"y.hpi", "A.HPI", "readme.txt", "b.ufo", "E.GP3", ".hidden.hpi"})
        ta.write(name, "x");
    // A folder with an archive's name is no archive.
    fs::create_directory(ta.path() / "folder.hpi");
    // readme.txt, E.GP3 (an unlisted spelling), the hidden .hidden.hpi and the folder are all left
    // out.
    EXPECT_EQ(archiveNames(core::FileList(ta.path())), (std::vector<std::string>{"A.HPI", "b.ufo", "y.hpi"}));
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(archiveNames(core::FileList(ta.path() / "missing")).empty());
}

struct TaDirectoryCase {
    const char* name;
    std::vector<std::string> files;
    bool passes;
    friend void PrintTo(const TaDirectoryCase& c, std::ostream* os) { *os << c.name; }
};

class TaDirectoryCheck : public testing::TestWithParam<TaDirectoryCase> {};

TEST_P(TaDirectoryCheck, NeedsTheGameProgram) {
    TempFolder ta;
    for (const auto& file : GetParam().files)
        ta.write(file, "x");
    // A totala.exe one folder down does not make this folder the TA directory.
    fs::create_directory(ta.path() / "sub");
    ta.write("sub/totala.exe", "not here");
    RecordingPrompts prompts;
    EXPECT_EQ(confirmTaDirectory(core::FileList(ta.path()), prompts), GetParam().passes);
    std::vector<Shown> expected;
    if (!GetParam().passes) {
        // The title keeps its trailing blank.
        expected.push_back({"TA Directory not found ", "Please choose the TA directory before extracting!"});
    }
    EXPECT_EQ(prompts.messages, expected);
}

INSTANTIATE_TEST_SUITE_P(Folders, TaDirectoryCheck,
                         testing::Values(TaDirectoryCase{"Small", {"totala.exe"}, true},
                                         TaDirectoryCase{"Capitals", {"TOTALA.EXE"}, true},
                                         TaDirectoryCase{
                                             "LastOfMany", {"a.hpi", "b.ufo", "zz.txt", "TotalA.exe"}, true},
                                         TaDirectoryCase{"Backup", {"totala.exe.bak"}, false},
                                         TaDirectoryCase{"OtherProgram", {"totala2.exe", "a.hpi"}, false},
                                         TaDirectoryCase{"Empty", {}, false}),
                         test::CaseName());

// The answer No keeps every old file and the run still extracts.
TEST(ExtractionRun, DeletionAnsweredNoKeepsEverythingAndRunsOn) {
    Game game;
    game.archive("totala1.hpi");
    game.app.write("units/OLD.FBI", "old");
    game.app.write("UnitInfo.dat", "[OLD;]\r\nWeight=5\r\n");
    // The recorded prompts give back the queued answers, one per question.
    game.prompts.answers.push_back(core::Prompts::Answer::No);
    const auto outcome = game.extract({.deleteOld = true, .original = true});
    const std::vector<Shown> question = {
        {"Delete Unit Information",
         "This will delete your current unit profile \r\nas well as the stored "
         "unit information.\r\n Are you sure you want to continue?\r\nYes deletes them first; No keeps the "
         "old "
         "data and extracts all the same; Cancel stops before anything happens."}};
    // The question uses CRLF line ends and spells out what each of the three answers does.
    EXPECT_EQ(game.prompts.questions, question);
    EXPECT_EQ(filesBelow(game.app.path()),
              (std::map<std::string, std::string>{{"UnitInfo.dat", "[OLD;]\r\nWeight=5\r\n"},
                                                  {"units/OLD.FBI", "old"},
                                                  {"units/totala1.hpi.FBI", "totala1.hpi"}}));
    EXPECT_TRUE(outcome.restartRequired());
}

// Cancel is the one answer that stops the whole run before any file is touched.
TEST(ExtractionRun, DeletionCancelledStopsTheRunBeforeAnythingHappens) {
    Game game;
    game.archive("totala1.hpi");
    game.app.write("units/OLD.FBI", "old");
    game.app.write("UnitInfo.dat", "[OLD;]\r\nWeight=5\r\n");
    game.app.write("UnitSources.txt",
                   "# last run: archives 1, unit files 1, pictures 0, replaced 0\n"
                   "units/OLD.FBI\ttotala1.hpi\tunits\\OLD.FBI\t\n");
    const auto before = filesBelow(game.app.path());
    // Both --original and --patch are chosen, and neither may start.
    game.prompts.answers.push_back(core::Prompts::Answer::Cancel);
    const auto outcome = game.extract({.deleteOld = true, .original = true, .patch = true});
    ASSERT_EQ(game.prompts.questions.size(), 1U);
    EXPECT_EQ(game.prompts.questions[0].title, "Delete Unit Information");
    // Counts the questions offered with a Cancel button.
    EXPECT_EQ(game.prompts.cancellable, 1);  // Yes, No and Cancel
    // The run counts as started even though the answer stopped it.
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.processed);
    EXPECT_FALSE(outcome.restartRequired());
    EXPECT_TRUE(outcome.archives.empty());
    EXPECT_TRUE(game.statuses.empty());
    EXPECT_TRUE(game.prompts.messages.empty());
    EXPECT_EQ(filesBelow(game.app.path()), before);
    // Without "Delete old unit data " nothing is asked.
    EXPECT_TRUE(game.extract({.original = true}).restartRequired());
    EXPECT_EQ(game.prompts.questions.size(), 1U);
}

// Yes deletes the files lying directly in the unit cache folders, hidden ones and any spelling of
// the store's name included. Subfolders, fubar.dat and palette.dat stay.
TEST(ExtractionRun, ConfirmedDeletionEmptiesTheCacheAndForgetsTheStore) {
    Game game;
    game.archive("totala1.hpi");
    game.app.write("Units/OLD.FBI", "old");
    game.app.write("Units/.stale-temporary", "t");
    game.app.write("Units/keep/inner.fbi", "in a folder");
    game.app.write("unitinfo.DAT", "[OLD;]\r\nWeight=5\r\n");
    game.app.write("fubar.dat", "overrides");
    game.app.write("palette.dat", "colours");
    // Opened before the run, to check that its value is not served from memory afterwards.
    const core::ProfileFile store(game.app.path() / "UnitInfo.dat");
    ASSERT_EQ(store.value("OLD;", "Weight"), "5");

    game.prompts.answers.push_back(core::Prompts::Answer::Yes);
    // The deletion alone, with no archive option.
    const auto outcome = game.extract({.deleteOld = true});
    EXPECT_EQ(filesBelow(game.app.path()),
              (std::map<std::string, std::string>{{"Units/keep/inner.fbi", "in a folder"},
                                                  {"fubar.dat", "overrides"},
                                                  {"palette.dat", "colours"}}));
    // The deletion makes unitpics even though the folder did not exist before.
    EXPECT_TRUE(fs::is_directory(game.app.path() / "unitpics"));  // made by the deletion
    EXPECT_EQ(store.value("OLD;", "Weight"), "");                 // the deleted store is not read from memory
    // A run with only the deletion still ends on the closing blank status.
    EXPECT_EQ(game.statuses, std::vector<std::string>{kEnd});
    EXPECT_FALSE(outcome.processed);
    EXPECT_FALSE(outcome.restartRequired());
}

// All three storage methods are exercised. The folder names are spelled "Units" and "UNITPICS" in
// the third-party archive. Files outside units and unitpics are left out of the cache, apart from
// the palette.
TEST(ExtractionRun, FullRunFillsTheCacheAndThePatchWins) {
    Game game;
    HpiWriter original;
    original.addFile("units\\ARMCOM.FBI", unitFile("ARMCOM", "ARM", "COMMANDER"), HpiMethod::Lz77)
        .addFile("units\\CORCOM.FBI", unitFile("CORCOM", "CORE", "COMMANDER"), HpiMethod::Lz77)
        .addFile("unitpics\\ARMCOM.PCX", std::string(5000, 'a'), HpiMethod::Lz77)
        .addFile("unitpics\\CORCOM.PCX", std::string(70000, 'c'), HpiMethod::Lz77)
        .addFile("palettes\\PALETTE.PAL", gamePal(), HpiMethod::Lz77)
        .addFile("palettes\\guipal.pcx", "not a unit picture", HpiMethod::Lz77)
        .addFile("bitmaps\\front.pcx", "not a unit picture", HpiMethod::Lz77)
        .addFile("anims\\ARMCOM.GAF", "animation", HpiMethod::Lz77);
    // The main archive is built with a different value passed to build than the other archives.
    game.ta.write("totala1.hpi", original.build(0x7D));
    HpiWriter cc;
    cc.addFile("units\\ARMFAV.FBI", unitFile("ARMFAV", "ARM", "TANK"), HpiMethod::Zlib)
        .addFile("unitpics\\ARMFAV.PCX", "favorite", HpiMethod::Zlib);
    game.ta.write("ccdata.ccx", cc.build());
    HpiWriter patch;
    patch.addFile("units\\ARMCOM.FBI", unitFile("ARMCOM", "ARM", "SPECIAL"), HpiMethod::Zlib)
        .addFile("units\\ARMFAV.FBI", unitFile("ARMFAV", "ARM", "KBOT"), HpiMethod::Zlib);
    // The patch rewrites ARMCOM (also in the main archive and xyz.ufo) and ARMFAV (from Core
    // Contingency).
    game.ta.write("rev31.gp3", patch.build());
    HpiWriter third;
    third.addFile("Units\\XYZ.FBI", unitFile("XYZ", "CORE", "PLANE"), HpiMethod::Zlib)
        .addFile("UNITPICS\\XYZ.PCX", "xyz", HpiMethod::Stored)
        .addFile("Units\\ARMCOM.FBI", unitFile("ARMCOM", "ARM", "THIRD"), HpiMethod::Zlib);
    // Its ARMCOM.FBI is written after the main archive's and before the patch's, so it is
    // overwritten.
    game.ta.write("xyz.ufo", third.build());
    // Old data that the confirmed deletion must remove.
    game.app.write("units/GONE.FBI", "old unit");
    game.app.write("UnitInfo.dat", "[GONE;]\r\n");
    game.prompts.answers.push_back(core::Prompts::Answer::Yes);

    const auto outcome =
        game.extract({.deleteOld = true, .original = true, .cc = true, .others = true, .patch = true});

    EXPECT_TRUE(outcome.restartRequired());
    EXPECT_TRUE(game.prompts.messages.empty());
    std::string palette;
    // palette.dat keeps the first three bytes of each of the 256 entries, 768 bytes in all, and
    // drops the fourth.
    for (int i = 0; i < 256; ++i) {
        palette += static_cast<char>(i);
        palette += static_cast<char>(255 - i);
        palette += static_cast<char>((i * 3) & 0xFF);
    }
    // The palette comes from palettes\\PALETTE.PAL, while guipal.pcx, bitmaps\\front.pcx and the
    // GAF animation are not cached. Each unit ends with the patch's copy where the patch has one.
    EXPECT_EQ(filesBelow(game.app.path()), (std::map<std::string, std::string>{
                                               {"palette.dat", palette},
                                               {"unitpics/ARMCOM.PCX", std::string(5000, 'a')},
                                               {"unitpics/ARMFAV.PCX", "favorite"},
                                               {"unitpics/CORCOM.PCX", std::string(70000, 'c')},
                                               {"unitpics/XYZ.PCX", "xyz"},
                                               {"units/ARMCOM.FBI", unitFile("ARMCOM", "ARM", "SPECIAL")},
                                               {"units/ARMFAV.FBI", unitFile("ARMFAV", "ARM", "KBOT")},
                                               {"units/CORCOM.FBI", unitFile("CORCOM", "CORE", "COMMANDER")},
                                               {"units/XYZ.FBI", unitFile("XYZ", "CORE", "PLANE")},
                                           }));
}

// One archive holding only a palette file, and whether palette.dat is written from it.
struct PaletteCase {
    const char* name;
    std::string archiveName;
    std::string pal;
    ExtractionChoice choice;
    const char* existing;  // palette.dat before the run, or nullptr
    bool written;
    friend void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }
};

class PaletteFromTheGame : public testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteFromTheGame, IsWrittenOnlyWhenMissing) {
    const PaletteCase& c = GetParam();
    Game game;
    game.ta.write(c.archiveName, HpiWriter().addFile("Palettes\\palette.pal", c.pal).build());
    // "Palette.DAT" in mixed case still counts as an existing palette.
    if (c.existing != nullptr) game.app.write("Palette.DAT", c.existing);
    const auto outcome = game.extract(c.choice, {c.archiveName});
    // The palette is all these archives hold: only a run that wrote it asks for the restart.
    EXPECT_EQ(outcome.restartRequired(), c.written);
    const auto files = filesBelow(game.app.path());
    if (c.existing != nullptr) {
        // The existing palette, whatever its spelling, is left untouched.
        EXPECT_EQ(files, (std::map<std::string, std::string>{{"Palette.DAT", c.existing}}));
    } else if (c.written) {
        ASSERT_EQ(files.size(), 1U);
        // The written file is exactly what paletteDatFromGamePal makes of the archive's bytes.
        EXPECT_EQ(files.at("palette.dat"), *pictures::paletteDatFromGamePal(c.pal));
    } else {
        EXPECT_TRUE(files.empty());
    }
}

// The palette is taken from the main archive in any case of its name, whether chosen with
// --original or checked in the advanced mode. A palette one byte too long (1025 bytes) is not
// written, nor is one from another archive.
INSTANTIATE_TEST_SUITE_P(
    Runs, PaletteFromTheGame,
    testing::Values(
        PaletteCase{"MainArchive", "totala1.hpi", gamePal(), {.original = true}, nullptr, true},
        PaletteCase{"MainArchiveInCapitals", "TOTALA1.HPI", gamePal(), {.original = true}, nullptr, true},
        PaletteCase{"MainArchiveChosenByHand", "totala1.hpi", gamePal(), {.advanced = true}, nullptr, true},
        PaletteCase{"ExistingPaletteKept", "totala1.hpi", gamePal(), {.original = true}, "mine", false},
        PaletteCase{"WrongSize", "totala1.hpi", gamePal() + "x", {.original = true}, nullptr, false},
        PaletteCase{"OtherArchive", "other.ufo", gamePal(), {.others = true}, nullptr, false}),
    test::CaseName());

// Folder permissions taken away for one test and given back before the folder is removed.
class NoPermission {
public:
    // Removes the write bits for owner, group and others, so nothing can be created in the folder
    // by a user the bits apply to.
    explicit NoPermission(fs::path folder) : folder_(std::move(folder)) {
        fs::permissions(folder_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    // Gives back only the owner's write bit, which is enough for the temporary folder to be
    // removed.
    ~NoPermission() { fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add); }
    NoPermission(const NoPermission&) = delete;
    NoPermission& operator=(const NoPermission&) = delete;
    // False where permission bits do not stop this user (root).
    [[nodiscard]] bool stopsWrites() const { return !core::canCreateFilesIn(folder_); }

private:
    fs::path folder_;
};

// The expected message text, with CRLF between its two sentences.
std::string cannotWrite(const fs::path& folder, const std::string& reason) {
    return "Velmora cannot write into " + folder.string() + ": " + reason +
           ".\r\nThe extraction stopped there; extract again once the folder can take the files.";
}

// One way the application folder refuses the files, and what the message must say about it.
struct WriteFailureCase {
    const char* name;
    const char* inTheWay;  // a file made in the application folder, or nullptr
    const char* readOnly;  // a folder made without write permission ("": the application folder)
    const char* folder;    // the folder the message names, below the application folder ("": itself)
    const char* reason;
    std::map<std::string, std::string> kept;  // files written before the failure
    friend void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }
};

class DestinationRefuses : public testing::TestWithParam<WriteFailureCase> {};

// The run must stop at the first refused write, leave only the files written before it and show a
// single message.
TEST_P(DestinationRefuses, TheRunStopsWithOneMessageAndNoRestart) {
    const WriteFailureCase& c = GetParam();
    Game game;
    HpiWriter original;
    // BROKEN.FBI sits between A.FBI and B.FBI, so a damaged entry in the middle must not stop the
    // good ones.
    original.addFile("units\\A.FBI", "a")
        .addFile("units\\BROKEN.FBI", "damaged")
        .addFile("units\\B.FBI", "b")
        .addFile("unitpics\\A.PCX", "pa")
        .addFile("unitpics\\B.PCX", "pb");
    test::HpiImage image = original.buildImage();
    // One byte inside BROKEN.FBI's first chunk is flipped, which damages that entry alone.
    image.bytes[image.entry("units\\BROKEN.FBI").chunkOffsets.front() + 20] ^= 0x55;
    game.ta.write("totala1.hpi", image.bytes);
    // Core Contingency is present, so a run that went on after the refusal would show its status.
    game.archive("ccdata.ccx");
    if (c.inTheWay != nullptr) game.app.write(c.inTheWay, "in the way");
    std::optional<NoPermission> readOnly;
    if (c.readOnly != nullptr) {
        fs::create_directories(game.app.path() / c.readOnly);
        readOnly.emplace(game.app.path() / c.readOnly);
        // Permission bits do not stop root, so the case is skipped rather than failed.
        if (!readOnly->stopsWrites()) GTEST_SKIP() << "permission bits do not stop this user";
    }

    // rev31.gp3 does not exist, yet no "Archives Not Extracted" message follows, because the stop
    // ends the run before it.
    const auto outcome = game.extract({.original = true, .cc = true, .patch = true});

    EXPECT_FALSE(outcome.restartRequired());
    // Nothing after the refusal was tried: not the other archives, not a second message.
    EXPECT_EQ(fileNames(outcome.archives), std::vector<std::string>{"totala1.hpi"});
    EXPECT_EQ(game.statuses, (std::vector<std::string>{kOriginal, kEnd}));
    // An empty folder means the application folder itself.
    const fs::path folder = *c.folder == '\0' ? game.app.path() : game.app.path() / c.folder;
    EXPECT_EQ(game.prompts.messages,
              (std::vector<Shown>{{"Extraction Stopped", cannotWrite(folder, c.reason)}}));
    // Permissions are given back before the files are listed and before the folder is removed.
    readOnly.reset();
    std::map<std::string, std::string> expected = c.kept;
    if (c.inTheWay != nullptr) expected[c.inTheWay] = "in the way";
    EXPECT_EQ(filesBelow(game.app.path()), expected);
}

// In the last case the unit files A and B are written first. The pictures then meet the file in
// unitpics' place, and the run stops there.
INSTANTIATE_TEST_SUITE_P(
    Folders, DestinationRefuses,
    testing::Values(
        WriteFailureCase{"ReadOnlyApplicationFolder", nullptr, "", "", "Permission denied", {}},
        WriteFailureCase{"ReadOnlyUnitsFolder", nullptr, "units", "units", "Permission denied", {}},
        WriteFailureCase{"FileWhereTheUnitsFolderMustBe", "units", nullptr, "units", "Not a directory", {}},
        // The unit files are written; the damaged one between them is skipped as before.
        WriteFailureCase{"FileWhereThePicturesFolderMustBe",
                         "unitpics",
                         nullptr,
                         "unitpics",
                         "Not a directory",
                         {{"units/A.FBI", "a"}, {"units/B.FBI", "b"}}}),
    test::CaseName());

TEST(ExtractionRun, EntriesTooLargeForTheirKindAreSkippedAndNamed) {
    Game game;
    constexpr std::uint32_t kMiB = 1U << 20;
    HpiWriter hostile;
    // These entries are filled with repeated bytes, so the archive stays small while declaring 256
    // MiB each.
    hostile.addFilledFile("unitpics\\HUGE.PCX", 256 * kMiB)
        .addFilledFile("units\\HUGE.FBI", 256 * kMiB)
        .addFile("units\\A.FBI", "a")
        .addFilledFile("units\\EDGE.FBI", kMiB, 'e');  // exactly the largest unit file
    for (const char* name : {"B", "C", "D", "E", "F"})
        hostile.addFilledFile(std::string("units\\") + name + ".FBI", kMiB + 1);
    const std::string bytes = hostile.build();
    ASSERT_LT(bytes.size(), 2 * kMiB);  // a small archive that declares more than half a GiB
    game.ta.write("x.ufo", bytes);
    game.archive("y.hpi");

    // --others picks x.ufo and y.hpi; y.hpi is extracted after the skips.
    const auto outcome = game.extract({.others = true});

    EXPECT_TRUE(outcome.restartRequired());
    // The seven skipped entries appear in archive order. The first five are named with their
    // archive, and the last two are only counted as "and 2 more".
    EXPECT_EQ(
        game.prompts.messages,
        (std::vector<Shown>{{"Files Skipped",
                             "7 files were too large to be unit files or pictures and were skipped: "
                             "unitpics\\HUGE.PCX (x.ufo), units\\HUGE.FBI (x.ufo), units\\B.FBI (x.ufo), "
                             "units\\C.FBI (x.ufo), units\\D.FBI (x.ufo) and 2 more."}}));
    // The 1 MiB entry, the small unit file and y.hpi's unit file are written; nothing too large
    // is.
    EXPECT_EQ(
        filesBelow(game.app.path()),
        (std::map<std::string, std::string>{
            {"units/A.FBI", "a"}, {"units/EDGE.FBI", std::string(kMiB, 'e')}, {"units/y.hpi.FBI", "y.hpi"}}));
}

// The callback runs while the run waits, as a window would hand it a second click.
TEST(ExtractionRun, ASecondRunIsRefusedWhileOneIsUnderWay) {
    TempFolder ta;
    TempFolder app;
    ta.write("totala.exe", "game");
    ta.write("a.hpi", HpiWriter().addFile("units\\A.FBI", "a").addFile("units\\B.FBI", "b").build());
    ta.write("b.hpi", HpiWriter().addFile("units\\C.FBI", "c").build());
    RecordingPrompts prompts;
    ExtractionRun* running = nullptr;
    std::vector<ExtractionOutcome> nested;
    // The third argument is called whenever the run waits. Here it tries to start a second run on
    // the same object.
    ExtractionRun run(core::AppFolder(app.path()), prompts, [&] {
        // A click on "Extract " that arrives while the run waits for window events.
        EXPECT_TRUE(running->running());
        // The nested run asks for b.hpi, which must never be extracted by these calls.
        nested.push_back(running->run(ta.path(), {.advanced = true}, {{"b.hpi", true}}, {}));
    });
    running = &run;
    // Only a.hpi is checked for the outer run.
    const auto outcome = run.run(ta.path(), {.advanced = true}, {{"a.hpi", true}}, {});
    EXPECT_FALSE(run.running());
    EXPECT_EQ(fileNames(outcome.archives), std::vector<std::string>{"a.hpi"});
    ASSERT_EQ(nested.size(), 4U);  // before the open and before each of the three entries
    for (const auto& refused : nested) {
        EXPECT_FALSE(refused.started);
        EXPECT_FALSE(refused.restartRequired());
        EXPECT_TRUE(refused.archives.empty());
    }
    // Only a.hpi's two files are written; C.FBI from b.hpi is absent.
    EXPECT_EQ(filesBelow(app.path()),
              (std::map<std::string, std::string>{{"units/A.FBI", "a"}, {"units/B.FBI", "b"}}));
    // Once it has ended, the next run starts.
    EXPECT_TRUE(run.run(ta.path(), {.advanced = true}, {{"b.hpi", true}}, {}).started);
}

// The game's archives, the patch that replaces two unit files and a third-party archive that
// adds a unit file with a unit key the game already has.
void writeMixedFolder(Game& game) {
    // The main archive: three unit files, two pictures and a picture file in anims, which is
    // outside the unit cache.
    HpiWriter original;
    original.addFile("units\\ARMCV.FBI", unitFile("ARMCV", "ARM", "TANK"))
        .addFile("units\\CORCV.FBI", unitFile("CORCV", "CORE", "TANK"))
        .addFile("units\\CORAK.FBI", unitFile("CORAK", "CORE", "KBOT"))
        .addFile("unitpics\\ARMCV.PCX", "armcv")
        .addFile("unitpics\\CORCV.PCX", "corcv")
        .addFile("anims\\ARMCV.pcx", "not in the unit cache");
    // The main archive goes first; the patch and x.ufo follow.
    game.ta.write("totala1.hpi", original.build());
    // The folder is spelled "Units". CORCV2.FBI carries the key CORCV.
    game.ta.write("x.ufo",
                  HpiWriter().addFile("Units\\CORCV2.FBI", unitFile("CORCV", "CORE", "TANK")).build());
    // The patch spells "units\\corak.fbi" in lower case, yet it must replace the main archive's
    // CORAK.FBI.
    game.ta.write("rev31.gp3", HpiWriter()
                                   .addFile("units\\ARMCV.FBI", unitFile("ARMCV", "ARM", "SPECIAL"))
                                   .addFile("units\\corak.fbi", unitFile("CORAK", "CORE", "SPECIAL"))
                                   .build());
}

// The two comment lines each record starts with.
const std::string kRecordHead =
    "# Velmora: where each file of the unit cache came from\n"
    "# FILE, ARCHIVE, ENTRY, REPLACED ARCHIVES (oldest first, \";\" between them); TABs between\n";

TEST(ExtractionRunSources, RecordsWhereEachCachedFileCameFrom) {
    Game game;
    writeMixedFolder(game);
    game.prompts.answers.push_back(core::Prompts::Answer::Yes);
    // Counts for this run: 3 archives; 4 unit files in the cache (ARMCV, CORCV, CORAK, CORCV2); 2
    // pictures; and 2 files the patch replaced.
    const auto outcome = game.extract({.deleteOld = true, .original = true, .others = true, .patch = true});
    ASSERT_TRUE(outcome.restartRequired());
    // The record lists pictures before unit files, each group in path order. The ENTRY column
    // keeps the archive's own spelling ("units\\corak.fbi").
    EXPECT_EQ(outcome.sources, (RunSummary{.archives = 3, .unitFiles = 4, .pictures = 2, .replaced = 2}));
    // The patch's lower-case spelling reaches the file the game's archive wrote.
    EXPECT_EQ(readBytes(game.app.path() / "UnitSources.txt"),
              kRecordHead +
                  "# last run: archives 3, unit files 4, pictures 2, replaced 2\n"
                  "unitpics/ARMCV.PCX\ttotala1.hpi\tunitpics\\ARMCV.PCX\t\n"
                  "unitpics/CORCV.PCX\ttotala1.hpi\tunitpics\\CORCV.PCX\t\n"
                  "units/ARMCV.FBI\trev31.gp3\tunits\\ARMCV.FBI\ttotala1.hpi\n"
                  "units/CORAK.FBI\trev31.gp3\tunits\\corak.fbi\ttotala1.hpi\n"
                  "units/CORCV.FBI\ttotala1.hpi\tunits\\CORCV.FBI\t\n"
                  "units/CORCV2.FBI\tx.ufo\tUnits\\CORCV2.FBI\t\n");

    // The patch extracted again writes its files again: that replaces no other archive's copy.
    const auto again = game.extract({.patch = true});
    // The patch alone writes its own two files again, so replaced stays 0.
    EXPECT_EQ(again.sources, (RunSummary{.archives = 1, .unitFiles = 2, .pictures = 0, .replaced = 0}));
    // With nothing replaced, the summary has no "replaced" part, and "1 archive" is singular.
    EXPECT_EQ(runSummaryText(again.sources), "Last extraction: 2 unit files and 0 pictures from 1 archive");
    // The record read back from the application folder.
    UnitSources record = readUnitSources(core::AppFolder(game.app.path()));
    ASSERT_NE(record.find("units/ARMCV.FBI"), nullptr);
    // The line for ARMCV.FBI keeps totala1.hpi as the copy it replaced, carried over from the
    // first run.
    EXPECT_EQ(record.find("units/ARMCV.FBI")->replaced, std::vector<std::string>{"totala1.hpi"});
    // The line reads as its history: the first archive, then each that replaced it.
    EXPECT_EQ(unitSourceText(*record.find("units/ARMCV.FBI")), "From totala1.hpi, replaced by rev31.gp3");
    EXPECT_EQ(record.lastRun, again.sources);
    // Six files: four unit files and two pictures, as after the first run.
    EXPECT_EQ(record.files.size(), 6U);

    // A later run without the deletion adds to the record: the replaced archives in run order.
    // The game's archive alone takes the patch's files back, once the player says so.
    game.prompts.answers.push_back(core::Prompts::Answer::Yes);
    const auto original = game.extract({.original = true});
    // The first question was the deletion's; this one warns that earlier copies come back.
    ASSERT_EQ(game.prompts.questions.size(), 2U);
    EXPECT_EQ(game.prompts.questions.back().title, "Extract Earlier Archives");
    // The main archive holds 3 unit files. Two of them (ARMCV, CORAK) take back the patch's
    // copies, which counts as takenBack rather than replaced.
    EXPECT_EQ(original.sources,
              (RunSummary{.archives = 1, .unitFiles = 3, .pictures = 2, .replaced = 0, .takenBack = 2}));
    EXPECT_EQ(runSummaryText(original.sources),
              "Last extraction: 3 unit files and 2 pictures from 1 archive; 2 files replaced by an earlier "
              "archive");
    record = readUnitSources(core::AppFolder(game.app.path()));
    ASSERT_NE(record.find("units/ARMCV.FBI"), nullptr);
    // The replaced archives grow in run order: the main archive from the first run, then the patch
    // from the second.
    EXPECT_EQ(record.find("units/ARMCV.FBI")->replaced,
              (std::vector<std::string>{"totala1.hpi", "rev31.gp3"}));
    // The picture was never replaced, so its list stays empty.
    EXPECT_EQ(record.find("unitpics/ARMCV.PCX")->replaced, std::vector<std::string>{});

    // The deletion empties the record with the unit cache.
    game.prompts.answers.push_back(core::Prompts::Answer::Yes);
    // The deletion alone removes the record together with the cache.
    game.extract({.deleteOld = true});
    EXPECT_FALSE(fs::exists(game.app.path() / "UnitSources.txt"));
}

TEST(ExtractionRunSources, ARunWhoseLastArchiveIsDamagedKeepsTheRecordOfWhatWasWritten) {
    Game game;
    game.ta.write("a.hpi", HpiWriter().addFile("units\\A.FBI", "a").build());
    test::HpiImage damaged =
        HpiWriter().addFile("units\\B.FBI", "b").addFile("units\\C.FBI", "c").buildImage();
    // Only C.FBI is damaged: B.FBI before it is written, and C.FBI is skipped.
    damaged.bytes[damaged.entry("units\\C.FBI").chunkOffsets.front() + 20] ^= 0x55;
    game.ta.write("b.hpi", damaged.bytes);
    // Not an archive at all, so it cannot be opened.
    game.ta.write("c.hpi", "not an archive at all");
    // A file deleted by hand since the last run is no copy a later archive replaces.
    game.app.write("UnitSources.txt", kRecordHead + "units/A.FBI\told.hpi\tunits\\A.FBI\t\n");

    // All three archives are checked in the advanced mode.
    const auto outcome = game.extract({.advanced = true}, {"a.hpi", "b.hpi", "c.hpi"});

    // What was written is loaded; the archive that could not be read is named.
    EXPECT_TRUE(outcome.restartRequired());
    // The archive that could not be opened is listed as unreadable, apart from the missing ones.
    EXPECT_EQ(outcome.unreadable, std::vector<std::string>{"c.hpi"});
    EXPECT_EQ(
        game.prompts.messages,
        (std::vector<Shown>{{"Archives Not Extracted",
                             "c.hpi cannot be read as an archive of the game (it may be damaged, or another "
                             "kind of file): nothing of it was extracted.\r\nThe rest was extracted."}}));
    // c.hpi is not counted as an archive, and the skipped C.FBI is not counted as a unit file.
    EXPECT_EQ(outcome.sources, (RunSummary{.archives = 2, .unitFiles = 2, .pictures = 0, .replaced = 0}));
    // The hand-written line for A.FBI gives way to a.hpi's, and old.hpi is not kept as a replaced
    // archive.
    EXPECT_EQ(readBytes(game.app.path() / "UnitSources.txt"),
              kRecordHead +
                  "# last run: archives 2, unit files 2, pictures 0, replaced 0\n"
                  "units/A.FBI\ta.hpi\tunits\\A.FBI\t\n"
                  "units/B.FBI\tb.hpi\tunits\\B.FBI\t\n");
}

TEST(ExtractionRunSources, ARecordTheFolderRefusesStopsTheRunWithOneMessage) {
    Game game;
    game.archive("a.hpi");
    game.archive("b.hpi");
    // The record's path is taken by a folder with a file in it, so the record cannot be written.
    game.app.write("UnitSources.txt/in the way", "a folder where the record goes");
    // Two archives are checked, but the run stops after the first.
    const auto outcome = game.extract({.advanced = true}, {"a.hpi", "b.hpi"});
    EXPECT_FALSE(outcome.restartRequired());
    // The record is written once an archive is done, so the failure shows after a.hpi and b.hpi is
    // never started.
    EXPECT_EQ(fileNames(outcome.archives), std::vector<std::string>{"a.hpi"});
    ASSERT_EQ(game.prompts.messages.size(), 1U);
    EXPECT_EQ(game.prompts.messages.front().title, "Extraction Stopped");
    EXPECT_NE(
        game.prompts.messages.front().text.find("Velmora cannot write into " + game.app.path().string()),
        std::string::npos)
        << game.prompts.messages.front().text;
}

// A run can be stopped at any moment (the program killed). Whenever that happens, the record on
// disk names no archive whose bytes the file does not hold: the files an archive is about to
// replace are unknown on record until the archive is done.
TEST(ExtractionRunSources, AStoppedRunLeavesATrueRecord) {
    // Two archives share A.FBI (in another spelling) and B.FBI; C.FBI is new in ccdata.ccx.
    TempFolder ta;
    TempFolder app;
    ta.write("totala.exe", "game");
    // The bytes of each archive's entries, by "ARCHIVE|ENTRY".
    std::map<std::string, std::string> bytes;
    // Builds an archive and remembers each entry's bytes under "ARCHIVE|ENTRY", so the record can
    // be checked against them.
    const auto archive = [&](const std::string& name,
                             const std::vector<std::pair<std::string, std::string>>& files) {
        HpiWriter writer;
        for (const auto& [entry, content] : files) {
            writer.addFile(entry, content);
            bytes[name + "|" + entry] = content;
        }
        ta.write(name, writer.build());
    };
    archive("totala1.hpi",
            {{"units\\A.FBI", "orig-a"}, {"units\\B.FBI", "orig-b"}, {"unitpics\\A.PCX", "orig-pa"}});
    // "UNITS\\a.fbi" must reach the cache's units/A.FBI.
    archive("ccdata.ccx", {{"UNITS\\a.fbi", "cc-a"}, {"units\\B.FBI", "cc-b"}, {"units\\C.FBI", "cc-c"}});

    // One application folder shared by the run and the checks made while it waits.
    const core::AppFolder folder(app.path());
    std::string current;  // the archive being extracted, from the status texts
    int waits = 0;        // waits since it started
    std::vector<std::string> untrue;
    std::vector<std::string> namedWhileReplaced;
    RecordingPrompts prompts;
    // Called at each wait. It reads the record as it stands on disk and checks that each line
    // names an archive and entry whose bytes the cached file holds right now.
    ExtractionRun run(folder, prompts, [&] {
        ++waits;
        for (const auto& [file, source] : readUnitSources(folder).files) {
            const auto expected = bytes.find(source.archive + "|" + source.entry);
            // A line whose archive never had that entry also counts as untrue.
            if (expected == bytes.end() || readBytes(app.path() / file) != expected->second) {
                untrue.push_back(file + " named after " + source.archive);
            }
            // After the open, ccdata.ccx's files are on their way: the copies it replaces are unknown.
            if (current == "ccdata.ccx" && waits > 1 && source.archive == "totala1.hpi" &&
                file.starts_with("units/")) {
                // The first wait after ccdata.ccx's status comes before the open (see the
                // nested-run test). From the second on, its files may be being written, so a units
                // line still naming totala1.hpi there is recorded.
                namedWhileReplaced.push_back(file);
            }
        }
    });
    // Passes no list, so only the options choose the archives.
    const auto extract = [&](const ExtractionChoice& choice) {
        return run.run(ta.path(), choice, {}, [&](const std::string& text) {
            // Skips the empty statuses and the closing blank one, which name no archive.
            if (text.empty() || text.find("Extracting") == std::string::npos) return;
            // The archive is told apart only by whether "ccdata" is in the status text.
            current = text.find("ccdata") != std::string::npos ? "ccdata.ccx" : "totala1.hpi";
            waits = 0;
        });
    };
    // The first run fills the cache from the main archive, so the second has copies to replace.
    ASSERT_TRUE(extract({.original = true}).restartRequired());
    // Core Contingency alone: its A.FBI and B.FBI replace the main archive's.
    const auto outcome = extract({.cc = true});
    ASSERT_TRUE(outcome.restartRequired());
    EXPECT_EQ(untrue, std::vector<std::string>{});
    EXPECT_EQ(namedWhileReplaced, std::vector<std::string>{});
    // Two replaced (A and B), while C is new. The picture, which ccdata.ccx does not touch, is not
    // counted among this run's files.
    EXPECT_EQ(outcome.sources, (RunSummary{.archives = 1, .unitFiles = 3, .pictures = 0, .replaced = 2}));
    // Once the archive is done, the record names it, and the copies it replaced.
    EXPECT_EQ(readBytes(app.path() / "UnitSources.txt"),
              kRecordHead +
                  "# last run: archives 1, unit files 3, pictures 0, replaced 2\n"
                  "unitpics/A.PCX\ttotala1.hpi\tunitpics\\A.PCX\t\n"
                  "units/A.FBI\tccdata.ccx\tUNITS\\a.fbi\ttotala1.hpi\n"
                  "units/B.FBI\tccdata.ccx\tunits\\B.FBI\ttotala1.hpi\n"
                  "units/C.FBI\tccdata.ccx\tunits\\C.FBI\t\n");
}

// The deletion removes the record before the first file goes; a record the folder will not let
// go would name every deleted file, so then nothing is deleted and the run stops with one message.
TEST(ExtractionRunSources, TheDeletionStartsWithTheRecord) {
    // The deletion is confirmed, but the record cannot be removed.
    Game game;
    game.archive("totala1.hpi");
    game.app.write("units/OLD.FBI", "old");
    game.app.write("UnitInfo.dat", "[OLD;]\r\n");
    // A folder with a file in it takes the record's place.
    game.app.write("UnitSources.txt/in the way", "a folder where the record is");
    game.prompts.answers.push_back(core::Prompts::Answer::Yes);

    const auto outcome = game.extract({.deleteOld = true, .original = true});

    // No archive is tried after the refusal, and nothing is asked again.
    EXPECT_FALSE(outcome.restartRequired());
    EXPECT_TRUE(outcome.archives.empty());
    ASSERT_EQ(game.prompts.messages.size(), 1U);
    EXPECT_EQ(game.prompts.messages.front().title, "Extraction Stopped");
    EXPECT_TRUE(game.prompts.messages.front().text.starts_with("Velmora cannot write into " +
                                                               game.app.path().string()))
        << game.prompts.messages.front().text;
    // Every old file and the old store are still there, because the deletion stopped before its
    // first file.
    EXPECT_EQ(filesBelow(game.app.path()), (std::map<std::string, std::string>{
                                               {"UnitInfo.dat", "[OLD;]\r\n"},
                                               {"UnitSources.txt/in the way", "a folder where the record is"},
                                               {"units/OLD.FBI", "old"}}));
}

// A hand-edited record may hold lines no extraction writes (far too long, too many replaced
// archives): they are no record, and the record written by the next run leaves them out.
TEST(ExtractionRunSources, LinesThatDoNotReadAreNotWrittenBack) {
    Game game;
    game.archive("a.hpi");
    game.app.write("units/OLD.FBI", "old");
    game.app.write("units/OLDER.FBI", "older");
    std::string many;
    // One name more than kMostReplacedArchives, each "x.ufo", separated by ";".
    for (std::size_t i = 0; i <= kMostReplacedArchives; ++i)
        many += (i > 0 ? ";" : "") + std::string("x.ufo");
    // The first line is padded with kLongestRecordLine semicolons, so it is longer than that
    // limit.
    game.app.write("UnitSources.txt", kRecordHead + "units/OLD.FBI\told.hpi\tunits\\OLD.FBI\t" +
                                          std::string(kLongestRecordLine, ';') + "\n" +
                                          "units/OLDER.FBI\told.hpi\tunits\\OLDER.FBI\t" + many + "\n");
    // Neither line is read, so the record starts out empty.
    ASSERT_TRUE(readUnitSources(core::AppFolder(game.app.path())).files.empty());

    ASSERT_TRUE(game.extract({.advanced = true}, {"a.hpi"}).restartRequired());

    // The old lines are gone from the record, although OLD.FBI and OLDER.FBI stay in the cache.
    EXPECT_EQ(readBytes(game.app.path() / "UnitSources.txt"),
              kRecordHead +
                  "# last run: archives 1, unit files 1, pictures 0, replaced 0\n"
                  "units/a.hpi.FBI\ta.hpi\tunits\\a.hpi.FBI\t\n");
}

// A run that wrote nothing has nothing new to load: no restart, as when no archive was found.
TEST(ExtractionRun, ARunThatWritesNothingAsksNoRestart) {
    // An archive that holds only an oversized unit file and a file that is no unit file.
    Game game;
    game.ta.write(
        "x.ufo", HpiWriter()
                     .addFilledFile("units\\HUGE.FBI", static_cast<std::uint32_t>(core::kLargestUnitFile + 1))
                     .addFile("units\\NOTES.TXT", "not a unit file")
                     .build());
    // --others takes x.ufo.
    const auto outcome = game.extract({.others = true});
    // The archive was tried and opened without error.
    EXPECT_TRUE(outcome.processed);
    EXPECT_EQ(outcome.openError, 0);
    // Nothing reached the cache, so there is no restart.
    EXPECT_FALSE(outcome.wroteFiles);
    EXPECT_FALSE(outcome.restartRequired());
    // A run that wrote nothing leaves every count at zero.
    EXPECT_EQ(outcome.sources, RunSummary{});
    // The one message is the skip of HUGE.FBI. NOTES.TXT is passed over without a word.
    EXPECT_EQ(game.prompts.messages.size(), 1U);  // the entry too large, named
}

// A third-party archive whose entries clash with a unit file of the archive before or after it.
struct ClashCase {
    const char* name;
    std::string gameFile;                                  // the one file of totala1.hpi
    std::vector<std::pair<std::string, std::string>> odd;  // the third-party archive's files
    // The entry as the message names it: its path, then its archive in brackets.
    std::string skipped;                                   // as the message names it
    std::map<std::string, std::string> cache;              // the unit cache after the run
    friend void PrintTo(const ClashCase& c, std::ostream* os) { *os << c.name; }
};

class OddArchive : public testing::TestWithParam<ClashCase> {};

// A third-party archive whose entry runs through a unit file (or whose folder stands where a
// later archive's unit file goes) between two good archives: only that entry is skipped and
// named; the archives after it, the patch among them, are extracted.
TEST_P(OddArchive, SkipsTheEntryThatClashesAndGoesOn) {
    const ClashCase& c = GetParam();
    Game game;
    // The game's one file; a clashing entry of odd.ufo runs through it or stands in its way.
    game.ta.write("totala1.hpi", HpiWriter().addFile(c.gameFile, "game").build());
    HpiWriter odd;
    for (const auto& [path, bytes] : c.odd)
        odd.addFile(path, bytes);
    game.ta.write("odd.ufo", odd.build());
    // The patch comes after odd.ufo and must still write both of its files.
    game.ta.write(
        "rev31.gp3",
        HpiWriter().addFile("units\\ARMBASALT.FBI", "patched").addFile("units\\PATCH.FBI", "patch").build());

    // The patch is taken last, after odd.ufo.
    const auto outcome = game.extract({.original = true, .others = true, .patch = true});

    EXPECT_TRUE(outcome.restartRequired());
    EXPECT_FALSE(outcome.writeFailure);
    EXPECT_EQ(fileNames(outcome.archives), (std::vector<std::string>{"totala1.hpi", "odd.ufo", "rev31.gp3"}));
    // Only the entry that clashed is named; the rest of every archive is extracted.
    EXPECT_EQ(outcome.clashing, std::vector<std::string>{c.skipped});
    // A folder entry whose name is a unit file's still says so, as any such folder does.
    EXPECT_EQ(game.prompts.messages,
              (std::vector<Shown>{{"Extract Unit Files", "That's a directory, not a file"},
                                  {"Files Skipped", clashingText({c.skipped})}}));
    // The cache shows which copy survived in each case.
    EXPECT_EQ(filesBelow(game.app.path()), c.cache);
}

// In the first two cases odd.ufo would need units/ARMBASALT.FBI, already a file from the game, to
// be a folder, so its entry is skipped and the patch writes ARMBASALT.FBI as usual. In the last
// case odd.ufo makes the folder first, so it is the patch's ARMBASALT.FBI that is skipped, while
// the folder's x.fbi and OTHER.FBI stay.
INSTANTIATE_TEST_SUITE_P(
    Runs, OddArchive,
    testing::Values(ClashCase{"AUnitFileUsedAsAFolder",
                              "units\\ARMBASALT.FBI",
                              {{"units\\ARMBASALT.fbi\\x.fbi", "odd"}},
                              "units\\ARMBASALT.fbi\\x.fbi (odd.ufo)",
                              {{"units/ARMBASALT.FBI", "patched"}, {"units/PATCH.FBI", "patch"}}},
                    // Two folders whose names are unit files' still say so once.
                    ClashCase{"TwoNestedFoldersNamedAsUnitFiles",
                              "units\\ARMBASALT.FBI",
                              {{"units\\ARMBASALT.fbi\\SUB.fbi\\x.fbi", "odd"}},
                              "units\\ARMBASALT.fbi\\SUB.fbi\\x.fbi (odd.ufo)",
                              {{"units/ARMBASALT.FBI", "patched"}, {"units/PATCH.FBI", "patch"}}},
                    // The odd archive's folder comes first, and the patch's unit file cannot replace it.
                    ClashCase{"AFolderWhereALaterUnitFileGoes",
                              "units\\ARMCOM.FBI",
                              {{"units\\ARMBASALT.FBI\\x.fbi", "odd"}, {"units\\OTHER.FBI", "other"}},
                              "units\\ARMBASALT.FBI (rev31.gp3)",
                              {{"units/ARMBASALT.FBI/x.fbi", "odd"},
                               {"units/ARMCOM.FBI", "game"},
                               {"units/OTHER.FBI", "other"},
                               {"units/PATCH.FBI", "patch"}}}),
    test::CaseName());

// The game reads a unit file or picture lying loose in its folder before any archive's copy:
// with "Look for other units" the loose files come after every archive, so they win.
TEST(ExtractionRunLooseFiles, ComeAfterEveryArchiveAndWin) {
    Game game;
    game.ta.write("totala1.hpi", HpiWriter()
                                     .addFile("units\\ARMCV.FBI", "game")
                                     .addFile("units\\CORCV.FBI", "game")
                                     .addFile("unitpics\\ARMCV.PCX", "game picture")
                                     .build());
    // The patch replaces ARMCV.FBI, and the loose copy then replaces the patch's.
    game.ta.write("rev31.gp3", HpiWriter().addFile("units\\ARMCV.FBI", "patch").build());
    // The loose copy must still land on units/ARMCV.FBI.
    game.ta.write("Units/armcv.fbi", "loose");  // folder and file in another case
    game.ta.write("Units/ARMVP.FBI", "mod factory");
    // A loose file that is no unit file is not taken.
    game.ta.write("Units/notes.txt", "not a unit file");
    // A hidden loose file is not taken either.
    game.ta.write("Units/.hidden.fbi", "hidden");
    game.ta.write("UNITPICS/ArmVP.PCX", "mod picture");
    // Only the unit picture spelling is taken from unitpics, not the .bmp file.
    game.ta.write("UNITPICS/ARMVP.bmp", "not a unit picture");

    // --others brings in the loose files, and the patch is chosen too, so both archives come
    // before them.
    const auto outcome = game.extract({.original = true, .others = true, .patch = true});

    ASSERT_TRUE(outcome.restartRequired());
    EXPECT_TRUE(game.prompts.messages.empty());
    // The loose status comes after the patch's, followed by an empty status as the other archives'
    // are.
    EXPECT_EQ(game.statuses,
              (std::vector<std::string>{kOriginal, kPatch, std::string(kLooseStatus), "", kEnd}));
    // Each loose file keeps its own name in the cache unless a cached file of another case already
    // stands there: "ArmVP.PCX" keeps its spelling, while "armcv.fbi" writes units/ARMCV.FBI.
    EXPECT_EQ(filesBelow(game.app.path()),
              (std::map<std::string, std::string>{{"unitpics/ARMCV.PCX", "game picture"},
                                                  {"unitpics/ArmVP.PCX", "mod picture"},
                                                  {"units/ARMCV.FBI", "loose"},
                                                  {"units/ARMVP.FBI", "mod factory"},
                                                  {"units/CORCV.FBI", "game"}}));
    // Three loose files are taken (armcv.fbi, ARMVP.FBI, ArmVP.PCX). ARMCV.FBI counts once among
    // the replaced although it was written three times.
    EXPECT_EQ(
        outcome.sources,
        (RunSummary{
            .archives = 2, .unitFiles = 3, .pictures = 2, .replaced = 1, .takenBack = 0, .looseFiles = 3}));
    // The loose files get their own part of the summary, after the archives.
    EXPECT_EQ(
        runSummaryText(outcome.sources),
        "Last extraction: 3 unit files and 2 pictures from 2 archives and 3 loose files; 1 file replaced "
        "by a later archive");
    // The record says "loose file" where an archive's name stands, and the path below the game folder.
    EXPECT_EQ(readBytes(game.app.path() / "UnitSources.txt"),
              kRecordHead +
                  "# last run: archives 2, unit files 3, pictures 2, replaced 1, loose files 3\n"
                  "unitpics/ARMCV.PCX\ttotala1.hpi\tunitpics\\ARMCV.PCX\t\n"
                  "unitpics/ArmVP.PCX\tloose file\tUNITPICS\\ArmVP.PCX\t\n"
                  "units/ARMCV.FBI\tloose file\tUnits\\armcv.fbi\ttotala1.hpi;rev31.gp3\n"
                  "units/ARMVP.FBI\tloose file\tUnits\\ARMVP.FBI\t\n"
                  "units/CORCV.FBI\ttotala1.hpi\tunits\\CORCV.FBI\t\n");
    // The record read back holds the same counts the run returned.
    const UnitSources record = readUnitSources(core::AppFolder(game.app.path()));
    EXPECT_EQ(record.lastRun, outcome.sources);
    ASSERT_NE(record.find("units/ARMCV.FBI"), nullptr);
    // Every step of the file's history is named, the loose copy last.
    EXPECT_EQ(unitSourceText(*record.find("units/ARMCV.FBI")),
              "From totala1.hpi, replaced by rev31.gp3, replaced by a loose file");
}

// Loose files and an application folder before the run, and which of them the run must take, skip
// or name.
struct LooseCase {
    const char* name;
    ExtractionChoice choice;
    std::vector<std::string> checked;
    std::map<std::string, std::string> loose;   // files below the game folder
    std::map<std::string, std::string> before;  // the application folder before the run
    std::map<std::string, std::string> after;   // and after it (the record left out)
    std::vector<std::string> oversized;
    std::vector<std::string> clashing;
    friend void PrintTo(const LooseCase& c, std::ostream* os) { *os << c.name; }
};

class LooseFiles : public testing::TestWithParam<LooseCase> {};

// Each case has x.ufo in the TA folder besides its loose files.
TEST_P(LooseFiles, AreTakenAsArchiveEntriesAre) {
    const LooseCase& c = GetParam();
    Game game;
    game.archive("x.ufo");
    for (const auto& [path, bytes] : c.loose)
        game.ta.write(path, bytes);
    for (const auto& [path, bytes] : c.before)
        game.app.write(path, bytes);
    // The oversized and clashing loose files are named as archive entries are, with "(loose file)"
    // in place of the archive.
    const auto outcome = game.extract(c.choice, c.checked);
    EXPECT_EQ(outcome.oversized, c.oversized);
    EXPECT_EQ(outcome.clashing, c.clashing);
    EXPECT_EQ(filesBelow(game.app.path()), c.after);
}

// One byte over the largest unit file.
const std::string kLargeUnitFile(static_cast<std::size_t>(core::kLargestUnitFile) + 1, 'x');

// Loose files are taken only with --others outside the advanced mode. A loose unit file over the
// limit is skipped and named. A cache folder standing where a loose file goes is kept, and the
// file is named as clashing while B.FBI is still taken.
INSTANTIATE_TEST_SUITE_P(
    Runs, LooseFiles,
    testing::Values(
        LooseCase{"NotWithoutOtherUnits",
                  {.original = true, .patch = true},
                  {},
                  {{"units/A.FBI", "loose"}},
                  {},
                  {},
                  {},
                  {}},
        LooseCase{"NotInTheAdvancedMode",
                  {.others = true, .advanced = true},
                  {"x.ufo"},
                  {{"units/A.FBI", "loose"}},
                  {},
                  {{"units/x.ufo.FBI", "x.ufo"}},
                  {},
                  {}},
        // The same cap as an archive's entries: a unit file over 1 MiB is skipped and named.
        LooseCase{"TooLargeIsSkippedAndNamed",
                  {.others = true},
                  {},
                  {{"units/BIG.FBI", kLargeUnitFile}, {"units/A.FBI", "loose"}},
                  {},
                  {{"units/A.FBI", "loose"}, {"units/x.ufo.FBI", "x.ufo"}},
                  {"units\\BIG.FBI (loose file)"},
                  {}},
        // A folder of the unit cache where the loose file goes stays; the file is named.
        LooseCase{"AFolderWhereItGoes",
                  {.others = true},
                  {},
                  {{"units/A.FBI", "loose"}, {"units/B.FBI", "b"}},
                  {{"units/a.fbi/inner.txt", "kept"}},
                  {{"units/B.FBI", "b"}, {"units/a.fbi/inner.txt", "kept"}, {"units/x.ufo.FBI", "x.ufo"}},
                  {},
                  {"units\\A.FBI (loose file)"}}),
    test::CaseName());

// When the game folder is the application folder, its loose files are the unit cache itself:
// they stay as they are and are not put on record as loose files.
TEST(ExtractionRunLooseFiles, TheUnitCacheItselfIsNoLooseFile) {
    // One folder is both the TA folder and the application folder.
    TempFolder folder;
    folder.write("totala.exe", "game");
    folder.write("units/A.FBI", "cached");
    folder.write("unitpics/A.PCX", "cached picture");
    RecordingPrompts prompts;
    ExtractionRun run(core::AppFolder(folder.path()), prompts);
    // --others with no list makes the run consider the folder's loose files, which here are the
    // cache itself.
    const auto outcome = run.run(folder.path(), {.others = true}, {}, {});
    // Nothing is written: the files are already where they would go.
    EXPECT_FALSE(outcome.wroteFiles);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(filesBelow(folder.path()),
              (std::map<std::string, std::string>{
                  {"totala.exe", "game"}, {"unitpics/A.PCX", "cached picture"}, {"units/A.FBI", "cached"}}));
    // The cached file gets no record line as a loose file.
    EXPECT_EQ(readUnitSources(core::AppFolder(folder.path())).find("units/A.FBI"), nullptr);
}

// The paths are relative, since the text only names the folder and does not look at it.
TEST(ExtractionRunMissing, NamesEachArchiveAndWhatItHolds) {
    const fs::path ta = fs::path("games") / "ta";
    // The restart flag picks the closing sentence. Core Contingency's archive is described by what
    // it holds.
    EXPECT_EQ(missingArchivesText({"ccdata.ccx"}, {}, ta, true),
              "ccdata.ccx, the Core Contingency units, is not in " + ta.string() +
                  ": it is not installed there, and nothing of it was extracted.\r\nThe rest was extracted.");
    // Game archives are described in any case of their names; others are named bare. The
    // unreadable archives follow the missing ones.
    EXPECT_EQ(
        missingArchivesText({"TOTALA1.HPI", "rev31.gp3", "x.ufo"}, {"bad.hpi"}, ta, false),
        "TOTALA1.HPI, the game's own units, is not in " + ta.string() +
            ": it is not installed there, and nothing of it was extracted.\r\n"
            "rev31.gp3, the 3.1 patch, is not in " +
            ta.string() +
            ": it is not installed there, and nothing of it was extracted.\r\n"
            "x.ufo is not in " +
            ta.string() +
            ": it is not installed there, and nothing of it was extracted.\r\n"
            "bad.hpi cannot be read as an archive of the game (it may be damaged, or another kind of file): "
            "nothing of it was extracted.\r\nNothing was extracted.");
}

// Core Contingency ticked without ccdata.ccx: the rest is extracted and loaded, and the message
// at the end names the missing archive; nothing is shown while the run goes on.
TEST(ExtractionRunMissing, TheRestIsExtractedAndTheMissingOneNamedAtTheEnd) {
    // ccdata.ccx is chosen but never written.
    Game game;
    game.archive("totala1.hpi");
    game.archive("rev31.gp3");
    std::size_t shownDuringTheRun = 0;
    // Records how many statuses had been given when the message was shown.
    game.prompts.onMessage = [&](const Shown&) { shownDuringTheRun = game.statuses.size(); };
    const auto outcome = game.extract({.original = true, .cc = true, .patch = true});
    EXPECT_TRUE(outcome.restartRequired());
    EXPECT_EQ(outcome.missing, std::vector<std::string>{"ccdata.ccx"});
    EXPECT_EQ(game.prompts.messages,
              (std::vector<Shown>{{"Archives Not Extracted",
                                   missingArchivesText({"ccdata.ccx"}, {}, game.ta.path(), true)}}));
    // Every status, the closing blank one included, came before the message.
    EXPECT_EQ(shownDuringTheRun, game.statuses.size());  // after the last status
    EXPECT_EQ(filesBelow(game.app.path()),
              (std::map<std::string, std::string>{{"units/rev31.gp3.FBI", "rev31.gp3"},
                                                  {"units/totala1.hpi.FBI", "totala1.hpi"}}));
}

// A patched cache, then the game's archive alone: the run says first which of the patch's files
// it takes back, and goes on only when told to.
struct TakeBackCase {
    // A second run over a cache that the patch and a loose file have already written to.
    const char* name;
    ExtractionChoice choice;
    std::vector<std::string> checked;
    core::Prompts::Answer answer;
    std::vector<TakenBack> asked;  // empty: no question
    bool extracted;
    friend void PrintTo(const TakeBackCase& c, std::ostream* os) { *os << c.name; }
};

class TakeBack : public testing::TestWithParam<TakeBackCase> {};

// The question must come before any file is written, and No must leave the cache and its record as
// they were.
TEST_P(TakeBack, IsSaidBeforeTheRun) {
    const TakeBackCase& c = GetParam();
    Game game;
    game.ta.write("totala1.hpi", HpiWriter()
                                     .addFile("units\\ARMCV.FBI", "game")
                                     .addFile("units\\ARMDRILL.FBI", "game")
                                     .addFile("units\\CORCV.FBI", "game")
                                     .build());
    game.ta.write(
        "rev31.gp3",
        HpiWriter().addFile("units\\ARMDRILL.FBI", "patch").addFile("units\\armcv.fbi", "patch").build());
    // A loose copy of CORCV.FBI, taken by the first run with --others.
    game.ta.write("units/CORCV.FBI", "loose");
    // The first run writes the patch's ARMCV and ARMDRILL and the loose CORCV over the game's
    // copies.
    ASSERT_TRUE(game.extract({.original = true, .others = true, .patch = true}).restartRequired());
    const auto before = filesBelow(game.app.path());
    const std::string recordBefore = readBytes(game.app.path() / "UnitSources.txt");

    // The one answer this run can use, if it asks.
    game.prompts.answers.push_back(c.answer);
    const auto outcome = game.extract(c.choice, c.checked);

    // The outcome lists what was taken back even when the answer stops the run.
    EXPECT_EQ(outcome.takenBack, c.asked);
    if (c.asked.empty()) {
        EXPECT_TRUE(game.prompts.questions.empty());
    } else {
        ASSERT_EQ(game.prompts.questions.size(), 1U);
        // The question is the take-back text followed by what No does.
        EXPECT_EQ(game.prompts.questions[0],
                  (Shown{"Extract Earlier Archives",
                         takeBackText(c.asked) +
                             "\r\nExtract all the same? No stops before anything is extracted."}));
    }
    // A No that stops the run counts as cancelled; a run that asks nothing and goes on is not.
    EXPECT_EQ(outcome.cancelled, !c.extracted);
    if (!c.extracted) {
        // Stopped before anything happened.
        EXPECT_TRUE(outcome.archives.empty());
        EXPECT_EQ(filesBelow(game.app.path()), before);
        EXPECT_EQ(readBytes(game.app.path() / "UnitSources.txt"), recordBefore);
        return;
    }
    EXPECT_TRUE(outcome.restartRequired());
    // Whether this case takes back the patch's files, which decides which ARMDRILL.FBI must
    // remain.
    const bool patchTakenBack = std::any_of(c.asked.begin(), c.asked.end(), [](const TakenBack& archive) {
        return archive.archive == "rev31.gp3";
    });
    // ARMDRILL.FBI is back to the game's copy only when the patch's files were taken back.
    EXPECT_EQ(readBytes(game.app.path() / "units" / "ARMDRILL.FBI"), patchTakenBack ? "game" : "patch");
    if (!c.asked.empty()) {
        std::size_t takenBack = 0;
        for (const TakenBack& archive : c.asked)
            takenBack += archive.files.size();
        // The summary counts each file taken back, 3 in the cases that take back both the patch's
        // and the loose file's.
        EXPECT_EQ(outcome.sources.takenBack, takenBack);
        EXPECT_NE(runSummaryText(outcome.sources).find("replaced by an earlier archive"), std::string::npos);
    }
}

// The patch's files that the main archive takes back: "units\\armcv.fbi" is recorded as
// units/ARMCV.FBI.
const TakenBack kPatchFiles{"rev31.gp3", {"units/ARMCV.FBI", "units/ARMDRILL.FBI"}};
// The loose file is named by "loose file" where an archive would stand.
const TakenBack kLooseFiles{"loose file", {"units/CORCV.FBI"}};

// The main archive alone takes back both the patch's files and the loose one. With the patch
// chosen too, only the loose file comes back. With everything, nothing is asked, even though the
// queued answer is No. In the advanced mode the list order puts the main archive after the patch.
INSTANTIATE_TEST_SUITE_P(
    Runs, TakeBack,
    testing::Values(TakeBackCase{"GameArchiveAloneStopped",
                                 {.original = true},
                                 {},
                                 core::Prompts::Answer::No,
                                 {kPatchFiles, kLooseFiles},
                                 false},
                    TakeBackCase{"GameArchiveAloneGoesOn",
                                 {.original = true},
                                 {},
                                 core::Prompts::Answer::Yes,
                                 {kPatchFiles, kLooseFiles},
                                 true},
                    // The patch comes after the game's archive: nothing of it is taken back.
                    TakeBackCase{"WithThePatch",
                                 {.original = true, .patch = true},
                                 {},
                                 core::Prompts::Answer::Yes,
                                 {kLooseFiles},
                                 true},
                    TakeBackCase{"Everything",
                                 {.original = true, .others = true, .patch = true},
                                 {},
                                 core::Prompts::Answer::No,
                                 {},
                                 true},
                    // By hand, in the list's order: the game's archive after the patch takes its files back.
                    TakeBackCase{"AdvancedInListOrder",
                                 {.advanced = true},
                                 {"rev31.gp3", "totala1.hpi"},
                                 core::Prompts::Answer::Yes,
                                 {kPatchFiles, kLooseFiles},
                                 true}),
    test::CaseName());

// Each archive gets one line: up to five files are named and the rest are counted, as in "and 2
// more". A count of one is singular, and the loose files read "1 loose file" instead of "of loose
// file".
TEST(TakeBackText, NamesTheFirstFilesOfEachArchive) {
    EXPECT_EQ(takeBackText({{"rev31.gp3",
                             {"units/A.FBI", "units/B.FBI", "units/C.FBI", "units/D.FBI", "units/E.FBI",
                              "units/F.FBI", "units/G.FBI"}},
                            {"loose file", {"units/H.FBI"}},
                            {"x.ufo", {"unitpics/X.PCX"}}}),
              "Extracting the archives chosen takes these files back to the copies of earlier archives:\r\n"
              "7 files of rev31.gp3: units/A.FBI, units/B.FBI, units/C.FBI, units/D.FBI, units/E.FBI and 2 "
              "more.\r\n"
              "1 loose file: units/H.FBI.\r\n"
              "1 file of x.ufo: unitpics/X.PCX.");
}

}  // namespace
}  // namespace velmora::extract
