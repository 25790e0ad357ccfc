// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo, the search field and marked cells in the main window.
#include "WindowFixture.h"

#include "ui/AiOpenDialog.h"
#include "ui/UnitListModel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace velmora::test {
namespace {

// Undo and redo go through the window's actions, the same ones the menu and the shortcuts use.
class Editing : public WindowTest {
protected:
    void undo() { window->commands().undo->trigger(); }
    void redo() { window->commands().redo->trigger(); }
};

// Four digits, so that "U012" finds U0120 to U0129 and no other unit.
std::string fourDigits(int i) {
    // "U" plus four digits plus the terminator needs 6 bytes: 7 becomes "U0007", 4999 becomes
    // "U4999".
    char name[8];
    std::snprintf(name, sizeof name, "U%04d", i);
    return name;
}

TEST_F(Editing, UndoAndRedoTakeBackEachStoredChangeAndTheCellsFollow) {
    addUnit("TANK1", "ARM", "TANK");
    start();
    const ui::MainCommands& c = window->commands();
    EXPECT_EQ(c.undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(c.redo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    // Nothing has been stored yet, so there is nothing to undo.
    EXPECT_FALSE(c.undo->isEnabled());
    pickSide("ARM");
    pickCategory("TANK");
    const std::string shown = folder.store();
    const ui::UnitCell* cell = grid().cellOf(0);
    for (int value : {10, 20, 30}) cell->weightSlider->setValue(value);  // one drag: one step
    // Closes the step that the weight changes merge into, so the include click below becomes a
    // step of its own.
    window->endMerging();
    cell->includeButton->click();
    // The tool tip names the step that the next undo takes back.
    EXPECT_EQ(c.undo->toolTip(), "Undo Include This Unit");

    // The first undo takes back only the include: BuildMe is stored as 0 again.
    undo();
    EXPECT_FALSE(grid().cellOf(0)->includeButton->isChecked());
    EXPECT_EQ(stored(folder, "TANK1;", "BuildMe"), "0");
    // The second undo takes back all three weight values at once, back to the store as first
    // shown.
    undo();
    EXPECT_EQ(folder.store(), shown);
    EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), 0);
    // Not included: the AI text has no line for it, so the game takes its defaults.
    EXPECT_EQ(grid().cellOf(0)->infoLabel->text(), "not included\nWeight: default\nLimit: default\nTANK1");
    EXPECT_FALSE(c.undo->isEnabled());
    // After two undos the next redo is the weight step.
    EXPECT_EQ(c.redo->toolTip(), "Redo Weight");

    redo();
    redo();
    EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), 30);
    EXPECT_TRUE(grid().cellOf(0)->includeButton->isChecked());
    // Both redos write the unit's section again, with the last weight of the drag and BuildMe=1.
    EXPECT_EQ(folder.store(), "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=30\r\nLimit=0\r\nBuildMe=1\r\n");
    EXPECT_FALSE(c.redo->isEnabled());
}

// What the player does to a slider, as the slider hears it: presses and releases of the
// pointer, keys pressed and repeated while held. No clock tells the gestures apart.
class SliderGestures : public Editing {
protected:
    static void mouse(QSlider* slider, QEvent::Type type, QPoint at) {
        // Moves carry no button of their own while the left one is held; a release names the left
        // button with none still held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, slider->mapToGlobal(at), button, held, Qt::NoModifier);
        // Sent straight to the slider and handled before the call returns, with no event queue and
        // no clock.
        QCoreApplication::sendEvent(slider, &event);
    }
    static void key(QSlider* slider, QEvent::Type type, bool repeated = false) {
        // The repeated flag marks an auto-repeat, which a held key sends after its first press.
        QKeyEvent event(type, Qt::Key_Up, Qt::NoModifier, QString(), repeated);
        QCoreApplication::sendEvent(slider, &event);
    }
    // The middle of the slider's handle where it stands now.
    static QPoint handle(QSlider* slider) {
        // Fills a style option the way the slider fills its own, so that the style reports the
        // same handle rectangle the slider uses for its hit test.
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.singleStep = slider->singleStep();
        option.pageStep = slider->pageStep();
        option.upsideDown = !slider->invertedAppearance();  // a vertical slider's least is at the bottom
        option.subControls = QStyle::SC_All;
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center();
    }
};

// A click on the track, then Up pressed twice: three undo steps, however soon they follow each
// other. A key held down and a drag are one step each.
TEST_F(SliderGestures, EachPressIsAnUndoStepAndAKeyHeldOrADragIsOne) {
    addUnit("TANK1", "ARM", "TANK");
    start();
    pickSide("ARM");
    pickCategory("TANK");
    QSlider* slider = grid().cellOf(0)->weightSlider;
    // after[0] is the value before any gesture; each later entry is the value after one gesture.
    std::vector<int> after{slider->value()};

    // Four pixels below the top edge of the track, well above the handle while the value is low,
    // so the press pages the value up.
    const QPoint nearTop(slider->width() / 2, 4);
    mouse(slider, QEvent::MouseButtonPress, nearTop);  // on the track, far above the handle
    mouse(slider, QEvent::MouseButtonRelease, nearTop);
    after.push_back(slider->value());
    // Each press and release of Up is one step of +1.
    for (int press = 0; press < 2; ++press) {
        key(slider, QEvent::KeyPress);
        key(slider, QEvent::KeyRelease);
        after.push_back(slider->value());
    }
    // A first press plus two repeats raises the value by 3 but stays one undo step.
    key(slider, QEvent::KeyPress);  // held: the keyboard repeats it
    key(slider, QEvent::KeyPress, true);
    key(slider, QEvent::KeyPress, true);
    key(slider, QEvent::KeyRelease);
    after.push_back(slider->value());
    const QPoint grip = handle(slider);
    mouse(slider, QEvent::MouseButtonPress, grip);
    // The press landed on the handle, so the moves below drag it.
    ASSERT_TRUE(slider->isSliderDown());
    for (const int up : {10, 20, 30})
        mouse(slider, QEvent::MouseMove, grip - QPoint(0, up));
    mouse(slider, QEvent::MouseButtonRelease, grip - QPoint(0, 30));
    after.push_back(slider->value());

    // Six values: the start plus five gestures, hence five undo steps.
    ASSERT_EQ(after.size(), 6U);
    EXPECT_GT(after[1], after[0]);
    EXPECT_EQ(after[2], after[1] + 1);
    EXPECT_EQ(after[3], after[1] + 2);
    EXPECT_EQ(after[4], after[3] + 3);
    EXPECT_GT(after[5], after[4]);
    EXPECT_EQ(stored(folder, "TANK1;", "Weight"), std::to_string(after[5]));
    // Undo takes back one gesture at a time: the drag, the held key, each press, the click.
    for (std::size_t step = after.size() - 1; step > 0; --step) {
        ASSERT_TRUE(window->commands().undo->isEnabled()) << step;
        EXPECT_EQ(window->commands().undo->toolTip(), "Undo Weight");
        undo();
        EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), after[step - 1]) << step;
    }
    EXPECT_FALSE(window->commands().undo->isEnabled());
}

TEST_F(Editing, UndoAfterAnotherCategoryWasChosenChangesTheStoreAndShowsLater) {
    addUnit("K1", "ARM", "KBOT");
    addUnit("T1", "ARM", "TANK");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    // The limit of K1 changes while KBOT is shown; TANK is then chosen before the undo.
    grid().cellOf(0)->limitSlider->setValue(9);
    pickCategory("TANK");
    // The undo changes the store even though K1's cell is no longer shown, and leaves the TANK
    // cells in view.
    undo();
    EXPECT_EQ(stored(folder, "K1;", "Limit"), "0");
    EXPECT_EQ(grid().cellOf(0)->frame->title(), "T1 title");  // the cells shown stay
    // Choosing KBOT again builds its cells from the store and shows the restored limit.
    pickCategory("KBOT");
    EXPECT_EQ(grid().cellOf(0)->limitSlider->value(), 0);
}

TEST_F(Editing, IncludeOfTheCellsShownAndIncludeAllUndoInOneStep) {
    for (int i = 0; i < 30; ++i) addUnit(numbered("K", i), "ARM", "KBOT");
    addUnit("C1", "CORE", "SHIP");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    // Sized so that only some of the 30 cells fit; scrolling to half way makes the shown cells a
    // middle range.
    sizeGrid(400, 300);
    const std::string shown = folder.store();
    grid().scrollBar->setValue(grid().scrollBar->maximum() / 2);
    window->commands().includeShown->trigger();
    // One undo takes back every cell that Include Shown changed.
    undo();
    EXPECT_EQ(folder.store(), shown);
    for (int i = 0; i < 30; ++i) EXPECT_FALSE(grid().isIncluded(i)) << i;

    // Answers Yes to the question Include All asks first.
    prompts.answers = {core::Prompts::Answer::Yes};
    window->commands().includeAll->trigger();
    // Include All reaches C1, a CORE ship, as well as the ARM units that are shown.
    EXPECT_NE(folder.store().find("[C1;]\r\nBuildMe=1"), std::string::npos);
    undo();
    EXPECT_EQ(folder.store(), shown);  // C1 had no profile: it has none again
}

TEST_F(Editing, UndoOfANewCategoryPutsTheCategoryListBack) {
    addUnit("A1", "ARM", "KBOT");
    addUnit("B1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    const std::string unitFile = folder.read("units/A1.fbi");
    // The text typed into the prompt that the right click on cell 0 opens, which names a new
    // category.
    prompts.inputs.push_back("hovercraft");
    grid().onCellPressed(0, Qt::RightButton);
    // The new category joins the list next to KBOT.
    ASSERT_EQ(window->categoryList->count(), 2);
    EXPECT_EQ(window->commands().undo->toolTip(), "Undo Category");

    undo();
    // Undo restores the unit file byte for byte, and no fubar.dat is left in the root.
    EXPECT_EQ(folder.read("units/A1.fbi"), unitFile);
    EXPECT_FALSE(std::filesystem::exists(folder.root() / "fubar.dat"));
    ASSERT_EQ(window->categoryList->count(), 1);
    EXPECT_EQ(window->categoryList->currentItem()->text(), "KBOT");
    // Both KBOT units are shown again under KBOT.
    EXPECT_EQ(unitCount(), "Units: 2");
    redo();
    ASSERT_EQ(window->categoryList->count(), 2);
    // Redo writes the new category into the unit file in capitals.
    EXPECT_NE(folder.read("units/A1.fbi").find("TEDClass=HOVERCRAFT;"), std::string::npos);
}

TEST_F(Editing, AnImportIsOneStepAndTheCellsShowTheStoreItPutsBack) {
    addUnit("TANK1", "ARM", "TANK");
    start();
    pickSide("ARM");
    pickCategory("TANK");
    grid().cellOf(0)->weightSlider->setValue(40);
    const std::string before = folder.store();
    // A version 2.0 profile with a weight of 5 for TANK1, where the cell now shows 40.
    const auto vel = folder.write("mine.vel", "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=5\r\nLimit=1\r\nBuildMe=1\r\n");
    prompts.answers = {core::Prompts::Answer::Yes};
    prompts.fileNames.push_back(QString::fromStdString(vel.string()));
    window->commands().importProfile->trigger();
    // The cell is refreshed from the imported store at once.
    EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), 5);
    EXPECT_EQ(window->commands().undo->toolTip(), "Undo Import AI Profile");
    // One undo restores both the store and the cell's 40.
    undo();
    EXPECT_EQ(folder.store(), before);
    EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), 40);
}

TEST_F(Editing, AnOpenedAiTextIsOneStepAndTheCellsShowIt) {
    addUnit("TANK1", "ARM", "TANK");
    addUnit("TANK2", "ARM", "TANK");
    start();
    pickSide("ARM");
    pickCategory("TANK");
    const std::string shown = folder.store();
    // "Weight TANK1 2.5" gives a slider value of 25, in tenths; "Limit tank2 4" names TANK2 in
    // small letters and still reaches it.
    const auto text = folder.write("ai/mine.txt", "Weight TANK1 2.5\r\nLimit tank2 4\r\nWeight ARM 0.2\r\n");
    prompts.fileNames.push_back(QString::fromStdString(text.string()));
    // The open dialog is modal; the queued step presses Apply, and does nothing if no such dialog
    // is active.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<ui::AiOpenDialog*>(QApplication::activeModalWidget())) dialog->applyButton->click();
    });
    window->commands().openAiText->trigger();
    EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), 25);
    EXPECT_TRUE(grid().cellOf(1)->includeButton->isChecked());
    EXPECT_EQ(grid().cellOf(1)->includeButton->text(), "Included");  // a pressed box says so
    EXPECT_EQ(grid().cellOf(1)->limitSlider->value(), 4);
    EXPECT_EQ(window->commands().undo->toolTip(), "Undo Open AI Text");
    EXPECT_EQ(window->statusBar()->currentMessage(),
              "The AI text's Weight and Limit lines were taken into the unit profiles; Undo takes them back.");
    undo();
    EXPECT_EQ(folder.store(), shown);
    EXPECT_FALSE(grid().cellOf(1)->includeButton->isChecked());
    EXPECT_EQ(grid().cellOf(1)->includeButton->text(), "Include This Unit");
}

TEST_F(Editing, TheDifficultySwitchShowsAndSetsEachDifficultysValues) {
    addUnit("TANK1", "ARM", "TANK");
    addUnit("TANK2", "ARM", "TANK");
    // TANK1 has its own easy limit of 2 next to a limit of 5; TANK2's weight is stored as the word
    // default.
    folder.write("UnitInfo.dat",
                 "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=2.5\r\nLimit=5\r\nBuildMe=1\r\nLimitEasy=2\r\n"
                 "[TANK2;]\r\nWeight=default\r\nLimit=3\r\nBuildMe=1\r\n");
    start();
    pickSide("ARM");
    pickCategory("TANK");
    const std::string before = folder.store();
    const auto cell = [this](int unit) { return grid().cellOf(unit); };
    // All: the units' own values; a weight as stored, its slider at the nearest tenth; nothing
    // stored. The cells say what the game takes in each difficulty, the tool tips from where.
    EXPECT_EQ(cell(0)->weightSlider->value(), 2);
    // With All chosen, a limit that differs by difficulty is shown as easy / medium / hard.
    EXPECT_EQ(cell(0)->infoLabel->text(), "\nWeight: 0.25\nLimit: 2 / 5 / 5\nTANK1");
    EXPECT_EQ(cell(1)->infoLabel->text(), "\nWeight: default\nLimit: 3\nTANK2");
    // Showing the cells writes nothing to the store.
    EXPECT_EQ(folder.store(), before);
    EXPECT_EQ(cell(0)->infoLabel->toolTip(),
              "What the game takes from the AI text Save AI writes:\n"
              "Weight in easy, medium and hard: 0.25 from its own line 5\nLimit in easy: 2 from its own line 13\n"
              "Limit in medium: 5 from its own line 16\nLimit in hard: 5 from its own line 19\n"
              "Its own values differ by difficulty:\neasy: weight 0.25, limit 2\nmedium: weight 0.25, limit 5\n"
              "hard: weight 0.25, limit 5");
    EXPECT_EQ(cell(1)->infoLabel->toolTip(),
              "What the game takes from the AI text Save AI writes:\n"
              "Weight in easy, medium and hard: the game's own default (no line names the unit or its "
              "categories)\nLimit in easy, medium and hard: 3 from its own line 10");

    window->setDifficulty(profile::Difficulty::Easy);
    EXPECT_EQ(window->difficultyList->currentText(), "Easy");
    EXPECT_EQ(window->difficulty(), profile::Difficulty::Easy);
    // Under Easy the slider shows LimitEasy, 2, rather than the unit's own limit of 5.
    EXPECT_EQ(cell(0)->limitSlider->value(), 2);
    EXPECT_EQ(cell(0)->infoLabel->text(), "\nWeight: 0.25\nLimit: 2\nTANK1");
    // Under Easy a change goes to the Easy keys, LimitEasy and WeightEasy, and leaves Limit and
    // Weight as they were.
    cell(0)->limitSlider->setValue(4);
    cell(1)->weightSlider->setValue(7);
    // Closes the merged step, so the next change is a step of its own.
    window->endMerging();
    EXPECT_EQ(stored(folder, "TANK1;", "LimitEasy"), "4");
    EXPECT_EQ(stored(folder, "TANK1;", "Limit"), "5");
    EXPECT_EQ(stored(folder, "TANK2;", "WeightEasy"), "7");
    EXPECT_EQ(stored(folder, "TANK2;", "Weight"), "default");
    EXPECT_TRUE(cell(1)->infoLabel->toolTip().contains("Its own values differ by difficulty:"));  // TANK2 now
    cell(0)->limitSlider->setValue(5);  // the unit's own: easy follows it again
    // Once the easy limit equals the unit's own 5, LimitEasy is removed instead of being stored as
    // a copy.
    EXPECT_EQ(stored(folder, "TANK1;", "LimitEasy"), "");
    EXPECT_FALSE(cell(0)->infoLabel->toolTip().contains("differ by difficulty"));

    // No difficulty means All; TANK2's stored weight of default shows as 0 on the slider.
    window->setDifficulty(std::nullopt);
    EXPECT_EQ(cell(1)->weightSlider->value(), 0);
    prompts.answers.push_back(core::Prompts::Answer::Yes);  // every difficulty takes it
    cell(1)->weightSlider->setValue(3);  // All: every difficulty
    QCoreApplication::processEvents();   // the question, then what the game takes
    QCoreApplication::processEvents();
    // Under All the new weight replaces Weight and removes WeightEasy, so every difficulty takes
    // 3.
    EXPECT_EQ(stored(folder, "TANK2;", "Weight"), "3");
    EXPECT_EQ(stored(folder, "TANK2;", "WeightEasy"), "");
    EXPECT_EQ(cell(1)->infoLabel->text(), "\nWeight: 0.3\nLimit: 3\nTANK2");

    // Four undos bring the store back to how it was loaded, and the cell shows the default weight
    // again.
    for (int step = 0; step < 4; ++step)
        undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(folder.store(), before);
    EXPECT_EQ(cell(1)->infoLabel->text(), "\nWeight: default\nLimit: 3\nTANK2");
}

TEST_F(Editing, TheSearchShowsMatchingUnitsOfEveryCategoryAndIncludeActsOnThem) {
    const char* categories[] = {"KBOT", "TANK", "SHIP"};
    // Categories rotate by index: i % 3 == 1 gives TANK, so ARM has 1667 tanks (1, 4, ..., 4999)
    // and 1666 ships (2, ..., 4998).
    for (int i = 0; i < 5000; ++i) {
        addUnit(fourDigits(i), "ARM", categories[i % 3], i >= 120 && i < 130);
    }
    addUnit("U0125X", "CORE", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("TANK");
    EXPECT_EQ(unitCount(), "Units: 1667");

    window->commands().find->trigger();
    // Small letters still match: U0120 to U0129 are found, ten units of all three categories,
    // while the grid stays on TANK.
    window->searchField->setText(QStringLiteral("u012"));
    EXPECT_EQ(unitCount(), "Units: 10");
    ASSERT_EQ(grid().unitCount(), 10);
    EXPECT_EQ(grid().cellOf(0)->frame->title(), "U0120 title");
    window->searchField->setText(QStringLiteral("U0125 DESC"));  // the description
    EXPECT_EQ(unitCount(), "Units: 1");

    window->searchField->setText(QStringLiteral("U012"));
    // Include Shown acts on the ten units found, not on the TANK category behind them.
    window->commands().includeShown->trigger();
    // Units 118 to 131 are checked, so the two on each side of the found range show that only the
    // found units changed.
    for (int i = 118; i < 132; ++i) {
        EXPECT_EQ(stored(folder, fourDigits(i) + ";", "BuildMe") == "1", i >= 120 && i < 130) << i;
    }
    EXPECT_EQ(stored(folder, "U0125X;", "BuildMe"), "");  // another side

    window->searchField->clear();
    // Clearing the search brings back the category that was chosen before it.
    EXPECT_EQ(unitCount(), "Units: 1667");
    EXPECT_EQ(window->categoryList->currentItem()->text(), "TANK");
    // A category chosen while a search shows ends the search.
    window->searchField->setText(QStringLiteral("U012"));
    pickCategory("SHIP");
    EXPECT_TRUE(window->searchField->text().isEmpty());
    // The SHIP category has 1666 units.
    EXPECT_EQ(unitCount(), "Units: 1666");
}

// The search covers the chosen side; with "All sides" it covers every side, and each cell found
// names its unit's side.
TEST_F(Editing, AllSidesSearchesEverySideAndEachFoundCellNamesItsSide) {
    addUnit("ARMBR", "ARM", "KBOT");
    addUnit("CORBR", "CORE", "TANK");
    addUnit("CORTANK", "CORE", "TANK");
    start();
    pickSide("ARM");
    // Only ARM is searched, and CORBR is a CORE unit, so nothing is found and the hint says so.
    window->searchField->setText(QStringLiteral("corbr"));
    EXPECT_EQ(unitCount(), "Units: 0");
    EXPECT_EQ(grid().hint->text(),
              "No unit of ARM has \"corbr\" in its name, unit key or description. "
              "Tick \"All sides\" to search every side.");

    // With All sides ticked, CORE units are searched too, and each cell's title starts with its
    // side.
    window->allSidesBox->click();
    ASSERT_EQ(unitCount(), "Units: 1");
    EXPECT_EQ(grid().cellOf(0)->frame->title(), "CORE: CORBR title");
    // The pointer entering a cell shows that unit's description, with its side, in the panel.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(grid().cellOf(0)->frame, &enter);
    EXPECT_EQ(window->selectedUnitPanel->text(), "CORE: CORBR description");

    // "br" matches ARMBR and CORBR but not CORTANK.
    window->searchField->setText(QStringLiteral("br"));
    ASSERT_EQ(unitCount(), "Units: 2");
    EXPECT_EQ(grid().cellOf(0)->frame->title(), "ARM: ARMBR title");
    EXPECT_EQ(grid().cellOf(1)->frame->title(), "CORE: CORBR title");
    // Include acts on the units found, of every side.
    window->commands().includeShown->trigger();
    EXPECT_EQ(stored(folder, "ARMBR;", "BuildMe"), "1");
    EXPECT_EQ(stored(folder, "CORBR;", "BuildMe"), "1");
    // CORTANK was not found, so it gets no profile.
    EXPECT_EQ(stored(folder, "CORTANK;", "BuildMe"), "");

    window->searchField->setText(QStringLiteral("zzz"));
    EXPECT_EQ(grid().hint->text(), "No unit of any side has \"zzz\" in its name, unit key or description.");

    // Back to the chosen side: its units only, their titles as they are.
    window->searchField->setText(QStringLiteral("br"));
    // Unticking All sides brings back ARM's units only, with their titles unprefixed.
    window->allSidesBox->click();
    ASSERT_EQ(unitCount(), "Units: 1");
    EXPECT_EQ(grid().cellOf(0)->frame->title(), "ARMBR title");
}

TEST_F(Editing, AChangeOfAMarkedCellIsMadeOnEveryMarkedCellAsOneStep) {
    for (int i = 0; i < 500; ++i) addUnit(fourDigits(i), "ARM", "KBOT", i != 7);
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    const std::string shown = folder.store();
    // A plain click marks nothing; with the Shift click on 499 it gives the range 0 to 499, 500
    // cells.
    grid().onCellPressed(0, Qt::LeftButton);
    grid().onCellPressed(499, Qt::LeftButton, Qt::ShiftModifier);
    // A Control click takes cell 3 out of the marks, leaving 499.
    grid().onCellPressed(3, Qt::LeftButton, Qt::ControlModifier);  // taken out again
    EXPECT_EQ(grid().markedCount(), 499);
    // A marked cell fills its own background.
    EXPECT_TRUE(grid().cellOf(0)->frame->autoFillBackground());  // drawn as marked
    EXPECT_FALSE(grid().cellOf(3)->frame->autoFillBackground());

    // A change made on one marked cell is made on all 499 of them.
    grid().cellOf(0)->weightSlider->setValue(25);
    grid().cellOf(1)->includeButton->click();
    // Every marked cell, the one without a picture (7) too: marking is how a player sets it.
    for (int i = 0; i < 500; ++i) {
        const bool changed = i != 3;  // unmarked
        // Cell 3 alone keeps the stored weight of 0 and BuildMe of 0.
        EXPECT_EQ(stored(folder, fourDigits(i) + ";", "Weight"), changed ? "25" : "0") << i;
        EXPECT_EQ(stored(folder, fourDigits(i) + ";", "BuildMe"), changed ? "1" : "0") << i;
    }
    EXPECT_EQ(grid().cellOf(2)->weightSlider->value(), 25);
    EXPECT_EQ(grid().cellOf(7)->weightSlider->value(), 25);
    // The tool tip counts the units the step covered.
    EXPECT_EQ(window->commands().undo->toolTip(), "Undo Include This Unit of 499 units");
    undo();
    // Two undos, one for the weight and one for the include, restore the whole store.
    undo();
    EXPECT_EQ(folder.store(), shown);
    EXPECT_EQ(grid().cellOf(2)->weightSlider->value(), 0);

    // A plain click takes every mark away: a change is the cell's own again.
    grid().onCellPressed(5, Qt::LeftButton);
    EXPECT_EQ(grid().markedCount(), 0);
    grid().cellOf(0)->limitSlider->setValue(4);
    // With no marks left, only cell 0's unit changes; U0001 keeps its limit of 0.
    EXPECT_EQ(stored(folder, "U0001;", "Limit"), "0");
}

}  // namespace
}  // namespace velmora::test
