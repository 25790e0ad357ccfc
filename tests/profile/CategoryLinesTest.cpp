// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/CategoryLines.h"

#include "app/Cli.h"
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"
#include "profile/AiText.h"
#include "profile/AiTextReading.h"
#include "profile/EditHistory.h"
#include "profile/ProfileTransfer.h"
#include "profile/UnitProfile.h"
#include "support/CliRun.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

namespace velmora::profile {
namespace {
using test::UnitFolder;

// ARM: ARMSOLAR (ENERGY), ARMMEX (METAL); CORE: CORSOLAR (energy, in small letters).
void addUnits(const UnitFolder& folder) {
    // Each unit gets a Category field of its side, its words and LEVEL1, so add("ARMSOLAR", "ARM",
    // "ENERGY") writes "ARM ENERGY LEVEL1;" beside the fields test::unitFields gives it.
    const auto add = [&](std::string_view name, std::string_view side, std::string_view words) {
        auto fields = test::unitFields(name, side, "BUILDING");
        fields.emplace_back("Category", std::string(side) + " " + std::string(words) + " LEVEL1;");
        folder.addUnit(std::string(name) + ".fbi", fields);
    };
    add("ARMSOLAR", "ARM", "ENERGY");
    add("ARMMEX", "ARM", "METAL");
    // The lower-case word shows that category words are matched and listed without regard to case:
    // ENERGY appears only once in the lists below.
    add("CORSOLAR", "CORE", "energy");
}

// Puts --app-folder and the test folder's root before the given arguments, so every run reads and
// writes that folder's store and unit cache.
test::CliRun cli(const UnitFolder& folder, std::vector<std::string> args) {
    args.insert(args.begin(), {"--app-folder", folder.root().string()});
    return test::runCliCapturing("/nonexistent", args);
}

// Reads the category lines back from the profile store file on disk, through the same ProfileFile
// path the program uses.
std::vector<AiBlanketValues> stored(const UnitFolder& folder) {
    return storedCategoryLines(core::ProfileFile(folder.app().path(core::kProfileStore)));
}

TEST(CategoryWords, AreAllTheSidesAndTheWordsOfTheUnitsCategoryFields) {
    UnitFolder folder;
    addUnits(folder);
    const core::UnitIndex& units = core::UnitIndex::refreshed(folder.app());
    // Expected: the words of all units' Category fields, upper-cased, sorted, each once, with ALL
    // added though no unit carries it. An empty side takes every side, and "core" narrows the list
    // to CORSOLAR's words.
    EXPECT_EQ(aiCategoryWords(units, ""),
              (std::vector<std::string>{"ALL", "ARM", "CORE", "ENERGY", "LEVEL1", "METAL"}));
    EXPECT_EQ(aiCategoryWords(units, "core"), (std::vector<std::string>{"ALL", "CORE", "ENERGY", "LEVEL1"}));
    EXPECT_TRUE(isAiCategoryWord(units, "Metal"));
    EXPECT_FALSE(isAiCategoryWord(units, "PLANT"));

    // Builds a selection of the three units by file name only and returns the names of those the
    // word reaches, each followed by a space, so an empty string means none.
    const auto reached = [&](std::string_view word) {
        std::vector<core::SelectedUnit> all;
        for (const char* name : {"ARMMEX.fbi", "ARMSOLAR.fbi", "CORSOLAR.fbi"})
            all.emplace_back().fileName = name;
        std::string names;
        for (const auto& unit : unitsReachedBy(units, all, word))
            names += unit.fileName + " ";
        return names;
    };
    // A word reaches units through their Category field in any case, a side word reaches the units
    // of that side, and ALL reaches all three. The order is that of the selection passed in.
    EXPECT_EQ(reached("energy"), "ARMSOLAR.fbi CORSOLAR.fbi ");
    EXPECT_EQ(reached("ARM"), "ARMMEX.fbi ARMSOLAR.fbi ");
    EXPECT_EQ(reached("all"), "ARMMEX.fbi ARMSOLAR.fbi CORSOLAR.fbi ");
    EXPECT_EQ(reached("PLANT"), "");
}

TEST(CategoryLines, AreStoredPerWordAndDifficultyAndEachChangeIsOneUndoStep) {
    UnitFolder folder;
    addUnits(folder);
    // With no difficulty given, the line holds for every difficulty, which is why it is read below
    // at Medium; "0.250" is kept as "0.25".
    ASSERT_TRUE(setCategoryLine(folder.app(), "energy", AiKeyword::Weight, "0.250"));
    ASSERT_TRUE(setCategoryLine(folder.app(), "ARM", AiKeyword::Limit, "3", Difficulty::Hard));
    EditHistory history;
    // Recording the change under a label makes it one undo step. "arm" in lower case names the ARM
    // line set just before, so the store still holds only two lines.
    history.record("Limit ARM", [&] {
        ASSERT_TRUE(setCategoryLine(folder.app(), "arm", AiKeyword::Limit, "default", Difficulty::Easy));
    });
    core::ProfileFile::forget(folder.app().path(core::kProfileStore));  // as after a restart
    auto lines = stored(folder);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].word, "ENERGY");
    EXPECT_EQ(lines[0].at(AiKeyword::Weight, Difficulty::Medium), "0.25");
    // nullopt means a keyword has no entry at that difficulty. The empty string at Easy, from
    // setting "default", is a distinct state that the undo below turns back into nullopt.
    EXPECT_EQ(lines[0].at(AiKeyword::Limit, Difficulty::Medium), std::nullopt);
    EXPECT_EQ(lines[1].word, "ARM");
    EXPECT_EQ(lines[1].at(AiKeyword::Limit, Difficulty::Easy), "");  // no line
    EXPECT_EQ(lines[1].at(AiKeyword::Limit, Difficulty::Medium), std::nullopt);
    EXPECT_EQ(lines[1].at(AiKeyword::Limit, Difficulty::Hard), "3");
    // The lines live in an "[AI Categories]" section of the store file.
    EXPECT_NE(folder.store().find("[AI Categories]"), std::string::npos);

    ASSERT_TRUE(history.undo());
    EXPECT_EQ(stored(folder)[1].at(AiKeyword::Limit, Difficulty::Easy), std::nullopt);

    // Refused, nothing stored.
    const std::string before = folder.store();
    // Each refusal is a usage error: a limit must be whole, a weight takes a dot and not a comma,
    // and a word holding "=" is not taken.
    EXPECT_EQ(setCategoryLine(folder.app(), "ENERGY", AiKeyword::Limit, "2.5").error().kind,
              ErrorKind::Usage);
    EXPECT_EQ(setCategoryLine(folder.app(), "ENERGY", AiKeyword::Weight, "0,25").error().kind,
              ErrorKind::Usage);
    EXPECT_EQ(setCategoryLine(folder.app(), "A=B", AiKeyword::Weight, "1").error().kind, ErrorKind::Usage);
    EXPECT_EQ(folder.store(), before);
}

TEST(CategoryLines, FollowTheOpenedTextAndAreWrittenBack) {
    UnitFolder folder;
    addUnits(folder);
    // METAL is set before the text is opened and the text does not name it, so the merge below
    // must keep it.
    ASSERT_TRUE(setCategoryLine(folder.app(), "METAL", AiKeyword::Weight, "0.1"));
    // "Weight ARMSOLAR 1" names a unit, not a category word, so it adds no category line. "plan
    // hard" makes the Limit ARM line after it hold for the hard difficulty only.
    const std::string text = "Weight ARMSOLAR 1\r\nWeight energy 0.25\r\nplan hard\r\nLimit ARM 4\r\n";
    // Merged: the text's words are set as it gives them, the others stay.
    ASSERT_TRUE(applyAiTextPlan(folder.app(), planAiText(folder.app(), text)));
    auto lines = stored(folder);
    // Lines already stored keep their place and the text's words follow in the text's order:
    // METAL, ENERGY, ARM.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].word, "METAL");
    EXPECT_EQ(lines[1].word, "ENERGY");
    // Where the text names a word but gives no value for a keyword or a difficulty, the stored
    // line reads as an empty string there, not as nullopt.
    EXPECT_EQ(lines[1].at(AiKeyword::Weight, Difficulty::Easy), "0.25");
    EXPECT_EQ(lines[1].at(AiKeyword::Limit, Difficulty::Easy), "");
    EXPECT_EQ(lines[2].at(AiKeyword::Limit, Difficulty::Hard), "4");
    EXPECT_EQ(lines[2].at(AiKeyword::Limit, Difficulty::Easy), "");
    // An exported profile carries them.
    const auto profileFile = folder.root() / "mine.vel";
    // The store is stamped with kStoreVersion in its Info section, so the exported profile carries
    // the version that importProfile checks.
    ASSERT_TRUE(core::ProfileFile(folder.app().path(core::kProfileStore))
                    .set(kInfoSection, kVersionKey, kStoreVersion));
    ASSERT_TRUE(exportProfile(folder.app(), profileFile));
    // METAL is cleared after the export, so a 0.1 read after the import can only have come from
    // the profile file.
    ASSERT_TRUE(setCategoryLine(folder.app(), "METAL", AiKeyword::Weight, "default"));
    // value_or turns a failed import into WrongVersion, so any failure also fails the assertion.
    ASSERT_EQ(importProfile(folder.app(), profileFile).value_or(ImportOutcome::WrongVersion),
              ImportOutcome::Imported);
    EXPECT_EQ(stored(folder)[0].at(AiKeyword::Weight, Difficulty::Hard), "0.1");
    // Started from: only the text's.
    ASSERT_TRUE(applyAiTextPlan(folder.app(), planAiText(folder.app(), text, AiOpenMode::StartFrom)));
    lines = stored(folder);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].word, "ENERGY");

    // Saved into the text: the changed line changes where it stands, a removed one goes, nothing else moves.
    const auto file = folder.write("ai/pack.txt", text);
    ASSERT_TRUE(setCategoryLine(folder.app(), "ENERGY", AiKeyword::Weight, "0.5"));
    ASSERT_TRUE(setCategoryLine(folder.app(), "ARM", AiKeyword::Limit, "default", Difficulty::Hard));
    // Expected: the energy line keeps its place and its lower-case spelling but takes 0.5. The
    // Limit ARM line removed by "default" is gone, and the unit line and the plan line stay,
    // though the plan line now heads nothing.
    const auto merged = mergeStoreIntoAiText(folder.app(), file);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->merge.text, "Weight ARMSOLAR 1\r\nWeight energy 0.5\r\nplan hard\r\n");
}

TEST(CategoryLines, OnTheCommandLine) {
    UnitFolder folder;
    addUnits(folder);
    // exclude-all leaves the units without lines of their own, so the effective output below comes
    // from category lines alone.
    ASSERT_EQ(cli(folder, {"exclude-all"}).code, 0);
    auto run = cli(folder, {"category-line", "energy", "Weight", "0.25"});
    EXPECT_EQ(run.code, 0) << run.err;
    // Options may come before the arguments, and the keyword is taken in any case: "limit" is
    // stored as Limit.
    EXPECT_EQ(cli(folder, {"category-line", "--difficulty", "hard", "ARM", "limit", "3"}).code, 0);
    EXPECT_EQ(cli(folder, {"category-line", "METAL", "Limit", "default"}).code, 0);
    run = cli(folder, {"category-lines"});
    // Each line is listed as difficulty ("any" when none was given), upper-cased word, keyword and
    // value, in the order set. A line set to default is listed too.
    EXPECT_EQ(run.out, "any ENERGY Weight 0.25\nhard ARM Limit 3\nany METAL Limit default\n");

    // The columns are difficulty, unit, weight and limit, then the AI-text line numbers that
    // decide the weight and the limit, with "-" where no line does. CORSOLAR gets the energy
    // weight but no limit, because the hard ARM limit does not reach a CORE unit.
    run = cli(folder, {"effective", "--difficulty", "hard"});
    // What the game takes follows: the units carry no line of their own; with a line of one
    // difficulty, every line for a whole category is in the difficulties' sections.
    EXPECT_EQ(run.out,
              "hard\tARMMEX\tdefault\t3\t-\t18\nhard\tARMSOLAR\t0.25\t3\t17\t18\n"
              "hard\tCORSOLAR\t0.25\tdefault\t17\t-\n");

    // An unknown word exits 1, and the message lists the words aiCategoryWords gives for all
    // sides.
    run = cli(folder, {"category-line", "PLANT", "Weight", "1"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(
        run.err,
        "velmora-cli: no cached unit carries the category word \"PLANT\", and it is no side; the words known "
        "are: ALL ARM CORE ENERGY LEVEL1 METAL\n");
    // A negative weight and a keyword other than Weight or Limit are usage errors and exit 2; the
    // listing after them shows that nothing changed.
    EXPECT_EQ(cli(folder, {"category-line", "ENERGY", "Weight", "-1"}).code, 2);
    EXPECT_EQ(cli(folder, {"category-line", "ENERGY", "BuildMe", "1"}).code, 2);
    EXPECT_EQ(cli(folder, {"category-lines"}).out,
              "any ENERGY Weight 0.25\nhard ARM Limit 3\nany METAL Limit default\n");
}

}  // namespace
}  // namespace velmora::profile
