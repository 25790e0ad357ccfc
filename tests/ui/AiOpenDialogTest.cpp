// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "profile/AiTextReading.h"
#include "ui/AiOpenDialog.h"
#include "ui/AiPreviewDialog.h"
#include "ui/ProgramSettings.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace velmora::test {
namespace {
namespace fs = std::filesystem;

// ARMCOM with a stored profile, CORAK without; the text also gives CORAK limits per difficulty
// and names a category, an unknown name and a damaged line.
class AiOpen : public WindowTest {
protected:
    // ARMCOM's Category field holds "ARM COMMANDER;" and CORAK's holds "CORE LEVEL1;", so those
    // words can stand for the units' categories in the text.
    AiOpen() {
        folder.addUnit("ARMCOM.fbi",
                       withCategories(unitFields("ARMCOM", "ARM", "COMMANDER"), "ARM COMMANDER"));
        folder.addUnit("CORAK.fbi", withCategories(unitFields("CORAK", "CORE", "KBOT"), "CORE LEVEL1"));
        // The store has a section only for ARMCOM, keyed with the ";" the UnitName value carries.
        // The store keeps weights at ten times the text's value, so Weight=10 shows in the dialog
        // as 1, and 0.25 is later stored as 2.5.
        folder.write("UnitInfo.dat", "[Info]\r\nVersion=2.0\r\n[ARMCOM;]\r\nWeight=10\r\nLimit=7\r\nBuildMe=0\r\n");
        text = folder.write(
            "ai.txt",
            "Weight ARMCOM 0.25\r\nWeight KBOT 0.2\r\nWeight NOBODY 1\r\n"
            "Limit CORAK x\r\nplan easy\r\nLimit CORAK 3\r\nplan medium hard\r\nLimit CORAK 5\r\n");
    }

    // Takes the fields by value and appends a Category line with its ";", leaving the caller's
    // list as it was.
    static UnitFields withCategories(UnitFields fields, const std::string& words) {
        fields.emplace_back("Category", words + ";");
        return fields;
    }

    std::string values(std::string_view unitKey) const {
        const core::ProfileFile store(folder.app().path(core::kProfileStore));
        return store.value(unitKey, "Weight") + ' ' + store.value(unitKey, "Limit") + ' ' +
               store.value(unitKey, "BuildMe");
    }

    // Presses `button` of the dialog once it shows.
    static void press(QPushButton* ui::AiOpenDialog::*button) {
        // A zero-delay timer fires once an event loop runs, which here is the dialog's own modal
        // loop, so by then the dialog is the active modal widget. The press must therefore be
        // queued before the call that shows the dialog.
        QTimer::singleShot(0, [button] {
            auto* dialog = qobject_cast<ui::AiOpenDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->*button, Qt::LeftButton);
        });
    }

    fs::path text;
};

TEST_F(AiOpen, TheDialogShowsEachChangeAndWhatIsLeftOut) {
    const auto plan = profile::planAiTextFile(folder.app(), text);
    ASSERT_TRUE(plan);
    ui::AiOpenDialog dialog(*plan, std::nullopt, QString::fromStdString(text.string()));
    EXPECT_EQ(dialog.windowTitle(), "Open AI Text - ai.txt");
    ASSERT_EQ(dialog.changesTable->rowCount(), 2);
    const auto row = [&](int r) {
        QStringList cells;
        for (int c = 0; c < dialog.changesTable->columnCount(); ++c) cells << dialog.changesTable->item(r, c)->text();
        return cells.join('|');
    };
    // The weight as the text has it, not rounded to a tenth; no limit where the text gives none.
    EXPECT_EQ(row(0),
              QString::fromUtf8("ARMCOM|1 \u2192 0.25|7 \u2192 game default|No \u2192 Yes|Weight 0.25"));
    EXPECT_EQ(row(1),
              QString::fromUtf8("CORAK|none \u2192 game default|none \u2192 5 (easy: 3)|none \u2192 Yes|"
                                "Limit easy 3, medium 5, hard 5"));
    EXPECT_TRUE(dialog.summaryLabel->text().startsWith("2 of the 2 cached units named change"));
    EXPECT_TRUE(dialog.summaryLabel->text().endsWith("are kept per difficulty."))
        << dialog.summaryLabel->text().toStdString();
    EXPECT_EQ(
        dialog.notesText->toPlainText(),
        "Names with no unit file in the cache (the game uses such a line when it has that unit; Velmora "
        "keeps it in the file):\n  line 2: KBOT\n  line 3: NOBODY\n\n"
        "Lines that could not be read (left out):\n  line 4: the value is not a whole number: Limit "
        "CORAK x\n");
    EXPECT_TRUE(dialog.applyButton->isEnabled());

    // After applying, a second plan of the same text finds nothing to change.
    ASSERT_TRUE(profile::applyAiTextPlan(folder.app(), *plan));
    ui::AiOpenDialog again(*profile::planAiTextFile(folder.app(), text), std::nullopt, "ai.txt");
    EXPECT_EQ(again.changesTable->rowCount(), 0);
    // Apply makes a text that changes nothing the working text.
    EXPECT_TRUE(again.applyButton->isEnabled());
    EXPECT_TRUE(again.summaryLabel->text().contains("Apply makes it the text you work on."));
}

TEST_F(AiOpen, LinesForWholeCategoriesAreListedApart) {
    folder.write("ai.txt", "Weight LEVEL1 0.5\r\nWeight CORAK 1\r\nWeight TANK 1\r\n");
    ui::AiOpenDialog dialog(*profile::planAiTextFile(folder.app(), text), std::nullopt, "ai.txt");
    EXPECT_EQ(
        dialog.notesText->toPlainText(),
        "Lines for whole categories (taken in as yours to set under AI Text Category Words):\n  line 1: Weight "
        "LEVEL1 "
        "0.5\n\n"
        "Names with no unit file in the cache (the game uses such a line when it has that unit; Velmora "
        "keeps "
        "it in the file):\n  line 3: TANK\n\n"
        "Units whose category line comes first (the game takes the category's value; the cell shows it, "
        "marked *):\n  line 2: Weight CORAK: line 1 (Weight LEVEL1 0.5) comes first in easy, medium and "
        "hard, so "
        "the game takes its value\n");
}

TEST_F(AiOpen, ApplyStoresTheChangesAndCancelWritesNothing) {
    const TempFolder gameRoot;
    const fs::path game = gameRoot.path() / "TA";
    fs::create_directories(game / "AI");
    // The saved game folder makes the file dialog open in its AI folder.
    ui::ProgramSettings::save(ui::ProgramSettings::kPathsSection, ui::ProgramSettings::kGameFolderKey,
                              QString::fromStdString(game.string()));
    // The store before any attempt, used to show that Cancel writes nothing.
    const std::string before = folder.store();
    prompts.fileNames = {QString::fromStdString(text.string())};
    // Queued first, because openAiText shows the dialog modally and returns only once it closes.
    press(&ui::AiOpenDialog::cancelButton);
    EXPECT_FALSE(ui::openAiText(nullptr, folder.app(), prompts));
    EXPECT_EQ(folder.store(), before);
    ASSERT_EQ(prompts.fileDialogs.size(), 1u);
    EXPECT_EQ(prompts.fileDialogs[0].initialFolder.toStdString(), (game / "AI").string());  // the game's ai folder

    // The same file again, this time applied.
    prompts.fileNames = {QString::fromStdString(text.string())};
    press(&ui::AiOpenDialog::applyButton);
    EXPECT_TRUE(ui::openAiText(nullptr, folder.app(), prompts));
    // ARMCOM's 0.25 is stored as 2.5 with no limit of its own. CORAK keeps the medium and hard
    // limit 5 as Limit, and its easy 3 apart as LimitEasy.
    EXPECT_EQ(values("ARMCOM;"), "2.5 default 1");
    EXPECT_EQ(values("CORAK;"), "default 5 1");
    EXPECT_EQ(stored(folder, "CORAK;", "LimitEasy"), "3");
    EXPECT_TRUE(prompts.messages.empty());

    EXPECT_FALSE(ui::openAiText(nullptr, folder.app(), prompts));  // the file choice cancelled
}

// The text is applied first, so the only difference left is CORAK's stored weight 7, which the
// text receives as 0.7.
TEST_F(AiOpen, SaveIntoTheTextShowsTheChangeMarkedAndKeepsTheOldFile) {
    ASSERT_TRUE(profile::applyAiTextPlan(folder.app(), *profile::planAiTextFile(folder.app(), text)));
    const std::string original = folder.read("ai.txt");
    start();
    ASSERT_TRUE(profile::writeThrough(folder.app(), "CORAK;", "Weight", 7));
    prompts.fileNames = {QString::fromStdString(text.string())};
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<ui::AiPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        shown = true;
        EXPECT_EQ(preview->windowTitle(), "Save Into AI Text - ai.txt");
        EXPECT_TRUE(preview->textEdit->isReadOnly());
        // markedLines counts from 1 and findBlockByNumber from 0, so both name the fourth line:
        // the new weight, placed after the last unit weight line.
        EXPECT_EQ(preview->markedLines(), std::vector<int>{4});  // after the last unit weight
        EXPECT_EQ(preview->textEdit->document()->findBlockByNumber(3).text(), "Weight CORAK 0.7");
        ASSERT_EQ(preview->notesList->count(), 1);
        EXPECT_EQ(preview->notesList->item(0)->text(),
                  "Saving into the file: 1 line new or changed. New and changed lines are marked.");
        preview->saveButton->click();
        // Once saved, Save is disabled.
        EXPECT_FALSE(preview->saveButton->isEnabled());
        EXPECT_TRUE(preview->statusLine->currentMessage().startsWith("Saved into "));
        preview->closeButton->click();
    });
    window->commands().saveIntoAiText->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompts.messages.empty());
    // The text as it was before saving is kept in ai.txt.bak. The new text is the old one with the
    // single line inserted before "Limit CORAK x".
    EXPECT_EQ(folder.read("ai.txt.bak"), original);
    std::string expected = original;
    expected.insert(expected.find("Limit CORAK x"), "Weight CORAK 0.7\r\n");
    EXPECT_EQ(folder.read("ai.txt"), expected);
}

// A read-only text is saved into only once the player answers Yes; No leaves it as it is.
TEST_F(AiOpen, SaveIntoAReadOnlyTextAsksFirst) {
#ifdef _WIN32
    GTEST_SKIP() << "a read-only file on Windows is replaced only once its attribute is cleared";
#endif
    ASSERT_TRUE(profile::applyAiTextPlan(folder.app(), *profile::planAiTextFile(folder.app(), text)));
    const std::string original = folder.read("ai.txt");
    // Leaves only the owner's read permission.
    fs::permissions(text, fs::perms::owner_read, fs::perm_options::replace);
    start();
    ASSERT_TRUE(profile::writeThrough(folder.app(), "CORAK;", "Weight", 7));
    // No is answered first and leaves the file as it was; then Yes saves into it. Each round must
    // ask exactly one question.
    for (const auto answer : {core::Prompts::Answer::No, core::Prompts::Answer::Yes}) {
        prompts.fileNames = {QString::fromStdString(text.string())};
        prompts.answers = {answer};
        prompts.questions.clear();
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<ui::AiPreviewDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            preview->saveButton->click();
            // Save stays enabled after No, since nothing was saved.
            EXPECT_EQ(preview->saveButton->isEnabled(), answer == core::Prompts::Answer::No);
            preview->closeButton->click();
        });
        window->commands().saveIntoAiText->trigger();
        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_NE(prompts.questions[0].text.find("is read-only.\r\nSave into it all the same?"),
                  std::string::npos)
            << prompts.questions[0].text;
        EXPECT_EQ(prompts.questions[0].title, "Save Into AI Text");
        EXPECT_EQ(folder.read("ai.txt") == original, answer == core::Prompts::Answer::No);
    }
    EXPECT_TRUE(prompts.messages.empty());
    // Saving after Yes keeps the file's read-only permission.
    EXPECT_EQ(fs::status(text).permissions() & fs::perms::all, fs::perms::owner_read);
    fs::permissions(text, fs::perms::owner_write, fs::perm_options::add);
}

// A unit whose weight differs by difficulty gets its lines in plan sections; a line for its whole
// category before them wins in the game, and the preview says so.
TEST_F(AiOpen, SaveIntoSaysWhereALineForTheCategoryComesFirst) {
    const fs::path blanket = folder.write("blanket.txt", "Weight CORE 0.2\r\nplan easy\r\nLimit CORAK 3\r\n");
    start();
    ASSERT_TRUE(profile::writeThrough(folder.app(), "CORAK;", "BuildMe", 1));
    ASSERT_TRUE(profile::writeThrough(folder.app(), "CORAK;", "Weight", 7));
    // The easy weight 3 differs from the weight 7 for the other difficulties, so CORAK's weight
    // needs plan sections.
    ASSERT_TRUE(profile::writeThrough(folder.app(), "CORAK;", "Weight", 3, profile::Difficulty::Easy));
    prompts.fileNames = {QString::fromStdString(blanket.string())};
    QStringList notes;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<ui::AiPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        for (int i = 0; i < preview->notesList->count(); ++i) notes << preview->notesList->item(i)->text();
        preview->closeButton->click();
    });
    window->commands().saveIntoAiText->trigger();
    EXPECT_TRUE(notes.filter("Weight CORAK: line 1 (Weight CORE 0.2) comes first in easy, so the game takes its value")
                    .size() == 1)
        << notes.join('\n').toStdString();
    // The medium and hard lines go into sections of their own at the end, each noted.
    EXPECT_EQ(notes.filter("(Weight CORE 0.2) comes first in").size(), 3) << notes.join('\n').toStdString();
}

TEST_F(AiOpen, AFileThatIsNoTextIsOneMessageAndNoDialog) {
    const std::string before = folder.store();
    // A file holding a NUL byte, built with an explicit length of 7 so the NUL is kept, and a
    // folder in place of a file. Each must give one message, no dialog and no change to the store.
    for (const fs::path& file : {folder.write("bin.txt", std::string("Weight\0", 7)), folder.root() / "units"}) {
        prompts.messages.clear();
        prompts.fileNames = {QString::fromStdString(file.string())};
        EXPECT_FALSE(ui::openAiText(nullptr, folder.app(), prompts));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].text.starts_with("The AI text could not be opened.\r\n")) << prompts.messages[0].text;
        EXPECT_EQ(prompts.messages[0].title, "Open AI Text");
    }
    EXPECT_EQ(folder.store(), before);
}

}  // namespace
}  // namespace velmora::test
