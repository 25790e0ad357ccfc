#include "WindowFixture.h"

#include "ui/LoadUnitsDialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace velmora::test {
namespace {

class MainWindow : public WindowTest {};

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

TEST_F(MainWindow, FilesWithoutUnitsEnableBrowsingWithNoSides) {
    folder.write("units/readme.txt", "not a unit");
    start();
    EXPECT_TRUE(window->sideList->isEnabled());
    EXPECT_TRUE(window->saveAiButton->isEnabled());
    EXPECT_EQ(window->sideList->count(), 0);
}

TEST_F(MainWindow, ToolbarsCarryTheirCaptionsAndTooltips) {
    start();
    struct Button { QToolButton* button; const char* caption; const char* tooltip; };
    for (const Button& b : {Button{window->loadUnitsButton, "Load Units", "Load TA unit data"},
                            Button{window->refreshButton, "Refresh", "Refresh unit data"},
                            Button{window->saveAiButton, "Save AI", "Save the A.I. for use in TA"},
                            Button{window->helpButton, "Help", "Help"},
                            Button{window->exitButton, "Exit", "Exit the program"},
                            Button{window->includeButton, "Include", "Include all  or currently displayed units "},
                            Button{window->excludeButton, "Exclude", "Exclude all or currently displayed units "}}) {
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_EQ(b.button->toolTip(), b.tooltip);
    }
    QStringList saveItems;
    for (QAction* action : window->saveAiButton->menu()->actions()) saveItems << action->text();
    EXPECT_EQ(saveItems, (QStringList{"Export AI Profile", "Import AI Profile", "", "Preview AI"}));
    // The shortcuts a desktop user expects.
    const ui::MainCommands& c = window->commands();
    EXPECT_EQ(c.help->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(c.saveAi->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(c.exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(c.refresh->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(c.loadUnits->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
}

TEST_F(MainWindow, SideThenCategoryCreatesCellsInFileOrderWithDefaults) {
    addUnit("ARMZEUS", "arm", "kbot");  // side and category in other capitals
    addUnit("ARMTANK", "ARM", "TANK");
    addUnit("ARMPW", "ARM", "KBOT", false);
    addUnit("ARMHAM", "ARM", "KBOT");
    addUnit("CORAK", "CORE", "KBOT");
    start();
    ASSERT_EQ(window->sideList->count(), 2);
    pickSide("ARM");
    EXPECT_EQ(unitCount(), "Units: 0");
    EXPECT_TRUE(window->includeButton->isEnabled());
    ASSERT_EQ(window->categoryList->count(), 2);
    EXPECT_EQ(window->categoryList->item(0)->text(), "KBOT");
    EXPECT_EQ(window->categoryList->item(1)->text(), "TANK");

    pickCategory("KBOT");
    EXPECT_EQ(unitCount(), "Units: 3");
    ASSERT_EQ(grid().cellCount(), 3);
    EXPECT_EQ(grid().cell(0).frame->title(), "ARMHAM title");
    EXPECT_EQ(grid().cell(1).frame->title(), "ARMPW title");
    EXPECT_EQ(grid().cell(2).frame->title(), "ARMZEUS title");
    EXPECT_TRUE(grid().cellEnabled(0));
    EXPECT_FALSE(grid().cellEnabled(1));  // no picture
    EXPECT_FALSE(grid().cell(1).weightSlider->isEnabled());
    EXPECT_FALSE(grid().cell(0).picture->pixmap().isNull());
    EXPECT_EQ(grid().cell(0).weightSlider->maximum(), 100);
    EXPECT_EQ(grid().cell(0).limitSlider->maximum(), 50);
    EXPECT_EQ(grid().cell(0).infoLabel->text(), "\nWeight: 0\nLimit: 0\nARMHAM");
    EXPECT_EQ(grid().cell(0).frame->toolTip(), "ARMHAM description;");
    EXPECT_NE(folder.store().find("[ARMHAM;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=0\r\n"), std::string::npos);
}

TEST_F(MainWindow, SlidersAndBoxWriteThrough) {
    addUnit("TANK1", "ARM", "TANK");
    start();
    pickSide("ARM");
    pickCategory("TANK");
    const ui::UnitCell& cell = grid().cell(0);
    cell.weightSlider->setValue(37);
    cell.limitSlider->setValue(5);
    EXPECT_EQ(cell.infoLabel->text(), "\nWeight: 3.7\nLimit: 5\nTANK1");
    cell.includeButton->click();
    EXPECT_EQ(folder.store(), "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=37\r\nLimit=5\r\nBuildMe=1\r\n");

    // Shown again, the cell brings the stored values back and writes nothing.
    pickCategory("TANK");
    EXPECT_EQ(grid().cell(0).weightSlider->value(), 37);
    EXPECT_TRUE(grid().cell(0).includeButton->isChecked());
}

TEST_F(MainWindow, AUnitKeyTheStoreCannotHoldIsShownButNotStored) {
    addUnit("AR]M", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    const std::string before = folder.store();
    EXPECT_EQ(before.find("AR]M"), std::string::npos);
    ASSERT_EQ(grid().visibleCellCount(), 1);
    EXPECT_EQ(grid().cell(0).infoLabel->text(), "\nWeight: 0\nLimit: 0\nAR]M");
    prompts.messages.clear();
    grid().cell(0).weightSlider->setValue(5);
    grid().cell(0).includeButton->click();
    ASSERT_EQ(prompts.messages.size(), 1U);  // one message for the unit, not one per control
    EXPECT_NE(prompts.messages[0].text.find("UnitName"), std::string::npos);
    EXPECT_EQ(folder.store(), before);
}

TEST_F(MainWindow, IncludeAndExcludeRespectDisabledCells) {
    addUnit("A1", "ARM", "KBOT");
    addUnit("B1", "ARM", "KBOT", false);
    folder.write("UnitInfo.dat", "[B1;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=1\r\n");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    ASSERT_TRUE(grid().cell(1).includeButton->isChecked());

    window->commands().excludeShown->trigger();  // leaves the disabled cell alone
    EXPECT_FALSE(grid().cell(0).includeButton->isChecked());
    EXPECT_TRUE(grid().cell(1).includeButton->isChecked());
    window->commands().include->trigger();
    EXPECT_TRUE(grid().cell(0).includeButton->isChecked());
    window->commands().exclude->trigger();  // the face of Exclude releases every box
    EXPECT_FALSE(grid().cell(0).includeButton->isChecked());
    EXPECT_FALSE(grid().cell(1).includeButton->isChecked());
    EXPECT_NE(folder.store().find("[B1;]\r\nWeight=0\r\nLimit=0\r\nBuildMe=0\r\n"), std::string::npos);
}

TEST_F(MainWindow, IncludeOnAnEmptyGridWritesNothing) {
    addUnit("A1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    window->commands().refresh->trigger();  // "Refresh" empties the grid; its hidden first cell keeps A1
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
    window->commands().includeAll->trigger();
    EXPECT_EQ(window->categoryList->currentRow(), 0);
    EXPECT_EQ(unitCount(), "Units: 1");
    EXPECT_EQ(grid().cell(0).frame->title(), "A1 title");
    EXPECT_TRUE(grid().cell(0).includeButton->isChecked());
    EXPECT_NE(folder.store().find("[C1;]\r\nBuildMe=1\r\nWeight=0\r\nLimit=0\r\n"), std::string::npos);
}

TEST_F(MainWindow, RightClickRecategorisesAndShowsTheCategoryAgain) {
    addUnit("A1", "ARM", "KBOT");
    addUnit("B1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    prompts.inputs.push_back("hovercraft");
    grid().onCellPressed(0, Qt::RightButton);
    ASSERT_EQ(prompts.questions.back().text, "Type in the new category name for this unit");
    EXPECT_EQ(prompts.questions.back().title, "Assign Unit a New Category");
    EXPECT_EQ(folder.read("fubar.dat"), "[FubarUnits]\r\nitems=1\r\n[Item0]\r\nUnitName=A1\r\nUnitCategory=HOVERCRAFT\r\n");
    EXPECT_NE(folder.read("units/A1.fbi").find("TEDClass=HOVERCRAFT;"), std::string::npos);
    ASSERT_EQ(window->categoryList->count(), 2);
    // The remembered place is selected, whatever category stands there now.
    EXPECT_EQ(window->categoryList->currentRow(), 0);
    EXPECT_EQ(window->categoryList->currentItem()->text(), "HOVERCRAFT");
    EXPECT_EQ(unitCount(), "Units: 1");

    // A cancelled input box changes nothing; the left button never asks.
    grid().onCellPressed(0, Qt::RightButton);
    grid().onCellPressed(0, Qt::LeftButton);
    EXPECT_EQ(prompts.questions.size(), 2U);
    EXPECT_NE(folder.read("fubar.dat").find("items=1"), std::string::npos);
}

TEST_F(MainWindow, GridFollowsItsWidthAndScrollsBackToTop) {
    for (const char* name : {"U1", "U2", "U3", "U4", "U5"}) addUnit(name, "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    sizeGrid(400, 300);
    EXPECT_EQ(grid().cell(2).frame->pos(), QPoint(9, 235));
    EXPECT_EQ(grid().cell(3).frame->pos(), QPoint(199, 235));
    EXPECT_EQ(grid().cellArea->size(), QSize(386, 711));
    EXPECT_TRUE(grid().scrollBar->isEnabled());
    grid().scrollBar->setValue(200);
    EXPECT_EQ(grid().cellArea->y(), -200);
    sizeGrid(400, 800);
    EXPECT_EQ(grid().cellArea->y(), 0);
    EXPECT_FALSE(grid().scrollBar->isEnabled());
    sizeGrid(100, 300);  // narrower than one column: nothing laid out, nothing breaks
    EXPECT_EQ(grid().cellArea->width(), 0);
}

TEST_F(MainWindow, ANewSelectionDuringCellCreationTakesOver) {
    for (const char* name : {"K1", "K2", "K3"}) addUnit(name, "ARM", "KBOT");
    addUnit("T1", "ARM", "TANK");
    start();
    pickSide("ARM");
    // While the KBOT cells are being created, a click on TANK runs its own selection.
    QTimer::singleShot(0, window.get(), [this] { pickCategory("TANK"); });
    pickCategory("KBOT");
    EXPECT_EQ(grid().cellCount(), 1);
    EXPECT_EQ(grid().cell(0).frame->title(), "T1 title");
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
    std::filesystem::create_directory(folder.root() / "UnitInfo.dat");
    prompts.messages.clear();
    for (int value = 1; value <= 5; ++value) grid().cell(0).weightSlider->setValue(value);
    ASSERT_EQ(prompts.messages.size(), 1U);
    EXPECT_NE(prompts.messages[0].text.find("UnitInfo.dat"), std::string::npos);
    EXPECT_EQ(grid().cell(0).weightSlider->value(), 5);  // the control keeps working
    EXPECT_EQ(folder.read("kept.dat"), before);
}

TEST_F(MainWindow, LoadUnitsOpensTheExtractionDialogAndArrowShowsOnlyOptions) {
    start();
    QString title;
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
    EXPECT_EQ(grid().visibleCellCount(), 0);
    EXPECT_EQ(unitCount(), "Units: 0");
    EXPECT_EQ(window->categoryList->count(), 1);
}

}  // namespace
}  // namespace velmora::test
