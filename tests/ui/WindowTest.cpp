// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"
#include "support/CommaLocale.h"
#include "support/HpiWriter.h"

#include "core/ProfileFile.h"
#include "ui/AiPreviewDialog.h"
#include "ui/ElidedLabel.h"
#include "ui/LoadUnitsDialog.h"
#include "ui/UnitListModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace velmora::test {
namespace {

// Gives these tests the suite name MainWindow. The temporary folder, the palette.dat, the settings
// file and the scripted prompts all come from WindowTest.
class MainWindow : public WindowTest {};

// No unit has been added, so start finds nothing to browse. It still creates the units folder and
// writes a store that holds only its [Info] header.
TEST_F(MainWindow, EmptyCacheDisablesBrowsing) {
    start();
    EXPECT_FALSE(window->sideList->isEnabled());
    EXPECT_FALSE(window->categoryList->isEnabled());
    EXPECT_FALSE(window->saveAiButton->isEnabled());
    EXPECT_FALSE(window->refreshButton->isEnabled());
    EXPECT_FALSE(window->includeButton->isEnabled());
    EXPECT_EQ(unitCount(), "Units: 0");
    EXPECT_EQ(window->windowTitle(), "Total Annihilation Velmora -  v2.0");
    EXPECT_EQ(folder.store(), "[Info]\r\nVersion=2.0\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(folder.root() / "units"));
}

TEST_F(MainWindow, AResizeOfTheGridRunsNoPendingEvent) {
    addUnit("TANK1", "ARM", "TANK");
    start();
    pickSide("ARM");
    pickCategory("TANK");
    // Qt resizes the grid while it walks the window's widgets (when the window is first shown):
    // an object deleted then would be walked after its end, as a line edit's clear button
    // leaves one pending.
    QPointer<QObject> pending = new QObject;
    // The object is queued for deferred deletion. It must still exist after the resize, which
    // shows that handling the resize ran no posted DeferredDelete event.
    pending->deleteLater();
    QResizeEvent resize(QSize(500, 400), grid().size());
    QCoreApplication::sendEvent(&grid(), &resize);
    EXPECT_FALSE(pending.isNull());
    // The queued deletion is flushed here, so the object is gone before the fixture tears down the
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainWindow, FilesWithoutUnitsEnableBrowsingWithNoSides) {
    // A file that is not a unit still makes the cache non-empty. Browsing is enabled, but the side
    // list stays empty.
    folder.write("units/readme.txt", "not a unit");
    start();
    EXPECT_TRUE(window->sideList->isEnabled());
    EXPECT_TRUE(window->saveAiButton->isEnabled());
    EXPECT_EQ(window->sideList->count(), 0);
}

TEST_F(MainWindow, ToolbarsCarryTheirCaptionsAndTooltips) {
    start();
    struct Button { QToolButton* button; const char* caption; const char* tooltip; };
    // The expected tooltips for Include and Exclude end in a space, and the comparison is exact.
    for (const Button& b : {Button{window->loadUnitsButton, "Load Units", "Load TA unit data"},
                            Button{window->refreshButton, "Refresh", "Refresh unit data"},
                            Button{window->saveAiButton, "Save AI", "Save the A.I. for use in TA"},
                            Button{window->helpButton, "Help", "Help"},
                            Button{window->exitButton, "Exit", "Exit the program"},
                            Button{window->includeButton, "Include", "Include all or currently displayed units "},
                            Button{window->excludeButton, "Exclude", "Exclude all or currently displayed units "}}) {
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_EQ(b.button->toolTip(), b.tooltip);
    }
    QStringList saveItems;
    for (QAction* action : window->saveAiButton->menu()->actions()) saveItems << action->text();
    // The empty strings are the two separators in the Save AI menu, because a separator action has
    // empty text.
    EXPECT_EQ(saveItems, (QStringList{"Save AI As...", "Save Into AI Text...", "Open AI Text...",
                                      "Compare With AI Text...", "", "Export AI Profile", "Import AI Profile", "",
                                      "Preview AI"}));
    // The shortcuts a desktop user expects.
    const ui::MainCommands& c = window->commands();
    EXPECT_EQ(c.help->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(c.saveAi->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(c.exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(c.refresh->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(c.loadUnits->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
}

TEST_F(MainWindow, SideThenCategoryCreatesCellsInFileOrderWithDefaults) {
    // The side arm and the category kbot must fall under ARM and KBOT. This gives two sides in
    // all, ARM and CORE.
    addUnit("ARMZEUS", "arm", "kbot");  // side and category in other capitals
    addUnit("ARMTANK", "ARM", "TANK");
    addUnit("ARMPW", "ARM", "KBOT", false);
    addUnit("ARMHAM", "ARM", "KBOT");
    addUnit("CORAK", "CORE", "KBOT");
    start();
    ASSERT_EQ(window->sideList->count(), 2);
    pickSide("ARM");
    // Choosing a side alone creates no cells. The count stays 0 until a category is picked.
    EXPECT_EQ(unitCount(), "Units: 0");
    EXPECT_TRUE(window->includeButton->isEnabled());
    ASSERT_EQ(window->categoryList->count(), 2);
    EXPECT_EQ(window->categoryList->item(0)->text(), "KBOT");
    EXPECT_EQ(window->categoryList->item(1)->text(), "TANK");

    pickCategory("KBOT");
    EXPECT_EQ(unitCount(), "Units: 3");
    ASSERT_EQ(grid().unitCount(), 3);
    // The expected order ARMHAM, ARMPW, ARMZEUS is not the order in which the units were added.
    EXPECT_EQ(grid().cellOf(0)->frame->title(), "ARMHAM title");
    EXPECT_EQ(grid().cellOf(1)->frame->title(), "ARMPW title");
    EXPECT_EQ(grid().cellOf(2)->frame->title(), "ARMZEUS title");
    EXPECT_TRUE(grid().cellEnabled(0));
    EXPECT_FALSE(grid().cellEnabled(1));  // no picture
    EXPECT_FALSE(grid().cellOf(1)->weightSlider->isEnabled());
    EXPECT_FALSE(grid().cellOf(0)->picture->pixmap().isNull());
    EXPECT_EQ(grid().cellOf(0)->weightSlider->maximum(), 100);
    EXPECT_EQ(grid().cellOf(0)->limitSlider->maximum(), 50);
    // Not included, so the AI text has no line for it: the game takes its defaults.
    EXPECT_EQ(grid().cellOf(0)->infoLabel->text(), "not included\nWeight: default\nLimit: default\nARMHAM");
    EXPECT_EQ(grid().cellOf(0)->frame->toolTip(), "ARMHAM description");
    // Opening the category writes a default record for each shown unit. It holds zero weight, zero
    // limit and BuildMe=0.
    EXPECT_NE(folder.store().find("[ARMHAM;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=0\r\n"), std::string::npos);
}

TEST_F(MainWindow, SlidersAndBoxWriteThrough) {
    addUnit("TANK1", "ARM", "TANK");
    start();
    pickSide("ARM");
    pickCategory("TANK");
    const ui::UnitCell& cell = *grid().cellOf(0);
    // The slider moves before the unit is included. The label below keeps saying default until the
    // box is checked.
    cell.weightSlider->setValue(37);
    cell.limitSlider->setValue(5);
    EXPECT_EQ(cell.infoLabel->text(), "not included\nWeight: default\nLimit: default\nTANK1");
    cell.includeButton->click();
    // The label is read only after pending events have run, so any queued update from the click
    // has taken effect.
    QCoreApplication::processEvents();
    // Slider value 37 is shown as 3.7, one tenth of it. The store keeps the raw 37.
    EXPECT_EQ(cell.infoLabel->text(), "\nWeight: 3.7\nLimit: 5\nTANK1");
    EXPECT_EQ(folder.store(), "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=37\r\nLimit=5\r\nBuildMe=1\r\n");

    // Shown again, the cell brings the stored values back and writes nothing.
    pickCategory("TANK");
    EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), 37);
    EXPECT_TRUE(grid().cellOf(0)->includeButton->isChecked());
}

TEST_F(MainWindow, AUnitKeyTheStoreCannotHoldIsShownButNotStored) {
    // The key contains ']', which the store never writes as a section name. The unit is still
    // shown, with Weight 0 and Limit 0 and without the "not included" line.
    addUnit("AR]M", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    const std::string before = folder.store();
    EXPECT_EQ(before.find("AR]M"), std::string::npos);
    ASSERT_EQ(grid().unitCount(), 1);
    EXPECT_EQ(grid().cellOf(0)->infoLabel->text(), "\nWeight: 0\nLimit: 0\nAR]M");
    prompts.messages.clear();
    grid().cellOf(0)->weightSlider->setValue(5);
    grid().cellOf(0)->includeButton->click();
    // The slider and the button both try to write. Only one message comes out for the unit.
    ASSERT_EQ(prompts.messages.size(), 1U);  // one message for the unit, not one per control
    EXPECT_NE(prompts.messages[0].text.find("UnitName"), std::string::npos);
    EXPECT_EQ(folder.store(), before);
}

TEST_F(MainWindow, IncludeAndExcludeRespectDisabledCells) {
    addUnit("A1", "ARM", "KBOT");
    addUnit("B1", "ARM", "KBOT", false);
    // B1 has no picture, so its cell is disabled. Its stored BuildMe=1 still makes its box start
    // checked.
    folder.write("UnitInfo.dat", "[B1;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=1\r\n");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    ASSERT_TRUE(grid().cellOf(1)->includeButton->isChecked());

    window->commands().excludeShown->trigger();  // leaves the disabled cell alone
    EXPECT_FALSE(grid().cellOf(0)->includeButton->isChecked());
    EXPECT_TRUE(grid().cellOf(1)->includeButton->isChecked());
    window->commands().include->trigger();
    EXPECT_TRUE(grid().cellOf(0)->includeButton->isChecked());
    window->commands().exclude->trigger();  // the face of Exclude releases every box
    EXPECT_FALSE(grid().cellOf(0)->includeButton->isChecked());
    EXPECT_FALSE(grid().cellOf(1)->includeButton->isChecked());
    // Exclude also wrote BuildMe=0 for the disabled unit, not just unchecked its box on screen.
    EXPECT_NE(folder.store().find("[B1;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=0\r\n"), std::string::npos);
}

TEST_F(MainWindow, IncludeOnAnEmptyGridWritesNothing) {
    addUnit("A1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    // After Refresh the grid holds no cells, so neither include command has a unit to write.
    window->commands().refresh->trigger();  // "Refresh" empties the grid
    const std::string before = folder.store();
    window->commands().include->trigger();
    window->commands().includeShown->trigger();
    EXPECT_EQ(folder.store(), before);
}

TEST_F(MainWindow, AllUnitsRebuildsOnTheFirstCategory) {
    addUnit("A1", "ARM", "KBOT");
    addUnit("B1", "ARM", "TANK");
    addUnit("C1", "CORE", "SHIP");
    start();
    pickSide("ARM");
    pickCategory("TANK");
    // It asks first; "No" changes nothing.
    const std::string before = folder.store();
    // prompts.answers is empty here, and the scripted prompt then answers in the way that changes
    // nothing. Both the store and the grid stay as they were.
    window->commands().includeAll->trigger();
    ASSERT_EQ(prompts.questions.size(), 1U);
    // The count 3 covers every unit in every side, not just the ARM units on screen.
    EXPECT_EQ(prompts.questions[0].text, "Include all 3 units? Their weights and limits are set to 0.");
    EXPECT_EQ(prompts.questions[0].title, "Include All Units");
    EXPECT_EQ(folder.store(), before);
    EXPECT_EQ(unitCount(), "Units: 1");
    EXPECT_EQ(grid().cellOf(0)->frame->title(), "B1 title");

    prompts.answers = {core::Prompts::Answer::Yes};
    window->commands().includeAll->trigger();
    // After Yes, row 0 is selected, which is KBOT here. The grid then shows A1 rather than the
    // TANK category shown before.
    EXPECT_EQ(window->categoryList->currentRow(), 0);
    EXPECT_EQ(unitCount(), "Units: 1");
    EXPECT_EQ(grid().cellOf(0)->frame->title(), "A1 title");
    EXPECT_TRUE(grid().cellOf(0)->includeButton->isChecked());
    // C1 belongs to CORE, which is not on screen, yet it is written with BuildMe first. That is
    // not the key order of a default record.
    EXPECT_NE(folder.store().find("[C1;]\r\nBuildMe=1\r\nWeight=0\r\nLimit=0\r\n"), std::string::npos);
}

TEST_F(MainWindow, RightClickRecategorisesAndShowsTheCategoryAgain) {
    addUnit("A1", "ARM", "KBOT");
    addUnit("B1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    // The scripted input box will answer in lower case. The stored category is expected in upper
    // case.
    prompts.inputs.push_back("hovercraft");
    grid().onCellPressed(0, Qt::RightButton);
    // The side's categories are offered; a new one can be typed.
    EXPECT_FALSE(prompts.choices.empty());
    ASSERT_EQ(prompts.questions.back().text, "Type in the new category name for A1");
    EXPECT_EQ(prompts.questions.back().title, "Assign Unit a New Category");
    // The change is recorded twice: as an item in fubar.dat and as the TEDClass line of the unit
    // file.
    EXPECT_EQ(folder.read("fubar.dat"), "[FubarUnits]\r\nitems=1\r\n[Item0]\r\nUnitName=A1\r\nUnitCategory=HOVERCRAFT\r\n");
    EXPECT_NE(folder.read("units/A1.fbi").find("TEDClass=HOVERCRAFT;"), std::string::npos);
    // The list now holds HOVERCRAFT for A1 and KBOT for B1. Row 0 is kept, and HOVERCRAFT now sits
    // in that row with its single unit.
    ASSERT_EQ(window->categoryList->count(), 2);
    // The remembered place is selected, whatever category stands there now.
    EXPECT_EQ(window->categoryList->currentRow(), 0);
    EXPECT_EQ(window->categoryList->currentItem()->text(), "HOVERCRAFT");
    EXPECT_EQ(unitCount(), "Units: 1");

    // A cancelled input box changes nothing; the left button never asks.
    grid().onCellPressed(0, Qt::RightButton);
    grid().onCellPressed(0, Qt::LeftButton);
    EXPECT_EQ(prompts.questions.size(), 2U);
    // The cancelled input left fubar.dat with its one item.
    EXPECT_NE(folder.read("fubar.dat").find("items=1"), std::string::npos);
}

TEST_F(MainWindow, GridFollowsItsWidthAndScrollsBackToTop) {
    for (const char* name : {"U1", "U2", "U3", "U4", "U5"}) addUnit(name, "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    sizeGrid(400, 300);
    // A row step of 226 (217 + 9) puts row 1 at 9 + 226 = 235. Cells 2 and 3 share that row 190
    // pixels apart, so the 400-pixel grid holds two columns.
    EXPECT_EQ(grid().cellOf(2)->frame->pos(), QPoint(9, 235));
    EXPECT_EQ(grid().cellOf(3)->frame->pos(), QPoint(199, 235));
    // Three rows of 217 + 9 pixels and 11 below them, in a view of 300.
    EXPECT_EQ(grid().scrollBar->maximum(), 3 * 226 + 11 - 300);
    EXPECT_TRUE(grid().scrollBar->isEnabled());
    grid().scrollBar->setValue(200);
    EXPECT_EQ(grid().cellOf(2)->frame->pos(), QPoint(9, 235 - 200));
    sizeGrid(400, 800);
    // At 800 pixels the 689 pixels of content fit. The grid returns to the top, so cell 2 is back
    // at y 235, and the scroll bar is disabled.
    EXPECT_EQ(grid().cellOf(2)->frame->pos(), QPoint(9, 235));
    EXPECT_FALSE(grid().scrollBar->isEnabled());
    // Narrower than one column: one column still shows, and the grid scrolls sideways.
    sizeGrid(100, 300);
    EXPECT_TRUE(grid().sideBar->isVisibleTo(&grid()));
    ASSERT_NE(grid().cellOf(0), nullptr);
    // With one column, cell 1 moves down into the second row at y 235.
    EXPECT_EQ(grid().cellOf(1)->frame->pos(), QPoint(9, 235));
    grid().sideBar->setValue(grid().sideBar->maximum());
    // Moving the side bar to its end shifts the cell area left of the grid's origin.
    EXPECT_LT(grid().cellArea->x(), 0);
}

TEST_F(MainWindow, ANewSelectionDuringCellCreationTakesOver) {
    for (const char* name : {"K1", "K2", "K3"}) addUnit(name, "ARM", "KBOT");
    addUnit("T1", "ARM", "TANK");
    start();
    pickSide("ARM");
    // While the KBOT cells are being created, a click on TANK runs its own selection.
    QTimer::singleShot(0, window.get(), [this] { pickCategory("TANK"); });
    pickCategory("KBOT");
    EXPECT_EQ(grid().unitCount(), 1);
    EXPECT_EQ(grid().cellOf(0)->frame->title(), "T1 title");
    EXPECT_EQ(unitCount(), "Units: 1");
}

TEST_F(MainWindow, AStoreThatCannotBeWrittenIsReportedOnce) {
    addUnit("A1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    const std::string before = folder.store();
    // The store's name is taken by a folder from now on: no write can replace it.
    std::filesystem::rename(folder.root() / "UnitInfo.dat", folder.root() / "kept.dat");
    // A folder now holds the store's name, so every write of UnitInfo.dat fails.
    std::filesystem::create_directory(folder.root() / "UnitInfo.dat");
    prompts.messages.clear();
    // Five failing writes in a row must produce a single message.
    for (int value = 1; value <= 5; ++value) grid().cellOf(0)->weightSlider->setValue(value);
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_NE(prompts.messages[0].text.find("UnitInfo.dat"), std::string::npos);
    EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), 5);  // the control keeps working
    // The original store, moved aside, was left as it was before the failures.
    EXPECT_EQ(folder.read("kept.dat"), before);
}

TEST_F(MainWindow, LoadUnitsOpensTheExtractionDialogAndArrowShowsOnlyOptions) {
    start();
    QString title;
    // The timer fires inside the modal loop of the dialog that loadUnits opens. It reads the title
    // and closes the dialog, which lets trigger return.
    QTimer::singleShot(0, [&title] {
        auto* dialog = qobject_cast<ui::LoadUnitsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->closeAction->trigger();
    });
    window->commands().loadUnits->trigger();
    EXPECT_EQ(title, "Select Files to be Scanned");
    QStringList items;
    for (QAction* action : window->loadUnitsButton->menu()->actions()) items << action->text();
    EXPECT_EQ(items, QStringList{"Options"});
}

TEST_F(MainWindow, RefreshEmptiesTheGrid) {
    addUnit("A1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    window->commands().refresh->trigger();
    EXPECT_EQ(grid().unitCount(), 0);
    EXPECT_EQ(unitCount(), "Units: 0");
    // The category list is rebuilt from the index and holds A1's one category. The grid and the
    // count go back to zero.
    EXPECT_EQ(window->categoryList->count(), 1);
}

TEST_F(MainWindow, AHugeCategoryHasWidgetsOnlyForTheCellsInView) {
    // The names have no picture, so no image is loaded for 5000 cells. numbered pads only below
    // 10, so these names do not sort in the order they were made.
    for (int i = 0; i < 5000; ++i) addUnit(numbered("U", i), "ARM", "KBOT", false);
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    sizeGrid(400, 300);
    EXPECT_EQ(unitCount(), "Units: 5000");
    ASSERT_EQ(grid().unitCount(), 5000);
    // Two columns; the one row in view and the next two.
    EXPECT_LE(grid().cellWidgetCount(), 6);
    grid().scrollBar->setValue(grid().scrollBar->maximum());
    EXPECT_LE(grid().cellWidgetCount(), 6);
    // Unit 0 has scrolled out of view and has no widget, so cellOf gives null.
    EXPECT_EQ(grid().cellOf(0), nullptr);
    const ui::UnitCell* last = grid().cellOf(4999);
    ASSERT_NE(last, nullptr);
    // The key is taken from the model, not built with numbered, because the 5000 names are not in
    // creation order. The label drops the trailing ';' of the key.
    const std::string& key = grid().model().units()[4999].unit.unitKey;
    EXPECT_EQ(last->infoLabel->text().toStdString(),
              "not included\nWeight: default\nLimit: default\n" + key.substr(0, key.size() - 1));
    EXPECT_TRUE(last->frame->isVisibleTo(&grid()));
}

TEST_F(MainWindow, ControlsOfACellScrolledIntoViewStoreTheirOwnUnit) {
    for (int i = 0; i < 40; ++i) addUnit(numbered("K", i), "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    sizeGrid(400, 300);
    grid().scrollBar->setValue(grid().scrollBar->maximum() / 2);
    const int unit = 21;
    // Halfway down, unit 21 has a widget. Widgets serve whichever units are in view, so the test
    // checks that the controls write to the unit they now show.
    const ui::UnitCell* cell = grid().cellOf(unit);
    ASSERT_NE(cell, nullptr);
    cell->weightSlider->setValue(7);
    cell->includeButton->click();
    EXPECT_EQ(stored(folder, "K21;", "Weight"), "7");
    EXPECT_EQ(stored(folder, "K21;", "BuildMe"), "1");
    // The cell that showed K21 before, or any other, kept its own values.
    for (int other : {0, 1, 20, 22, 39}) EXPECT_EQ(stored(folder, numbered("K", other) + ";", "Weight"), "0");
    // Scrolled away and back, the cell shows what was stored.
    grid().scrollBar->setValue(0);
    // Scrolling away and back creates the cell again from the store, so it shows 7 and a checked
    // box.
    grid().scrollBar->setValue(grid().scrollBar->maximum() / 2);
    EXPECT_EQ(grid().cellOf(unit)->weightSlider->value(), 7);
    EXPECT_TRUE(grid().cellOf(unit)->includeButton->isChecked());
}

TEST_F(MainWindow, IncludeAndExcludeReachUnitsOutOfView) {
    // Only K29 is added without a picture, which makes its cell the one disabled cell.
    for (int i = 0; i < 30; ++i) addUnit(numbered("K", i), "ARM", "KBOT", i != 29);
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    sizeGrid(400, 300);
    grid().scrollBar->setValue(grid().scrollBar->maximum() / 2);
    // The view shows only a few rows, yet Include reaches all 30 units.
    window->commands().includeShown->trigger();
    for (int i = 0; i < 29; ++i) EXPECT_EQ(stored(folder, numbered("K", i) + ";", "BuildMe"), "1") << i;
    EXPECT_EQ(stored(folder, "K29;", "BuildMe"), "0");  // no picture: a disabled cell
    window->commands().exclude->trigger();
    // Exclude clears BuildMe for all 30 units, including the disabled K29.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(stored(folder, numbered("K", i) + ";", "BuildMe"), "0") << i;
}

TEST_F(MainWindow, TheKeysOfTheCategoryListChooseTheCategoryShown) {
    addUnit("K1", "ARM", "KBOT");
    addUnit("T1", "ARM", "TANK");
    addUnit("T2", "ARM", "TANK");
    start();
    pickSide("ARM");
    window->categoryList->setFocus();
    window->categoryList->setCurrentRow(0);
    const QString first = window->categoryList->currentItem()->text();
    QTest::keyClick(window->categoryList, Qt::Key_Down);
    const QString second = window->categoryList->currentItem()->text();
    ASSERT_NE(first, second);
    // The test does not rely on the order of the categories. TANK has 2 units and KBOT has 1, so
    // the count tells which category the key chose.
    EXPECT_EQ(unitCount(), second == "TANK" ? "Units: 2" : "Units: 1");
    QTest::keyClick(window->categoryList, Qt::Key_Home);
    EXPECT_EQ(unitCount(), first == "TANK" ? "Units: 2" : "Units: 1");
}

TEST_F(MainWindow, TheWheelScrollsTheGridAndLeavesSlidersWithoutFocusAlone) {
    for (int i = 0; i < 20; ++i) addUnit(numbered("K", i), "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    sizeGrid(400, 300);
    const std::string before = folder.store();
    QSlider* slider = grid().cellOf(0)->weightSlider;
    ASSERT_FALSE(slider->hasFocus());
    const QPoint at = slider->rect().center();
    // A delta of -120 is one notch down. The event goes to a slider that does not have focus.
    QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(slider, &wheel);
    // The store is unchanged, so the slider kept its value. The grid scrolled down instead.
    EXPECT_EQ(folder.store(), before);
    EXPECT_GT(grid().scrollBar->value(), 0);
}

TEST_F(MainWindow, LongTitlesEndInAnEllipsisAndANewSelectionClearsTheDescription) {
    addUnit("DEPLOYABLEBRIDGEOFTHEFARNORTH", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    const QGroupBox* frame = grid().cellOf(0)->frame;
    // The title ends in U+2026, the ellipsis, and the tooltip keeps the full title on its first
    // line.
    EXPECT_TRUE(frame->title().endsWith(QChar(0x2026))) << frame->title().toStdString();
    EXPECT_TRUE(frame->title().startsWith(QStringLiteral("DEPLOY")));
    EXPECT_TRUE(frame->toolTip().startsWith(QStringLiteral("DEPLOYABLEBRIDGEOFTHEFARNORTH title\n")));
    // A new category choice must reset this panel to its caption.
    window->setSelectedUnitText(QStringLiteral("A unit"));
    pickCategory("KBOT");
    EXPECT_EQ(window->selectedUnitPanel->text(), QStringLiteral("Selected Unit"));
}

TEST_F(MainWindow, AnEmptyUnitCacheSaysWhatToDo) {
    start();
    EXPECT_TRUE(grid().hint->isVisibleTo(&grid()));
    EXPECT_NE(grid().hint->text().indexOf(QStringLiteral("Load Units")), -1);
    addUnit("A1", "ARM", "KBOT");
    // A unit added after start is picked up by reload. The hint then moves on to asking for a
    // side.
    window->reload();
    EXPECT_EQ(grid().hint->text(), "Choose a side on the left");
    pickSide("ARM");
    EXPECT_EQ(grid().hint->text(), "Choose a category on the left");
    pickCategory("KBOT");
    EXPECT_FALSE(grid().hint->isVisibleTo(&grid()));
}

TEST_F(MainWindow, AnExtractionThatAsksForTheRestartStartsTheProgramAgain) {
    const TempFolder ta;
    ta.write("totala.exe", "game");
    // The folder holds totala.exe and an archive with one unit file, enough for an extraction to
    // run.
    ta.write("totala1.hpi", HpiWriter().addFile("units\\NEW.FBI", "new").build());
    start();
    int startedAgain = 0;
    // The callback stands in for starting the program again. It must run exactly once after the
    // extraction.
    window->setStartAgain([&startedAgain] { ++startedAgain; });
    QTimer::singleShot(0, [&ta] {
        auto* dialog = qobject_cast<ui::LoadUnitsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->openFolder(QString::fromStdString(ta.path().string()));
        dialog->originalBox->setChecked(true);
        dialog->extractAction->trigger();
    });
    window->commands().loadUnits->trigger();
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back().text, "The program must be restarted to load the new units");
    EXPECT_EQ(startedAgain, 1);
    EXPECT_EQ(folder.read("units/NEW.FBI"), "new");
    // The window told the application to end; a run of its loop lets the next tests go on.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    // exec returns when the queued exit(0) runs.
    QCoreApplication::exec();
    // The program started again shows what the run put into the unit cache, and where from.
    start();
    EXPECT_EQ(window->sourcesPanel->text(), "Last extraction: 1 unit file and 0 pictures from 1 archive");
}

TEST_F(MainWindow, CellsNameTheArchiveOfTheirUnitFileAndThePreviewListsWhatToLookAt) {
    addUnit("CORCV", "CORE", "TANK");
    // The second file also declares unit key CORCV. It is added without a picture, so CORCV2 and
    // CORAK are the units with no image.
    folder.addUnit("CORCV2.fbi", unitFields("CORCV", "CORE", "TANK", "CORCV2 title"));
    addUnit("CORAK", "CORE", "TANK", false);
    // Each record is tab-separated: the cache file, the archive it came from, the path inside that
    // archive, and an archive it replaced, which may be empty. The first line carries the counts
    // shown in the panel.
    folder.write("UnitSources.txt",
                 "# last run: archives 3, unit files 3, pictures 1, replaced 1\n"
                 "units/CORCV.fbi\trev31.gp3\tunits\\CORCV.FBI\ttotala1.hpi\n"
                 "units/CORCV2.fbi\tx.ufo\tunits\\CORCV2.FBI\t\n");
    folder.write("UnitInfo.dat",
                 "[Info]\r\nVersion=2.0\r\n[CORCV;]\r\nBuildMe=1\r\n[CORAK;]\r\nBuildMe=1\r\n");
    start();
    EXPECT_EQ(
        window->sourcesPanel->text(),
        "Last extraction: 3 unit files and 1 picture from 3 archives; 1 file replaced by a later archive");
    // Cut short in a narrow window, the whole text stays in the panel's tool tip.
    EXPECT_EQ(window->sourcesPanel->toolTip(), window->sourcesPanel->text());
    EXPECT_LT(window->sourcesPanel->minimumSizeHint().width(), window->sourcesPanel->sizeHint().width());
    pickSide("CORE");
    pickCategory("TANK");
    // CORAK, CORCV, CORCV2 in file order; CORAK has no record. CORAK and CORCV2 have no picture.
    EXPECT_TRUE(grid().cellOf(0)->frame->toolTip().startsWith("CORAK description\nNo picture: "));
    EXPECT_EQ(grid().cellOf(1)->frame->toolTip(),
              "CORCV description\nFrom totala1.hpi, replaced by rev31.gp3");
    // The last column for CORCV2.fbi is empty, so only "From x.ufo" is shown, followed by the note
    // that there is no picture.
    EXPECT_TRUE(grid().cellOf(2)->frame->toolTip().startsWith("CORCV description\nFrom x.ufo\nNo picture: "));

    QStringList notes;
    QString text;
    QTimer::singleShot(0, [&notes, &text] {
        auto* preview = qobject_cast<ui::AiPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        for (int row = 0; row < preview->notesList->count(); ++row)
            notes << preview->notesList->item(row)->text();
        EXPECT_TRUE(preview->notesPanel->isVisible());
        text = preview->text();
        preview->onClose();
    });
    window->commands().previewAi->trigger();
    // One note is for the key shared by two files. The other two are for included units without
    // pictures, named with their files.
    EXPECT_EQ(notes, (QStringList{"CORCV is the unit key of 2 unit files: CORCV.fbi, CORCV2.fbi",
                                  "CORAK (CORAK.fbi) is included but has no picture",
                                  "CORCV (CORCV2.fbi) is included but has no picture"}));
    // The list stands beside the text, never in it (showing the cells stored weights and limits).
    EXPECT_EQ(text,
              "//Created By Velmora 2.0 \r\n\r\n//--->Weights for all units \r\n\r\n"
              "Weight CORAK 0\r\nWeight CORCV 0\r\nWeight CORCV 0\r\n\r\n\r\n"
              "//--->Limits for all units \r\n\r\nLimit CORAK 0\r\nLimit CORCV 0\r\nLimit CORCV 0\r\n");
}

// Under a locale whose numbers take a decimal comma, the cells show the weights the user's way,
// while Save AI writes them as the game reads them, with a point.
TEST_F(MainWindow, SaveAiWritesADecimalPointUnderACommaLocale) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The object sets the C library's locale for its lifetime, alongside Qt's default locale set
    // just above.
    const CommaLocale comma;  // the C library's too, where the system has such a locale
    addUnit("TANK1", "ARM", "TANK");
    addUnit("TANK2", "ARM", "TANK");
    folder.write("UnitInfo.dat",
                 "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=25\r\nLimit=5\r\nBuildMe=1\r\n"
                 "[TANK2;]\r\nWeight=0.45\r\nLimit=3\r\nBuildMe=1\r\n");
    start();
    pickSide("ARM");
    pickCategory("TANK");
    // Stored Weight=25 is shown as 2,5, and 0.45 as 0,045, one tenth of the stored value with a
    // decimal comma.
    EXPECT_EQ(grid().cellOf(0)->infoLabel->text(), "\nWeight: 2,5\nLimit: 5\nTANK1");
    EXPECT_EQ(grid().cellOf(1)->infoLabel->text(), "\nWeight: 0,045\nLimit: 3\nTANK2");

    const TempFolder saved;
    const std::filesystem::path file = saved.path() / "ai.txt";
    // The scripted file dialog answers the save with this path.
    prompts.fileNames = {QString::fromStdString(file.string())};
    QString text;
    QTimer::singleShot(0, [&text] {
        auto* preview = qobject_cast<ui::AiPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        text = preview->text();
        preview->onSave();
        preview->onClose();
    });
    window->commands().previewAi->trigger();
    QLocale::setDefault(before);
    const std::string expected =
        "//Created By Velmora 2.0 \r\n\r\n//--->Weights for all units \r\n\r\n"
        "Weight TANK1 2.5\r\nWeight TANK2 0.045\r\n\r\n\r\n"
        "//--->Limits for all units \r\n\r\nLimit TANK1 5\r\nLimit TANK2 3\r\n";
    EXPECT_EQ(text.toStdString(), expected);
    // The saved file holds the preview text plus one more CRLF at its end.
    EXPECT_EQ(readBytes(file), expected + "\r\n");
}

}  // namespace
}  // namespace velmora::test
