// SPDX-License-Identifier: GPL-3.0-or-later
// What a new player meets in the first hour: keys that do what they say, the window and the
// game found again, cells that say why they are greyed, dialogs that close with Escape.
#include "WindowFixture.h"
#include "support/HpiWriter.h"

#include "app/Usage.h"
#include "ui/AboutDialog.h"
#include "ui/AiOpenDialog.h"
#include "ui/AiPreviewDialog.h"
#include "ui/ElidedLabel.h"
#include "ui/GameFolders.h"
#include "ui/LoadUnitsDialog.h"
#include "ui/OptionsDialog.h"
#include "ui/Text8.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {
namespace {
namespace fs = std::filesystem;
using ui::pathFromQt;

QString qt(const fs::path& path) { return QString::fromStdString(path.string()); }

class FirstHour : public WindowTest {
protected:
    ~FirstHour() override {
        ui::useGameFinderForTests([] { return std::vector<extract::FoundGame>{}; });
    }

    // The main window, active, so that its shortcuts answer keys as they do for the player.
    void activate() {
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Runs `work` on the modal dialog of type Dialog that `open` shows, then returns.
    template <class Dialog>
    void onModal(const std::function<void()>& open, const std::function<void(Dialog&)>& work) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen = true;
            work(*dialog);
        });
        open();
        EXPECT_TRUE(seen);
    }

    // Two ARM kbots (one of them a scout) and a tank, shown by `category`.
    void startOnScouts(const QString& category) {
        addUnit("ARMFLEA", "ARM", "KBOT");
        addUnit("ARMSCOUT", "ARM", "KBOT");
        addUnit("ARMTANK", "ARM", "TANK");
        start();
        pickSide("ARM");
        pickCategory(category);
    }

    // Twenty kbots in a grid two columns wide and one row high: it scrolls.
    void startOnARowOfKbots() {
        for (int i = 0; i < 20; ++i)
            addUnit(numbered("K", i), "ARM", "KBOT");
        start();
        pickSide("ARM");
        pickCategory("KBOT");
        sizeGrid(400, 300);
    }

    // Games found at `folders` (below a game tree this test makes), as the finder would give them.
    void findGames(const std::vector<fs::path>& folders) {
        std::vector<extract::FoundGame> games;
        for (const fs::path& game : folders)
            games.push_back({game, "Steam library"});
        ui::useGameFinderForTests([games] { return games; });
    }
};

// Fault 1: Ctrl+Z in the search field took back the typing, not the stored change.
TEST_F(FirstHour, UndoAndRedoWinInTheSearchFieldAndEscapeEndsTheSearch) {
    startOnScouts("TANK");
    activate();
    window->searchField->setFocus();
    QTest::keyClicks(window->searchField, "scout");
    ASSERT_EQ(grid().unitCount(), 1);
    window->commands().includeShown->trigger();
    ASSERT_EQ(stored(folder, "ARMSCOUT;", "BuildMe"), "1");

    QTest::keyClick(window->searchField, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(stored(folder, "ARMSCOUT;", "BuildMe"), "0");
    EXPECT_EQ(window->searchField->text(), "scout");  // the search stays as typed
    EXPECT_FALSE(grid().isIncluded(0));
    QTest::keyClick(window->searchField, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(stored(folder, "ARMSCOUT;", "BuildMe"), "1");
    QTest::keyClick(window->searchField, Qt::Key_Y, Qt::ControlModifier);  // nothing more to redo
    EXPECT_EQ(window->searchField->text(), "scout");

    // Escape empties the field: the grid shows the category again.
    QTest::keyClick(window->searchField, Qt::Key_Escape);
    EXPECT_EQ(window->searchField->text(), "");
    EXPECT_EQ(grid().unitCount(), 1);
    EXPECT_EQ(grid().cellOf(0)->frame->title(), "ARMTANK title");
}

// Fault 9: the category left stayed highlighted while the search showed every category.
TEST_F(FirstHour, ASearchShowsNoCategoryAsChosenAndAClickOnItEndsTheSearch) {
    startOnScouts("KBOT");
    QListWidgetItem* kbot = window->categoryList->currentItem();
    ASSERT_TRUE(kbot->isSelected());
    window->searchField->setText("arm");
    EXPECT_EQ(grid().unitCount(), 3);
    EXPECT_FALSE(kbot->isSelected());
    EXPECT_TRUE(window->categoryList->selectedItems().isEmpty());

    // A click on the category it left shows that category again.
    const QRect place = window->categoryList->visualItemRect(kbot);
    QTest::mouseClick(window->categoryList->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(window->searchField->text(), "");
    EXPECT_TRUE(kbot->isSelected());
    EXPECT_EQ(unitCount(), "Units: 2");

    // A search that finds nothing says so.
    window->searchField->setText("zzz");
    EXPECT_EQ(grid().hint->text(),
              "No unit of ARM has \"zzz\" in its name, unit key or description. "
              "Tick \"All sides\" to search every side.");
    window->searchField->clear();
    EXPECT_TRUE(kbot->isSelected());
    EXPECT_FALSE(grid().hint->isVisibleTo(&grid()));
}

// Fault 2: the help said the program closes after an extraction and must be started again.
TEST_F(FirstHour, HelpAndTheManualPageSayTheProgramComesBackByItself) {
    const QString help = ui::HelpWindow::text();
    EXPECT_EQ(help.indexOf(QStringLiteral("Start it again")), -1);
    EXPECT_EQ(help.indexOf(QStringLiteral("and closes")), -1);
    EXPECT_NE(help.indexOf(QStringLiteral("starts again by itself")), -1);
    const std::string manual = app::helpText(app::windowProgramUsage());
    EXPECT_EQ(manual.find("must be restarted"), std::string::npos);
    EXPECT_NE(manual.find("starts again by itself"), std::string::npos);
}

// Fault 5: both "All Units" asked the same question.
TEST_F(FirstHour, AllUnitsSaysWhatItDoesToHowManyUnits) {
    addUnit("A1", "ARM", "KBOT");
    addUnit("B1", "ARM", "TANK");
    addUnit("C1", "CORE", "SHIP");
    folder.write("units/readme.txt", "no unit");
    start();
    pickSide("ARM");
    window->commands().includeAll->trigger();
    window->commands().excludeAll->trigger();
    ASSERT_EQ(prompts.questions.size(), 2U);
    EXPECT_EQ(prompts.questions[0].title, "Include All Units");
    EXPECT_EQ(prompts.questions[0].text, "Include all 3 units? Their weights and limits are set to 0.");
    EXPECT_EQ(prompts.questions[1].title, "Exclude All Units");
    EXPECT_EQ(prompts.questions[1].text, "Exclude all 3 units? Their weights and limits are set to 0.");
}

// Fault 6: a greyed cell said nothing about why, nor how to include its unit.
TEST_F(FirstHour, ACellWithoutAPictureSaysWhyAndMarkingIncludesItAllTheSame) {
    addUnit("ARMHAM", "ARM", "KBOT");
    addUnit("ARMPW", "ARM", "KBOT", false);
    addUnit("ARMZEUS", "ARM", "KBOT", false);
    folder.write("unitpics/ARMZEUS.pcx", "not a picture");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    const QString missing = QDir::toNativeSeparators(QStringLiteral("unitpics/ARMPW.pcx"));
    const ui::UnitCell& greyed = *grid().cellOf(1);
    EXPECT_FALSE(greyed.includeButton->isEnabled());
    EXPECT_EQ(greyed.picture->text(), "No picture:\nARMPW.pcx\nis missing");
    const QString toolTip = greyed.frame->toolTip();
    EXPECT_TRUE(toolTip.startsWith("ARMPW description\nNo picture: " + missing + " is missing.\n"))
        << toolTip.toStdString();
    EXPECT_NE(toolTip.indexOf(QStringLiteral("All Units")), -1);
    EXPECT_NE(toolTip.indexOf(QStringLiteral("mark it")), -1);
    EXPECT_TRUE(grid().cellOf(2)->picture->text().endsWith(QStringLiteral("\ncannot be read")));
    EXPECT_TRUE(grid().cellOf(0)->frame->toolTip().indexOf(QStringLiteral("No picture")) == -1);

    // Marked together with a cell that has a picture, the greyed cell follows its box.
    grid().onCellPressed(0, Qt::LeftButton, Qt::ControlModifier);
    grid().onCellPressed(1, Qt::LeftButton, Qt::ControlModifier);
    grid().cellOf(0)->includeButton->click();
    EXPECT_EQ(stored(folder, "ARMHAM;", "BuildMe"), "1");
    EXPECT_EQ(stored(folder, "ARMPW;", "BuildMe"), "1");
    EXPECT_TRUE(grid().cellOf(1)->includeButton->isChecked());
    EXPECT_EQ(stored(folder, "ARMZEUS;", "BuildMe"), "0");  // not marked
}

// Fault 7: every start opened blank and small, and after the restart no side was chosen.
TEST_F(FirstHour, TheWindowComesBackWithItsPlaceSizeDifficultySideAndCategory) {
    addUnit("A1", "ARM", "KBOT");
    addUnit("B1", "ARM", "TANK");
    addUnit("B2", "ARM", "TANK");
    start();
    EXPECT_EQ(grid().hint->text(), "Choose a side on the left");
    pickSide("ARM");
    pickCategory("TANK");
    window->setDifficulty(profile::Difficulty::Hard);
    window->resize(700, 520);
    window->rememberView();
    window.reset();

    window = std::make_unique<ui::MainWindow>(folder.app(), prompts);
    EXPECT_EQ(window->size(), QSize(700, 520));
    window->show();
    window->start();
    EXPECT_EQ(window->difficulty(), profile::Difficulty::Hard);
    EXPECT_EQ(window->sideList->currentText(), "ARM");
    ASSERT_NE(window->categoryList->currentItem(), nullptr);
    EXPECT_EQ(window->categoryList->currentItem()->text(), "TANK");
    EXPECT_EQ(unitCount(), "Units: 2");
    EXPECT_FALSE(grid().hint->isVisibleTo(&grid()));

    // A remembered category that is gone leaves the side chosen and asks for a category.
    ui::ProgramSettings::save(ui::ProgramSettings::kWindowSection, ui::ProgramSettings::kCategoryKey, "SHIP");
    window.reset();
    start();
    EXPECT_EQ(window->sideList->currentText(), "ARM");
    EXPECT_EQ(window->categoryList->currentItem(), nullptr);
    EXPECT_EQ(grid().hint->text(), "Choose a category on the left");
}

TEST_F(FirstHour, TheRestartComesBackToTheSideAndCategoryShown) {
    const TempFolder ta;
    ta.write("totala.exe", "game");
    ta.write(
        "totala1.hpi",
        HpiWriter().addFile("units\\ARMNEW.FBI", unitFileText(unitFields("ARMNEW", "ARM", "TANK"))).build());
    addUnit("B1", "ARM", "TANK");
    start();
    pickSide("ARM");
    pickCategory("TANK");
    window->setStartAgain([] {});
    onModal<ui::LoadUnitsDialog>([this] { window->commands().loadUnits->trigger(); },
                                 [&ta](ui::LoadUnitsDialog& dialog) {
                                     dialog.openFolder(qt(ta.path()));
                                     dialog.originalBox->setChecked(true);
                                     dialog.extractAction->trigger();
                                 });
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    window.reset();
    start();
    EXPECT_EQ(window->sideList->currentText(), "ARM");
    EXPECT_EQ(unitCount(), "Units: 2");
}

// Fault 8: Options ignored typed numbers; Escape closed no dialog; the labels were misaligned.
TEST_F(FirstHour, OptionsTakeTypedNumbersWithinTheRange) {
    ui::OptionsDialog options(prompts, {});
    options.show();
    options.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&options));
    QLineEdit* box = options.weightMaximumText;
    EXPECT_FALSE(box->isReadOnly());
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "25");
    EXPECT_EQ(options.weightMaximum->value(), 25);
    EXPECT_EQ(ui::ProgramSettings::get("UnitMax", "Weight", "?"), "25");
    EXPECT_TRUE(options.changed());
    // More than 100 is not taken, and four digits cannot be typed; what is not taken goes when
    // the box is left.
    box->selectAll();
    QTest::keyClicks(box, "2500");
    EXPECT_EQ(box->text(), "250");
    EXPECT_EQ(options.weightMaximum->value(), 25);
    options.limitMaximumText->setFocus();
    EXPECT_EQ(box->text(), "25");
    box->setFocus();
    box->clear();
    options.limitMaximumText->setFocus();
    EXPECT_EQ(box->text(), "25");
    // The arrows still count from what was typed.
    options.weightMaximum->upButton()->click();
    EXPECT_EQ(box->text(), "26");
}

TEST_F(FirstHour, OptionsPreviewAndLoadUnitsCloseWithEscape) {
    addUnit("A1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    EXPECT_TRUE(window->commands().options->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Comma)));
    bool changed = false;
    int limitMaximum = 0;
    onModal<ui::OptionsDialog>([this] { window->commands().options->trigger(); },
                               [&changed, &limitMaximum](ui::OptionsDialog& options) {
                                   limitMaximum = options.limitMaximum->value() - 1;
                                   options.limitMaximum->setValue(limitMaximum);
                                   changed = true;
                                   QTest::keyClick(&options, Qt::Key_Escape);
                               });
    EXPECT_TRUE(changed);
    // Closed with Escape after a change: refreshed all the same, the category still shown.
    EXPECT_EQ(grid().unitCount(), 1);
    ASSERT_NE(grid().cellOf(0), nullptr);
    EXPECT_EQ(grid().cellOf(0)->limitSlider->maximum(), limitMaximum);
    onModal<ui::AiPreviewDialog>(
        [this] { window->commands().previewAi->trigger(); },
        [](ui::AiPreviewDialog& preview) { QTest::keyClick(&preview, Qt::Key_Escape); });
    onModal<ui::LoadUnitsDialog>(
        [this] { window->commands().loadUnits->trigger(); },
        [](ui::LoadUnitsDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FirstHour, TheOptionsLabelsStandCentredOnOneLine) {
    ui::OptionsDialog options(prompts, {});
    QLabel* normal = nullptr;
    QLabel* error = nullptr;
    for (QLabel* label : options.findChildren<QLabel*>()) {
        if (label->text() == "Normal") normal = label;
        if (label->text() == "Error") error = label;
    }
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(normal->y(), error->y());
    EXPECT_EQ(normal->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(error->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Each under its swatch.
    EXPECT_EQ(normal->geometry().center().x(), options.colourPreviews[0]->geometry().center().x());
    EXPECT_EQ(error->geometry().center().x(), options.colourPreviews[1]->geometry().center().x());
}

// Fault 9, the small things.
TEST_F(FirstHour, ALongUnitKeyEndsInAnEllipsis) {
    folder.addUnit("LONGKEY.fbi", unitFields("ARMDEPLOYABLEBRIDGEX", "ARM", "KBOT", "Bridge"));
    const auto pixels = unitLikePixels(96, 96, 3);
    folder.write("unitpics/LONGKEY.pcx", pcx8(PcxLayout{}, pixels));
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    const QLabel* info = grid().cellOf(0)->infoLabel;
    const QString key = info->text().section(QLatin1Char('\n'), 3);
    EXPECT_TRUE(key.startsWith(QStringLiteral("ARMDEPLOY"))) << key.toStdString();
    EXPECT_TRUE(key.endsWith(QChar(0x2026))) << key.toStdString();
    EXPECT_LE(info->fontMetrics().horizontalAdvance(key), info->contentsRect().width());
    EXPECT_TRUE(info->toolTip().endsWith(QStringLiteral("Unit key: ARMDEPLOYABLEBRIDGEX")));
}

TEST_F(FirstHour, TheHighlightLeavesWithThePointer) {
    startOnARowOfKbots();
    QGroupBox* frame = grid().cellOf(0)->frame;
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(grid().highlightFrame->isVisibleTo(&grid()));
    EXPECT_EQ(window->selectedUnitPanel->text(), "K00 description");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(frame, &leave);
    EXPECT_FALSE(grid().highlightFrame->isVisibleTo(&grid()));
    EXPECT_EQ(window->selectedUnitPanel->text(), "Selected Unit");

    // A scroll moves the cells under a pointer that is not over the grid: the highlight goes.
    QCursor::setPos(window->mapToGlobal(QPoint(-50, -50)));
    QCoreApplication::sendEvent(frame, &enter);
    ASSERT_TRUE(grid().highlightFrame->isVisibleTo(&grid()));
    grid().scrollBar->setValue(grid().scrollBar->maximum());
    EXPECT_FALSE(grid().highlightFrame->isVisibleTo(&grid()));
    EXPECT_EQ(window->selectedUnitPanel->text(), "Selected Unit");
}

// Out of the grid the pointer is over no cell, whichever child of a cell it left by.
TEST_F(FirstHour, TheHighlightLeavesWithThePointerOutOfTheGrid) {
    startOnARowOfKbots();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(grid().cellOf(0)->frame, &enter);
    ASSERT_TRUE(grid().highlightFrame->isVisibleTo(&grid()));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&grid(), &leave);
    EXPECT_FALSE(grid().highlightFrame->isVisibleTo(&grid()));
    EXPECT_EQ(window->selectedUnitPanel->text(), "Selected Unit");
}

// While a dialog is open the window hears nothing of the pointer: when it closes, a tool button
// the pointer left is no longer raised and no cell stays highlighted; one it is over stays raised.
TEST_F(FirstHour, AClosedDialogLeavesNoButtonRaisedAndNoCellHighlighted) {
    startOnARowOfKbots();
    activate();
    QToolButton* button = window->loadUnitsButton;  // Options is under its arrow
    QTest::mouseMove(button, button->rect().center());
    ASSERT_TRUE(button->underMouse());
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(grid().cellOf(0)->frame, &enter);
    ASSERT_TRUE(grid().highlightFrame->isVisibleTo(&grid()));

    const auto closeOptions = [this](QPoint pointer) {
        onModal<ui::OptionsDialog>([this] { window->commands().options->trigger(); },
                                   [pointer](ui::OptionsDialog& options) {
                                       QCursor::setPos(pointer);
                                       options.reject();
                                   });
    };
    closeOptions(window->mapToGlobal(QPoint(-50, -50)));
    EXPECT_FALSE(button->underMouse());
    EXPECT_FALSE(grid().highlightFrame->isVisibleTo(&grid()));
    EXPECT_EQ(window->selectedUnitPanel->text(), "Selected Unit");

    QTest::mouseMove(button, button->rect().center());
    ASSERT_TRUE(button->underMouse());
    closeOptions(button->mapToGlobal(button->rect().center()));
    EXPECT_TRUE(button->underMouse());
}

TEST_F(FirstHour, AnEmptiedGridKeepsNoScrollThumb) {
    startOnARowOfKbots();
    grid().scrollBar->setValue(grid().scrollBar->maximum());
    ASSERT_GT(grid().scrollBar->maximum(), 0);
    window->commands().refresh->trigger();
    EXPECT_EQ(grid().scrollBar->maximum(), 0);
    EXPECT_EQ(grid().scrollBar->value(), 0);
    EXPECT_FALSE(grid().scrollBar->isEnabled());
}

// Every Tab stop shows where the focus is: the search field, the difficulty beside it, then the
// first slider.
TEST_F(FirstHour, TabGoesFromTheSearchFieldOverTheDifficultyToTheFirstSlider) {
    addUnit("A1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    activate();
    window->searchField->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(window->searchField->hasFocus());
    QTest::keyClick(window->searchField, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window->difficultyList);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid().cellOf(0)->weightSlider);
}

TEST_F(FirstHour, ExportSaysWhereItWrote) {
    addUnit("A1", "ARM", "KBOT");
    start();
    const TempFolder elsewhere;
    const fs::path file = elsewhere.path() / "mine.vel";
    prompts.fileNames = {qt(file)};
    window->commands().exportProfile->trigger();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(window->statusBar()->currentMessage(), "Exported to " + QDir::toNativeSeparators(qt(file)));
    // A failed export says so in a message, not in the status bar.
    window->statusBar()->clearMessage();
    prompts.fileNames = {qt(elsewhere.path() / "missing" / "mine.vel")};
    window->commands().exportProfile->trigger();
    EXPECT_EQ(window->statusBar()->currentMessage(), "");
    EXPECT_EQ(prompts.messages.size(), 1U);
}

// A message's title names the command it comes from, not the program.
TEST_F(FirstHour, AMessageIsTitledWithWhatItIsFor) {
    addUnit("A1", "ARM", "KBOT");
    start();
    const TempFolder elsewhere;
    prompts.fileNames = {qt(elsewhere.path() / "missing" / "mine.vel")};
    window->commands().exportProfile->trigger();
    prompts.answers = {core::Prompts::Answer::Yes};
    prompts.fileNames = {qt(elsewhere.path() / "missing.vel")};
    window->commands().importProfile->trigger();
    ASSERT_EQ(prompts.messages.size(), 2U);
    EXPECT_EQ(prompts.messages[0].title, "Export AI Profile");
    EXPECT_EQ(prompts.messages[1].title, "Import AI Profile");
}

TEST_F(FirstHour, TheSearchFieldAndTheSummaryKeepClearOfTheEdges) {
    start();
    const QPoint right = window->searchField->mapTo(window.get(), window->searchField->rect().topRight());
    EXPECT_LE(right.x(), window->width() - 8);
    ui::LoadUnitsDialog dialog(folder.app(), prompts, {});
    EXPECT_GE(dialog.sourcesPanel->contentsMargins().right(), 6);
}

// Find the game: Load Units opens on the first game found and lists every one.
TEST_F(FirstHour, LoadUnitsOpensOnTheFirstGameFoundAndSwitchesWithOneClick) {
    const TempFolder games;
    const fs::path steam = games.path() / "steam" / "Total Annihilation";
    const fs::path wine = games.path() / "wine" / "TOTALA";
    games.write("steam/Total Annihilation/totala1.hpi", HpiWriter().build());
    games.write("steam/Total Annihilation/TotalA.exe", "game");
    games.write("wine/TOTALA/TOTALA1.HPI", HpiWriter().build());
    games.write("wine/TOTALA/rev31.gp3", HpiWriter().build());
    findGames({steam, wine});
    start();
    onModal<ui::LoadUnitsDialog>(
        [this] { window->commands().loadUnits->trigger(); },
        [&](ui::LoadUnitsDialog& dialog) {
            EXPECT_EQ(pathFromQt(dialog.folder()), steam);
            ASSERT_EQ(dialog.gamesList->topLevelItemCount(), 2);
            EXPECT_TRUE(dialog.gamesList->isVisibleTo(&dialog));
            EXPECT_FALSE(dialog.noGamesLabel->isVisibleTo(&dialog));
            QTreeWidgetItem* second = dialog.gamesList->topLevelItem(1);
            EXPECT_EQ(second->text(0), "Steam library");
            EXPECT_EQ(second->text(1), QDir::toNativeSeparators(qt(wine)));
            EXPECT_EQ(dialog.gamesList->currentItem(), dialog.gamesList->topLevelItem(0));
            // One click on the second game opens its folder.
            const QRect place = dialog.gamesList->visualItemRect(second);
            QTest::mouseClick(dialog.gamesList->viewport(), Qt::LeftButton, {}, place.center());
            EXPECT_EQ(pathFromQt(dialog.folder()), wine);
            EXPECT_EQ(dialog.gamesList->currentItem(), second);
            ASSERT_EQ(dialog.archiveList->count(), 2);
            EXPECT_EQ(dialog.archiveList->item(0)->text(), "rev31.gp3");
            dialog.closeButton->click();
        });
}

TEST_F(FirstHour, LoadUnitsSaysWhenNoGameWasFound) {
    start();
    onModal<ui::LoadUnitsDialog>([this] { window->commands().loadUnits->trigger(); },
                                 [](ui::LoadUnitsDialog& dialog) {
                                     EXPECT_FALSE(dialog.gamesList->isVisibleTo(&dialog));
                                     EXPECT_TRUE(dialog.noGamesLabel->isVisibleTo(&dialog));
                                     dialog.closeButton->click();
                                 });
}

// Fault 3: "No" to "Delete Unit Information" still runs; Cancel stops the run before anything.
TEST_F(FirstHour, CancelAtTheDeletionQuestionStopsTheRunBeforeAnything) {
    const TempFolder ta;
    ta.write("totala.exe", "game");
    ta.write("totala1.hpi", HpiWriter().addFile("units\\NEW.FBI", "new").build());
    addUnit("OLD", "ARM", "KBOT");
    start();
    const auto before = filesBelow(folder.root());
    int restarts = 0;
    window->setStartAgain([&restarts] { ++restarts; });
    prompts.answers = {core::Prompts::Answer::Cancel};
    onModal<ui::LoadUnitsDialog>([this] { window->commands().loadUnits->trigger(); },
                                 [&ta](ui::LoadUnitsDialog& dialog) {
                                     dialog.openFolder(qt(ta.path()));
                                     dialog.deleteOldBox->setChecked(true);
                                     dialog.originalBox->setChecked(true);
                                     dialog.extractAction->trigger();
                                     EXPECT_TRUE(dialog.isVisible());
                                     EXPECT_EQ(dialog.statusText(), "");
                                     EXPECT_EQ(dialog.sourcesPanel->text(), "");
                                     EXPECT_TRUE(dialog.closeButton->isEnabled());
                                     dialog.closeButton->click();
                                 });
    ASSERT_EQ(prompts.questions.size(), 1U);
    EXPECT_EQ(prompts.questions[0].title, "Delete Unit Information");
    EXPECT_EQ(prompts.cancellable, 1);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(restarts, 0);
    EXPECT_EQ(filesBelow(folder.root()), before);
}

// Save AI starts in the game's ai folder, offering to make it, and offers the last name.
TEST_F(FirstHour, SaveAiStartsInTheGamesAiFolderAndOffersTheLastName) {
    const TempFolder games;
    const fs::path game = games.path() / "TA";
    games.write("TA/totala1.hpi", HpiWriter().build());
    findGames({game});
    ui::AiPreviewDialog preview(folder.app(), prompts);
    preview.setText("Weight ARMCOM 1\r\n");

    prompts.answers = {core::Prompts::Answer::No};
    preview.onSave();  // cancelled at the file
    ASSERT_EQ(prompts.questions.size(), 1U);
    EXPECT_EQ(prompts.questions[0].title, "Save AI");
    EXPECT_NE(prompts.questions[0].text.find("has no \"ai\" folder"), std::string::npos);
    EXPECT_EQ(pathFromQt(prompts.fileDialogs.back().initialFolder), game);
    EXPECT_EQ(prompts.fileDialogs.back().suggestedName, "");
    EXPECT_FALSE(fs::exists(game / "ai"));
    preview.onSave();  // declined once: not asked again
    EXPECT_EQ(prompts.questions.size(), 1U);

    // In another game, Yes makes the folder and the dialog starts in it.
    const fs::path other = games.path() / "Other";
    games.write("Other/TOTALA1.HPI", HpiWriter().build());
    findGames({other});
    prompts.answers = {core::Prompts::Answer::Yes};
    prompts.fileNames = {qt(other / "ai" / "mine.txt")};
    preview.onSave();
    EXPECT_TRUE(fs::is_directory(other / "ai"));
    EXPECT_EQ(pathFromQt(prompts.fileDialogs.back().initialFolder), other / "ai");
    EXPECT_EQ(readBytes(other / "ai" / "mine.txt").substr(0, 16), "Weight ARMCOM 1\r");

    // The next save, and Open AI Text, offer the name last saved.
    preview.onSave();
    EXPECT_EQ(prompts.fileDialogs.back().suggestedName, "mine.txt");
    EXPECT_EQ(pathFromQt(prompts.fileDialogs.back().initialFolder), other / "ai");
    EXPECT_FALSE(ui::openAiText(nullptr, folder.app(), prompts));  // cancelled at the file
    EXPECT_EQ(prompts.fileDialogs.back().suggestedName, "mine.txt");
    EXPECT_EQ(pathFromQt(prompts.fileDialogs.back().initialFolder), other / "ai");
    EXPECT_EQ(prompts.questions.size(), 2U);
}

// Each file dialog starts in the folder of the file last used with it and offers its name, not
// the application folder with only the name.
TEST_F(FirstHour, FileDialogsStartInTheFolderOfTheFileLastUsed) {
    addUnit("A1", "ARM", "KBOT");
    start();
    const auto started = [this](const fs::path& in, const QString& name) {
        ASSERT_FALSE(prompts.fileDialogs.empty());
        EXPECT_EQ(pathFromQt(prompts.fileDialogs.back().initialFolder), in);
        EXPECT_EQ(prompts.fileDialogs.back().suggestedName, name);
    };
    const TempFolder elsewhere;
    const ui::MainCommands& c = window->commands();

    // Export and Import: the folder of the profile last exported or imported.
    prompts.fileNames = {qt(elsewhere.path() / "mine.vel")};
    c.exportProfile->trigger();
    started(folder.root(), "");
    ASSERT_TRUE(fs::exists(elsewhere.path() / "mine.vel"));
    c.exportProfile->trigger();  // cancelled at the file
    started(elsewhere.path(), "mine.vel");
    const fs::path other = elsewhere.write("other/theirs.vel", "").parent_path();
    fs::copy_file(elsewhere.path() / "mine.vel", other / "theirs.vel", fs::copy_options::overwrite_existing);
    prompts.answers = {core::Prompts::Answer::Yes};
    prompts.fileNames = {qt(other / "theirs.vel")};
    c.importProfile->trigger();
    started(elsewhere.path(), "mine.vel");
    prompts.answers = {core::Prompts::Answer::Yes};
    c.importProfile->trigger();  // cancelled at the file
    started(other, "theirs.vel");

    // The AI text dialogs: the folder of the text last opened or saved, though no game is known.
    const fs::path texts = elsewhere.write("texts/mine.txt", "Weight ARMCOM 1\r\n").parent_path();
    ui::rememberAiText(qt(texts / "mine.txt"));
    ui::AiPreviewDialog preview(folder.app(), prompts);
    preview.setText("Weight ARMCOM 2\r\n");
    preview.onSave();  // Save AI As, cancelled at the file
    started(texts, "mine.txt");
    c.saveIntoAiText->trigger();
    started(texts, "mine.txt");
    EXPECT_FALSE(ui::openAiText(nullptr, folder.app(), prompts));
    started(texts, "mine.txt");
    // Its folder gone: where the dialogs start without one, the name still offered.
    fs::remove_all(texts);
    EXPECT_FALSE(ui::openAiText(nullptr, folder.app(), prompts));
    started(folder.root(), "mine.txt");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(FirstHour, OpenAiTextOffersNoEmptyFolderToOpenFrom) {
    const TempFolder games;
    const fs::path game = games.path() / "TA";
    games.write("TA/totala1.hpi", HpiWriter().build());
    findGames({game});
    EXPECT_FALSE(ui::openAiText(nullptr, folder.app(), prompts));
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(pathFromQt(prompts.fileDialogs.back().initialFolder), game);
    // Without any game, the application folder.
    findGames({});
    EXPECT_FALSE(ui::openAiText(nullptr, folder.app(), prompts));
    EXPECT_EQ(pathFromQt(prompts.fileDialogs.back().initialFolder), folder.root());
}

}  // namespace
// A unit without a picture (a mod's own factory) can be tuned in its own cell: its right-click
// menu turns that cell's controls on until another category is shown, and no other unit changes.
TEST_F(FirstHour, AUnitWithoutAPictureCanBeTunedAnyway) {
    addUnit("ARMHAM", "ARM", "KBOT");
    addUnit("ARMVP", "ARM", "KBOT", false);
    addUnit("ARMCV", "ARM", "TANK");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    ASSERT_FALSE(grid().cellOf(1)->weightSlider->isEnabled());

    prompts.menuChoices = {-1};  // the menu closed without a choice
    grid().onCellPressed(1, Qt::RightButton);
    ASSERT_EQ(prompts.menus.size(), 1U);
    EXPECT_EQ(prompts.menus[0], (std::vector<QString>{"Tune This Unit Anyway", "Change Category..."}));
    EXPECT_FALSE(grid().cellOf(1)->weightSlider->isEnabled());
    EXPECT_TRUE(prompts.questions.empty());  // no re-categorising either

    prompts.menuChoices = {0};
    grid().onCellPressed(1, Qt::RightButton);
    const ui::UnitCell& tuned = *grid().cellOf(1);
    EXPECT_TRUE(tuned.weightSlider->isEnabled());
    EXPECT_TRUE(tuned.limitSlider->isEnabled());
    EXPECT_TRUE(tuned.includeButton->isEnabled());
    EXPECT_EQ(tuned.picture->text(), "No picture:\nARMVP.pcx\nis missing");  // still says why
    EXPECT_TRUE(grid().cellEnabled(1));
    const std::string hamBefore = stored(folder, "ARMHAM;", "BuildMe");
    tuned.includeButton->click();
    EXPECT_EQ(stored(folder, "ARMVP;", "BuildMe"), "1");
    EXPECT_EQ(stored(folder, "ARMHAM;", "BuildMe"), hamBefore);
    // A cell with a picture gets no menu: its right-click re-categorises as before.
    grid().onCellPressed(0, Qt::RightButton);
    EXPECT_EQ(prompts.menus.size(), 2U);

    pickCategory("TANK");
    pickCategory("KBOT");
    EXPECT_FALSE(grid().cellOf(1)->weightSlider->isEnabled());
    EXPECT_TRUE(grid().cellOf(1)->includeButton->isChecked());  // what was stored stays
}

TEST_F(FirstHour, IncludeAndExcludeWithNothingShownSayWhatTheyActOn) {
    addUnit("A1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    ASSERT_EQ(grid().unitCount(), 0);
    const std::string before = stored(folder, "A1;", "BuildMe");
    window->commands().include->trigger();
    EXPECT_EQ(
        window->statusBar()->currentMessage(),
        "Include acts on the units shown: choose a category or search first, or take All Units under its "
        "arrow.");
    window->commands().exclude->trigger();
    EXPECT_EQ(
        window->statusBar()->currentMessage(),
        "Exclude acts on the units shown: choose a category or search first, or take All Units under its "
        "arrow.");
    EXPECT_EQ(stored(folder, "A1;", "BuildMe"), before);
    EXPECT_FALSE(window->commands().undo->isEnabled());  // nothing done, nothing to undo
}

TEST_F(FirstHour, HelpNamesTheFileOfTheSettings) {
    const QString help = ui::HelpWindow::text();
    EXPECT_NE(help.indexOf(QDir::toNativeSeparators(ui::ProgramSettings::fileName()).toHtmlEscaped()), -1);
    EXPECT_EQ(help.indexOf(QStringLiteral("@SETTINGS@")), -1);
}

}  // namespace velmora::test
