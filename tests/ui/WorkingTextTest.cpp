// SPDX-License-Identifier: GPL-3.0-or-later
// The working text: the AI text the player works on, what the cells say the game takes from it,
// saving into it, the question before a save drops lines, the "All" question, opening a second
// text and the comparison with another text.
#include "WindowFixture.h"

#include "ui/AiCompareDialog.h"
#include "ui/AiOpenDialog.h"
#include "ui/AiPreviewDialog.h"
#include "ui/CategoryLinesPane.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace velmora::test {
namespace {
namespace fs = std::filesystem;

const QString kTitle = QStringLiteral("Total Annihilation Velmora -  v2.0");

// ARM: SOLAR (ENERGY, Category "ARM ENERGY"), TANK1 and TANK2 (TANK); a pack that names them
// through its category lines and holds lines of its own.
class WorkingText : public WindowTest {
protected:
    WorkingText() {
        auto solar = unitFields("SOLAR", "ARM", "ENERGY", "Solar title");
        solar.emplace_back("Category", "ARM ENERGY;");
        folder.addUnit("SOLAR.fbi", solar);
        addUnit("TANK1", "ARM", "TANK");
        addUnit("TANK2", "ARM", "TANK");
        pack = folder.write("ai/pack.txt",
                            "// a community pack\r\nWeight ARM 0.2\r\nWeight TANK1 0.5\r\nLimit ENERGY 3\r\n"
                            "Weight NOBODY 1\r\nplan hard\r\nLimit TANK2 9\r\n");
    }

    // Runs `inDialog` on the modal dialog of type `Dialog` once it shows, while `command` runs.
    template <class Dialog>
    bool whileShown(QAction* command, const std::function<void(Dialog&)>& inDialog) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            inDialog(*dialog);
        });
        command->trigger();
        return shown;
    }

    void openPack(const fs::path& file, bool startFrom = false) {
        prompts.fileNames.push_back(QString::fromStdString(file.string()));
        EXPECT_TRUE(whileShown<ui::AiOpenDialog>(
            window->commands().openAiText, [startFrom](ui::AiOpenDialog& dialog) {
                if (dialog.startFromButton != nullptr)
                    (startFrom ? dialog.startFromButton : dialog.mergeButton)->click();
                dialog.applyButton->click();
            }));
    }

    QString info(int unit) { return grid().cellOf(unit)->infoLabel->text(); }

    // TANK1 has weight 1 in easy and medium, 12.9 in hard; the grid shows it under "All".
    void showTank1WithAHardWeight() {
        folder.write("UnitInfo.dat",
                     "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=10\r\nLimit=2\r\nBuildMe=1\r\n"
                     "WeightHard=129\r\n");
        start();
        pickSide("ARM");
        pickCategory("TANK");
    }

    fs::path pack;
};

TEST_F(WorkingText, TheTitleNamesItAndTheCellsSayWhatTheGameTakesFromIt) {
    start();
    EXPECT_EQ(window->windowTitle(), kTitle);
    pickSide("ARM");
    pickCategory("TANK");
    EXPECT_EQ(info(0), "not included\nWeight: default\nLimit: default\nTANK1");

    openPack(pack);
    EXPECT_EQ(window->windowTitle(), kTitle + " - pack.txt");
    QCoreApplication::processEvents();
    // TANK1's own weight comes after the line for its side: the game takes the side's.
    EXPECT_EQ(info(0), "from ARM\nWeight: 0.2!\nLimit: default\nTANK1");
    EXPECT_TRUE(grid().cellOf(0)->infoLabel->toolTip().contains(
        "Weight in easy, medium and hard: 0.2 from line 2 (Weight ARM 0.2), a line for the whole category "
        "ARM; "
        "it comes before the unit's own line 3 (Weight TANK1 0.5), which the game never reads (!)"))
        << grid().cellOf(0)->infoLabel->toolTip().toStdString();
    // Under "All" the limits per difficulty show side by side; under Hard, hard's alone.
    EXPECT_EQ(info(1), "from ARM\nWeight: 0.2*\nLimit: - / - / 9\nTANK2");
    window->setDifficulty(profile::Difficulty::Hard);
    EXPECT_EQ(info(1), "from ARM\nWeight: 0.2*\nLimit: 9\nTANK2");
    EXPECT_TRUE(window->difficultyNote->isVisible());
    EXPECT_EQ(window->difficultyNote->text(), "Changes apply to hard only");
    window->setDifficulty(std::nullopt);
    EXPECT_FALSE(window->difficultyNote->isVisible());

    // A change shows at once in what the game takes: TANK2's own weight line goes before the line
    // for its side, so the game takes it.
    grid().cellOf(1)->weightSlider->setValue(30);
    window->endMerging();
    QCoreApplication::processEvents();
    EXPECT_EQ(info(1), "\nWeight: 3\nLimit: - / - / 9\nTANK2");

    // The working text is remembered across starts.
    window.reset();
    start();
    EXPECT_EQ(window->windowTitle(), kTitle + " - pack.txt");
}

// An AI text given to the program (velmora pack.txt) opens as Open AI Text opens the file chosen,
// without asking for one; a profile given is imported after Import AI Profile's question.
TEST_F(WorkingText, AFileGivenToTheProgramOpensWithoutAFileDialog) {
    start();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ui::AiOpenDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        dialog->applyButton->click();
    });
    window->openAiTextFile(QString::fromStdString(pack.string()));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompts.fileDialogs.empty());
    EXPECT_EQ(window->windowTitle(), kTitle + " - pack.txt");
    EXPECT_EQ(stored(folder, "TANK1;", "Weight"), "5");

    const auto profile = folder.write("given.vel", "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=42\r\n");
    prompts.answers = {core::Prompts::Answer::Yes};
    window->importProfileFile(QString::fromStdString(profile.string()));
    ASSERT_FALSE(prompts.questions.empty());
    EXPECT_EQ(prompts.questions.back().title, "Are you sure?");
    EXPECT_TRUE(prompts.fileDialogs.empty());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(stored(folder, "TANK1;", "Weight"), "42");
}

TEST_F(WorkingText, SaveAiSavesIntoItKeepingEveryLineItDoesNotOwn) {
    start();
    openPack(pack);
    const std::string before = folder.read("ai/pack.txt");
    ASSERT_TRUE(profile::writeThrough(folder.app(), "TANK1;", "Weight", 7));
    EXPECT_TRUE(whileShown<ui::AiPreviewDialog>(window->commands().saveAi, [](ui::AiPreviewDialog& preview) {
        EXPECT_EQ(preview.windowTitle(), "Save Into AI Text - pack.txt");
        EXPECT_EQ(preview.markedLines(), std::vector<int>{3});
        preview.saveButton->click();
        preview.closeButton->click();
    }));
    std::string expected = before;
    expected.replace(expected.find("TANK1 0.5"), 9, "TANK1 0.7");
    EXPECT_EQ(folder.read("ai/pack.txt"), expected);
    EXPECT_EQ(folder.read("ai/pack.txt.bak"), before);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(WorkingText, ANewTextOverAFileWithLinesOfItsOwnAsksFirst) {
    start();
    ASSERT_TRUE(profile::writeThrough(folder.app(), "TANK1;", "BuildMe", 1));
    ASSERT_TRUE(profile::writeThrough(folder.app(), "TANK1;", "Weight", 7));
    const std::string before = folder.read("ai/pack.txt");
    const auto saveAs = [&](core::Prompts::Answer answer) {
        prompts.fileNames.push_back(QString::fromStdString(pack.string()));
        prompts.answers.push_back(answer);
        QString title;
        EXPECT_TRUE(
            whileShown<ui::AiPreviewDialog>(window->commands().saveAiAs, [&](ui::AiPreviewDialog& preview) {
                preview.saveButton->click();
                title = preview.windowTitle();
                if (title.startsWith("Save Into")) preview.saveButton->click();  // saving into, when offered
                preview.closeButton->click();
            }));
        return title;
    };

    saveAs(core::Prompts::Answer::Cancel);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(
        prompts.questions[0].text,
        "pack.txt holds lines that Velmora does not write: 2 lines for whole categories, 1 comment, 1 line "
        "of a name with no unit file in the cache and 1 plan section.\r\nReplace it by the new text, "
        "dropping "
        "them (the old file is kept as pack.txt.bak the first time)?\r\n\r\nYes: replace it.\r\nNo: save "
        "into it instead, keeping every such line.\r\nCancel: save nothing.");
    EXPECT_EQ(prompts.cancellable, 1);
    EXPECT_FALSE(prompts.fileDialogs.back().confirmReplace);  // the question above is the one asked
    EXPECT_EQ(folder.read("ai/pack.txt"), before);

    // No: the preview turns into the save into the file, which keeps its lines.
    EXPECT_EQ(saveAs(core::Prompts::Answer::No), "Save Into AI Text - pack.txt");
    EXPECT_NE(folder.read("ai/pack.txt").find("Weight ARM 0.2\r\n"), std::string::npos);
    EXPECT_NE(folder.read("ai/pack.txt").find("Weight TANK1 0.7\r\n"), std::string::npos);
    EXPECT_EQ(folder.read("ai/pack.txt.bak"), before);

    // Yes: replaced by the new text; the first old copy stays.
    saveAs(core::Prompts::Answer::Yes);
    EXPECT_EQ(folder.read("ai/pack.txt").find("Weight ARM"), std::string::npos);
    EXPECT_EQ(folder.read("ai/pack.txt.bak"), before);
    EXPECT_EQ(window->windowTitle(), kTitle + " - pack.txt");

    // A text of Velmora's own over it: only whether to replace it.
    const std::size_t asked = prompts.questions.size();
    saveAs(core::Prompts::Answer::No);
    ASSERT_EQ(prompts.questions.size(), asked + 1);
    EXPECT_EQ(prompts.questions.back().text,
              "pack.txt already exists. Replace it (the old file is kept as pack.txt.bak the first time)?");
}

TEST_F(WorkingText, UnderAllAValueThatDiffersByDifficultyIsReplacedOnlyWhenThePlayerSaysSo) {
    showTank1WithAHardWeight();
    const std::string before = folder.store();
    grid().cellOf(0)->weightSlider->setValue(21);
    EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), 10);  // back until the player says yes
    QCoreApplication::processEvents();                       // the question comes once the move is over
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].title, "All Difficulties");
    EXPECT_TRUE(prompts.questions[0].text.starts_with(
        "TANK1 title's weight differs by difficulty (easy 1, medium 1, hard 12.9).\r\nSet it to 2.1 in every "
        "difficulty?"))
        << prompts.questions[0].text;
    EXPECT_EQ(folder.store(), before);
    EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), 10);
    EXPECT_FALSE(window->commands().undo->isEnabled());

    prompts.answers.push_back(core::Prompts::Answer::Yes);
    grid().cellOf(0)->weightSlider->setValue(21);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), 21);
    EXPECT_EQ(stored(folder, "TANK1;", "Weight"), "21");
    EXPECT_EQ(stored(folder, "TANK1;", "WeightHard"), "");
    // The values agree now: no more questions.
    grid().cellOf(0)->weightSlider->setValue(22);
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(stored(folder, "TANK1;", "Weight"), "22");
}

// A press on a slider's track steps on by itself while the button is held: the question lets the
// slider go, so it is asked once and nothing is stored after No.
TEST_F(WorkingText, ASliderHeldOnItsTrackAsksOnce) {
    showTank1WithAHardWeight();
    const std::string before = folder.store();
    QSlider* slider = grid().cellOf(0)->weightSlider;
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 4));
    QTest::qWait(900);  // past the slider's first repeat
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, 4));
    EXPECT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(folder.store(), before);
    EXPECT_EQ(slider->value(), 10);
}

TEST_F(WorkingText, ASecondTextAsksWhetherToStartFromItOrMergeIt) {
    start();
    openPack(pack);
    const auto second = folder.write("ai/second.txt", "Limit TANK2 4\r\n");
    ASSERT_TRUE(profile::writeThrough(folder.app(), "TANK1;", "BuildMe", 1));
    const std::string before = folder.store();
    prompts.fileNames.push_back(QString::fromStdString(second.string()));
    EXPECT_TRUE(whileShown<ui::AiOpenDialog>(window->commands().openAiText, [](ui::AiOpenDialog& dialog) {
        ASSERT_NE(dialog.startFromButton, nullptr);
        EXPECT_FALSE(dialog.applyButton->isEnabled());  // until the player chooses
        dialog.mergeButton->click();
        EXPECT_EQ(dialog.changesTable->rowCount(), 1);
        dialog.startFromButton->click();
        EXPECT_TRUE(dialog.applyButton->isEnabled());
        EXPECT_GT(dialog.changesTable->rowCount(), 1);
        dialog.applyButton->click();
    }));
    EXPECT_EQ(window->windowTitle(), kTitle + " - second.txt");
    EXPECT_EQ(stored(folder, "TANK1;", "BuildMe"), "0");
    EXPECT_EQ(stored(folder, "TANK2;", "Limit"), "4");
    EXPECT_EQ(window->commands().undo->toolTip(), "Undo Open AI Text");
    window->commands().undo->trigger();
    EXPECT_EQ(folder.store(), before);
}

TEST_F(WorkingText, CompareListsWhereTheGameTakesAnotherValue) {
    start();
    openPack(pack);
    const auto other = folder.write("other.txt", "Weight ARM 0.2\r\nLimit ENERGY 3\r\nLimit TANK2 9\r\n");
    prompts.fileNames.push_back(QString::fromStdString(other.string()));
    QStringList rows;
    EXPECT_TRUE(
        whileShown<ui::AiCompareDialog>(window->commands().compareAiText, [&](ui::AiCompareDialog& dialog) {
            for (int r = 0; r < dialog.differencesTable->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < 5; ++c)
                    cells << dialog.differencesTable->item(r, c)->text();
                rows << cells.join('|');
            }
            dialog.closeButton->click();
        }));
    // TANK2's limit of 9 counts in hard alone in the pack, everywhere in the other text.
    EXPECT_EQ(rows, (QStringList{"TANK2|easy|Limit|game default|9 (line 3: Limit TANK2 9)",
                                 "TANK2|medium|Limit|game default|9 (line 3: Limit TANK2 9)"}));
}

// The words of lines for whole categories: choosing one shows the units its lines reach, Set stores
// its lines (one undo step), and the cells say at once what the game then takes.
TEST_F(WorkingText, ALineForAWholeCategoryIsSetAndShowsInTheCellsItReaches) {
    start();
    pickSide("ARM");
    ui::CategoryLinesPane& pane = *window->categoryLines;
    QStringList words;
    for (int row = 0; row < pane.wordList->count(); ++row)
        words << pane.wordList->item(row)->text();
    EXPECT_EQ(words, (QStringList{"ALL", "ARM", "ENERGY"}));
    EXPECT_FALSE(pane.setButton->isEnabled());

    ASSERT_TRUE(pane.chooseWord("energy"));
    ASSERT_EQ(grid().unitCount(), 1);  // SOLAR alone carries ENERGY
    EXPECT_EQ(window->categoryList->currentItem(), nullptr);
    EXPECT_EQ(info(0), "not included\nWeight: default\nLimit: default\nSOLAR");

    QTest::keyClicks(pane.weightField, "0.25");
    pane.setButton->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(info(0), "from ENERGY\nWeight: 0.25*\nLimit: default\nSOLAR");
    EXPECT_TRUE(
        pane.linesNote->text().contains("Weight: 0.25 in every difficulty. Limit: as the AI text has it."))
        << pane.linesNote->text().toStdString();
    EXPECT_EQ(window->commands().undo->toolTip(), "Undo Lines of ENERGY");

    // Under Hard, a limit for hard alone; the field empty takes a line away.
    window->setDifficulty(profile::Difficulty::Hard);
    QTest::keyClicks(pane.limitField, "3");
    QTest::keyClick(pane.limitField, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(info(0), "from ENERGY\nWeight: 0.25*\nLimit: 3*\nSOLAR");
    window->setDifficulty(std::nullopt);
    EXPECT_EQ(info(0), "from ENERGY\nWeight: 0.25*\nLimit: - / - / 3*\nSOLAR");
    // Under All, a limit that differs by difficulty gives way only when the player says so.
    pane.limitField->clear();
    QTest::keyClicks(pane.limitField, "5");
    pane.setButton->click();
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].text,
              "ENERGY has a Limit line per difficulty. Set one for every difficulty?");
    QCoreApplication::processEvents();
    EXPECT_EQ(info(0), "from ENERGY\nWeight: 0.25*\nLimit: - / - / 3*\nSOLAR");

    window->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(info(0), "from ENERGY\nWeight: 0.25*\nLimit: default\nSOLAR");
    window->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(info(0), "not included\nWeight: default\nLimit: default\nSOLAR");

    // A unit category shown again leaves no word chosen.
    pickCategory("TANK");
    EXPECT_EQ(pane.chosenWord(), "");
    EXPECT_EQ(grid().unitCount(), 2);
}

}  // namespace
}  // namespace velmora::test
