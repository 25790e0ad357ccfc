// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LoadUnitsDialog.h"

#include "platform/Paths.h"
#include "support/HpiWriter.h"
#include "support/NamedCases.h"
#include "support/ScriptedPrompts.h"
#include "support/TempFolder.h"
#include "ui/ElidedLabel.h"
#include "ui/ProgramSettings.h"
#include "ui/Twips.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::ui {
namespace {
namespace fs = std::filesystem;
using test::HpiWriter;
using test::readBytes;
using test::ScriptedPrompts;
using test::TempFolder;

// A path as the dialog holds it: Qt's separators on every system.
QString qt(const fs::path& path) {
    // Going through UTF-16 keeps letters outside the local code page. Turning the system's
    // separators into '/' lets the result compare equal with dialog.folder() on any system.
    return QDir::fromNativeSeparators(QString::fromStdU16String(path.u16string()));
}

// The messages shown, each as "title|text".
std::vector<std::string> shown(const ScriptedPrompts& prompts) {
    // Joining each title and text lets a test compare all the messages, in the order shown, with
    // one vector equality.
    std::vector<std::string> texts;
    for (const auto& message : prompts.messages)
        texts.push_back(message.title + "|" + message.text);
    return texts;
}

// The message a successful run shows; tests look for it in shown() to tell that the run went
// through to the end.
const std::string kRestartMessage = "Restart Needed|The program must be restarted to load the new units";

// The program's settings kept in a file of one test, from the start of the test to its end.
class TestSettings {
public:
    // Points ProgramSettings at a file in a fresh temporary folder, so ticks and folders saved by
    // one test never reach another. The destructor hands over an empty name to end that.
    TestSettings() { ProgramSettings::useFileForTests(qt(folder_.path() / "settings.ini")); }
    ~TestSettings() { ProgramSettings::useFileForTests({}); }
    // Copying is deleted because a copy's destructor would switch the settings file away while the
    // original still relies on it.
    TestSettings(const TestSettings&) = delete;
    TestSettings& operator=(const TestSettings&) = delete;

private:
    // Built before the constructor body runs, so the folder exists when its path is handed to
    // ProgramSettings. It is removed only after the destructor body has switched the settings
    // away.
    TempFolder folder_;
};

// The dialog over a made-up TA directory; `restarts` holds, for each call of the restart
// action, how many messages had been shown by then.
struct Dialog {
    // Members are built in declaration order. The settings file, the folders and the prompts exist
    // before the dialog that uses them, and the dialog, declared last, is destroyed first.
    TestSettings settings;
    TempFolder ta;
    TempFolder app;
    ScriptedPrompts prompts;
    // Each entry is prompts.messages.size() at the moment the restart action ran. For example, {1}
    // means one restart, after exactly one message.
    std::vector<std::size_t> restarts;
    // The restart action reaches the fixture through the captured this, which is how restarts gets
    // filled.
    LoadUnitsDialog dialog{core::AppFolder(app.path()), prompts,
                           [this] { restarts.push_back(prompts.messages.size()); }};

    // totala.exe, a main archive with `units` unit files and one other archive.
    void gameFolder(int units = 3) {
        // The game file is written in capitals here and in lower case in other tests, and runs go
        // through with either spelling.
        ta.write("TOTALA.EXE", "game");
        HpiWriter writer;
        // With units = 5 this writes U0.FBI to U4.FBI under "units\", using the archive's own
        // backslash separator.
        for (int i = 0; i < units; ++i)
            writer.addFile("units\\U" + std::to_string(i) + ".FBI", "unit");
        ta.write("totala1.hpi", writer.build());
        // x.ufo is the archive that is not the game's own. Its X.FBI shows whether a run took
        // other archives too.
        ta.write("x.ufo", HpiWriter().addFile("units\\X.FBI", "x").build());
    }

    // The archive list's captions in row order, so a test can compare the whole list at once.
    std::vector<QString> listed() const {
        std::vector<QString> names;
        for (int row = 0; row < dialog.archiveList->count(); ++row)
            names.push_back(dialog.archiveList->item(row)->text());
        return names;
    }
};

// The process's current folder, set for one test.
class CurrentFolder {
public:
    // previous_ is read in the initializer, before setCurrent changes it, so the destructor can
    // put back the folder the process had.
    explicit CurrentFolder(const fs::path& folder) : previous_(QDir::currentPath()) {
        QDir::setCurrent(qt(folder));
    }
    ~CurrentFolder() { QDir::setCurrent(previous_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString previous_;
};

// The current folder and a fresh settings file are set before the dialog is built, so the dialog
// opens on that folder and lists its archives without any call to openFolder.
TEST(LoadUnitsDialog, OpensAtTheCurrentFolderWithItsArchivesListedAndNothingChecked) {
    TempFolder ta;
    ta.write("totala.exe", "game");
    ta.write("totala1.hpi", HpiWriter().build());
    const CurrentFolder current(ta.path());
    const TestSettings settings;
    ScriptedPrompts prompts;
    TempFolder app;
    LoadUnitsDialog dialog(core::AppFolder(app.path()), prompts, {});

    EXPECT_EQ(dialog.windowTitle(), "Select Files to be Scanned");
    // The title bar offers neither a close button nor minimise or maximise buttons. Closing goes
    // through Escape or the Close button instead.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);
    // The form's size, and below it the band of the games found.
    EXPECT_EQ(dialog.size(), QSize(dialogPixels(8040), dialogPixels(5385 + 1245)));
    EXPECT_EQ(dialog.folder(), QDir::currentPath());
    EXPECT_EQ(dialog.gameFiles.path(), fs::path(QDir::currentPath().toStdString()));
    // Only asks that some drive be selected, whichever one it is.
    EXPECT_EQ(dialog.driveList->currentIndex() >= 0, true);
    ASSERT_EQ(dialog.archiveList->count(), 1);  // listed at once, as after a change of folder
    EXPECT_EQ(dialog.archiveList->item(0)->text(), "totala1.hpi");
    // None of the five boxes starts ticked, the four remembered options included, because the
    // settings file is new.
    for (QCheckBox* box : {dialog.deleteOldBox, dialog.originalBox, dialog.coreContingencyBox,
                           dialog.othersBox, dialog.patchBox}) {
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    }
    EXPECT_TRUE(dialog.advancedButton->isCheckable());
    EXPECT_FALSE(dialog.advancedButton->isChecked());
    // The options are in view at first. The archive list shows only under Advanced.
    EXPECT_TRUE(dialog.optionsBox->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.lastOpenFailed());
    EXPECT_FALSE(dialog.progress->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.extractButton->isEnabled());
    EXPECT_TRUE(dialog.closeButton->isEnabled());
    EXPECT_EQ(dialog.statusText(), "");
    EXPECT_EQ(dialog.sourcesPanel->text(), "");
}

// The control is fetched through a function because each test builds its own dialog. place is in
// twips, turned into pixels by dialogRect.
struct ControlCase {
    const char* name;
    std::function<QWidget*(const LoadUnitsDialog&)> control;
    QString text;
    QString toolTip;
    QRect place;  // a check box may be wider or taller for its caption; empty: any
    // Lets gtest show the case by its name in failure output.
    friend void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }
};

class Controls : public testing::TestWithParam<ControlCase> {};

// A caption is read from a button's text or a group box's title. Other widgets, such as lists,
// must come out with an empty caption.
TEST_P(Controls, HaveTheirCaptionToolTipAndPlace) {
    const ControlCase& c = GetParam();
    ScriptedPrompts prompts;
    TempFolder app;
    const LoadUnitsDialog dialog(core::AppFolder(app.path()), prompts, {});
    QWidget* control = c.control(dialog);
    ASSERT_NE(control, nullptr);
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) text = button->text();
    if (auto* box = qobject_cast<QGroupBox*>(control)) text = box->title();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(control->toolTip(), c.toolTip);
    // An empty place skips the geometry checks. The three buttons use that.
    if (c.place.isEmpty()) return;
    // geometry() is relative to the control's parent, so each expected place is within the box or
    // frame that holds the control.
    const QRect place = control->geometry();
    EXPECT_EQ(place.topLeft(), c.place.topLeft());
    // Check boxes only get lower bounds on size, because their caption may need more room. Every
    // other control must match its size exactly.
    if (qobject_cast<QCheckBox*>(control) != nullptr) {
        EXPECT_GE(place.width(), c.place.width());
        EXPECT_GE(place.height(), c.place.height());
    } else {
        EXPECT_EQ(place.size(), c.place.size());
    }
}

// Captions and tool tips are compared exactly, so the trailing spaces of "Extract " and "Delete
// old unit data " are part of what is checked.
INSTANTIATE_TEST_SUITE_P(
    Dialog, Controls,
    testing::Values(
        ControlCase{"Extract",
                    [](const LoadUnitsDialog& d) { return d.extractButton; },
                    "Extract ",
                    "Extract unit information ",
                    {}},
        ControlCase{
            "Close", [](const LoadUnitsDialog& d) { return d.closeButton; }, "Close", "Close the window", {}},
        ControlCase{"Advanced",
                    [](const LoadUnitsDialog& d) { return d.advancedButton; },
                    "Advanced",
                    "Allow unit file to be selected manually",
                    {}},
        ControlCase{"deleteOldBox", [](const LoadUnitsDialog& d) { return d.deleteOldBox; },
                    "Delete old unit data ",
                    "Deletes any currently stored unit profiles and information before extracting",
                    dialogRect(3300, 180, 1755, 255)},
        ControlCase{"body", [](const LoadUnitsDialog& d) { return d.body; }, "", "",
                    dialogRect(60, 600, 7935, 4455)},
        ControlCase{"folderBox", [](const LoadUnitsDialog& d) { return d.folderBox; }, "Select TA Directory",
                    "", dialogRect(60, 180, 2535, 4155)},
        ControlCase{"driveList", [](const LoadUnitsDialog& d) { return d.driveList; }, "", "",
                    dialogRect(120, 360, 2295, 315)},
        ControlCase{"folderList", [](const LoadUnitsDialog& d) { return d.folderList; }, "", "",
                    dialogRect(120, 720, 2295, 3240)},
        ControlCase{"optionsBox", [](const LoadUnitsDialog& d) { return d.optionsBox; },
                    "Unit Extract Options", "", dialogRect(2640, 180, 5295, 4155)},
        ControlCase{"archivesBox", [](const LoadUnitsDialog& d) { return d.archivesBox; },
                    "Select the units to extract", "", dialogRect(420, 720, 4335, 1515)},
        ControlCase{"originalBox", [](const LoadUnitsDialog& d) { return d.originalBox; }, "Original Units",
                    "Will extract the original Cavedog units", dialogRect(180, 420, 2175, 255)},
        ControlCase{"coreContingencyBox", [](const LoadUnitsDialog& d) { return d.coreContingencyBox; },
                    "Core Contingency Units", "Will extract the units included in the Core Contingency",
                    dialogRect(180, 720, 2055, 255)},
        ControlCase{"othersBox", [](const LoadUnitsDialog& d) { return d.othersBox; }, "Look for other units",
                    "Will examine all files for unit data...the more 3rd party units you have, the longer it "
                    "takes to scan",
                    dialogRect(180, 1020, 4035, 255)},
        ControlCase{"otherBox", [](const LoadUnitsDialog& d) { return d.otherBox; }, "Other Information", "",
                    dialogRect(420, 2280, 4335, 1035)},
        ControlCase{"patchBox", [](const LoadUnitsDialog& d) { return d.patchBox; },
                    "I have the 3.1 patch installed",
                    "Will incorporate the unit category updates provided in the 3.1 patch",
                    dialogRect(180, 420, 2595, 255)},
        ControlCase{"archiveList", [](const LoadUnitsDialog& d) { return d.archiveList; }, "", "",
                    dialogRect(2640, 240, 5175, 4065)},
        ControlCase{"progress", [](const LoadUnitsDialog& d) { return d.progress; }, "", "",
                    dialogRect(6600, 5100, 1395, 255)}),
    test::CaseName());

// A.HPI and c.Ccx are listed while readme.txt is not, and every listed archive starts unchecked.
TEST(LoadUnitsDialog, PickingAFolderListsItsArchivesUnchecked) {
    Dialog d;
    for (const char* name : {"b.ufo", "A.HPI", "c.Ccx", "d.gp3", "E.GP3", "f.Gp3", "readme.txt"})
        d.ta.write(name, "");
    // The archive in the subfolder stays off the list until that folder itself is opened.
    d.ta.write("games/inner.hpi", "");
    ASSERT_TRUE(d.dialog.openFolder(qt(d.ta.path())));
    EXPECT_EQ(d.listed(), (std::vector<QString>{"A.HPI", "b.ufo", "c.Ccx", "d.gp3"}));
    for (int row = 0; row < d.dialog.archiveList->count(); ++row) {
        EXPECT_EQ(d.dialog.archiveList->item(row)->checkState(), Qt::Unchecked);
    }
    // A double-click on a subfolder in folderList opens it; its archive list replaces the old one.
    const auto found = d.dialog.folderList->findItems("games", Qt::MatchEndsWith);
    ASSERT_EQ(found.size(), 1);
    // Emitting itemActivated does what a double-click on the entry would do.
    emit d.dialog.folderList->itemActivated(found.front());
    EXPECT_EQ(d.dialog.folder(), qt(d.ta.path() / "games"));
    EXPECT_EQ(d.dialog.gameFiles.path(), d.ta.path() / "games");
    EXPECT_EQ(d.listed(), std::vector<QString>{"inner.hpi"});
    // A folder that cannot be read changes nothing.
    EXPECT_FALSE(d.dialog.openFolder(qt(d.ta.path() / "missing")));
    EXPECT_EQ(d.dialog.folder(), qt(d.ta.path() / "games"));
    EXPECT_EQ(d.listed(), std::vector<QString>{"inner.hpi"});
    EXPECT_TRUE(d.prompts.messages.empty());
}

// An entry no drive answers to is added and selected, and onDriveChosen is called as the combo
// box's change would call it.
TEST(LoadUnitsDialog, ADriveThatCannotBeReadLeavesTheFolder) {
    Dialog d;
    d.ta.write("a.hpi", "");
    ASSERT_TRUE(d.dialog.openFolder(qt(d.ta.path())));
    const int before = d.dialog.driveList->currentIndex();
    d.dialog.driveList->addItem("/velmora-no-such-drive", "/velmora-no-such-drive");
    d.dialog.driveList->setCurrentIndex(d.dialog.driveList->count() - 1);
    d.dialog.onDriveChosen();
    // The drive is named with the system's separators, through make_preferred.
    EXPECT_EQ(shown(d.prompts),
              std::vector<std::string>{"Select TA Directory|The drive " +
                                       fs::path("/velmora-no-such-drive").make_preferred().string() +
                                       " cannot be read."});
    EXPECT_EQ(d.dialog.folder(), qt(d.ta.path()));
    // The selection goes back to the drive shown before, and the folder and archive list stay as
    // they were.
    EXPECT_EQ(d.dialog.driveList->currentIndex(), before);
    EXPECT_EQ(d.listed(), std::vector<QString>{"a.hpi"});

    // A readable drive: folderList moves to its root.
    d.dialog.onDriveChosen();
    EXPECT_EQ(d.dialog.folder(), d.dialog.driveList->currentData().toString());
}

TEST(LoadUnitsDialog, FoldersAndDrivesShowWithTheSystemsSeparators) {
    Dialog d;
    d.ta.write("games/a.hpi", "");
    d.ta.write("games/gone/b.hpi", "");
    ASSERT_TRUE(d.dialog.openFolder(qt(d.ta.path() / "games")));
    // "C:\Games" on Windows, "/home/games" elsewhere: never the other system's separator.
    const QChar foreign = platform::kWindows ? QLatin1Char('/') : QLatin1Char('\\');
    for (int row = 0; row < d.dialog.folderList->count(); ++row)
        EXPECT_FALSE(d.dialog.folderList->item(row)->text().contains(foreign)) << row;
    for (int row = 0; row < d.dialog.driveList->count(); ++row)
        EXPECT_FALSE(d.dialog.driveList->itemText(row).contains(foreign)) << row;

    // A folder that went away since the list was made: the message names it as the system does.
    const auto gone = d.dialog.folderList->findItems("gone", Qt::MatchEndsWith);
    ASSERT_EQ(gone.size(), 1);
    // The folder is removed after the list was made, so activating its entry meets a folder that
    // no longer exists. This path shows a message, while a failed openFolder does not.
    fs::remove_all(d.ta.path() / "games" / "gone");
    emit d.dialog.folderList->itemActivated(gone.front());
    // The message names the folder as the system writes it, through fs::path::string().
    EXPECT_EQ(shown(d.prompts),
              std::vector<std::string>{"Select TA Directory|" + (d.ta.path() / "games" / "gone").string() +
                                       " cannot be read."});
}

TEST(LoadUnitsDialog, AGameFolderNamedInAnyLettersListsItsArchivesAndExtracts) {
    // "é" is a windows-1252 letter, "Ł" and "ź" are not: the names reach the file system whole,
    // not through the user's code page.
    const QString name = QStringLiteral("Jeux \u00e9 \u0141\u00f3d\u017a");
    const fs::path relative(name.toStdU16String());
    Dialog d;
    d.ta.write(relative / "TOTALA.EXE", "game");
    d.ta.write(relative / "totala1.hpi", HpiWriter().addFile("units\\A.FBI", "a").build());
    // The name is joined with '/', as Qt paths are written, and gameFiles must still come out as
    // the same native path.
    ASSERT_TRUE(d.dialog.openFolder(qt(d.ta.path()) + QLatin1Char('/') + name));
    EXPECT_EQ(d.dialog.gameFiles.path(), d.ta.path() / relative);
    EXPECT_EQ(d.listed(), (std::vector<QString>{"totala1.hpi"}));
    // The opened folder is the one selected in folderList.
    EXPECT_TRUE(d.dialog.folderList->currentItem()->text().endsWith(name));

    d.dialog.originalBox->setChecked(true);
    d.dialog.show();
    // One ticked option is enough for a run. The only message is the restart notice, and A.FBI
    // lands in the application folder's units folder.
    d.dialog.extractButton->click();
    EXPECT_EQ(shown(d.prompts), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(readBytes(d.app.path() / "units" / "A.FBI"), "a");
}

TEST(LoadUnitsDialog, AdvancedUncoversTheArchiveList) {
    Dialog d;
    QToolButton* advanced = d.dialog.advancedButton;
    // Advanced is a toggle: checked, it hides the options and shows the archive list; unchecked,
    // it brings the options back.
    advanced->click();
    EXPECT_TRUE(advanced->isChecked());
    EXPECT_FALSE(d.dialog.optionsBox->isVisibleTo(&d.dialog));
    EXPECT_TRUE(d.dialog.archiveList->isVisibleTo(&d.dialog));
    advanced->click();
    EXPECT_FALSE(advanced->isChecked());
    EXPECT_TRUE(d.dialog.optionsBox->isVisibleTo(&d.dialog));
}

TEST(LoadUnitsDialog, ExtractOutsideTheTaDirectoryOnlyTellsSo) {
    Dialog d;
    // totala.exe.bak does not count as the game file, so the folder is not taken as the TA
    // directory even though it holds an archive.
    d.ta.write("totala.exe.bak", "");
    d.ta.write("totala1.hpi", HpiWriter().addFile("units\\A.FBI", "a").build());
    d.dialog.openFolder(qt(d.ta.path()));
    d.dialog.originalBox->setChecked(true);
    d.dialog.extractButton->click();
    // The title ends in a space and is compared exactly. No status is set and no units folder is
    // made.
    EXPECT_EQ(shown(d.prompts),
              std::vector<std::string>{
                  "TA Directory not found |Please choose the TA directory before extracting!"});
    EXPECT_EQ(d.dialog.statusText(), "");
    EXPECT_FALSE(fs::exists(d.app.path() / "units"));
}

TEST(LoadUnitsDialog, EscapeTheWindowsCloseAndCloseCloseIt) {
    // Each way of closing is tried on a fresh Dialog, and each must leave the dialog hidden with a
    // Rejected result.
    for (const auto& close : std::vector<std::function<void(LoadUnitsDialog&)>>{
             [](LoadUnitsDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
             [](LoadUnitsDialog& dialog) { dialog.close(); },
             [](LoadUnitsDialog& dialog) { dialog.closeButton->click(); }}) {
        Dialog d;
        d.dialog.show();
        close(d.dialog);
        EXPECT_FALSE(d.dialog.isVisible());
        EXPECT_EQ(d.dialog.result(), QDialog::Rejected);
    }
}

// Five units go into totala1.hpi. The check on U4.FBI below shows the run went to the end after
// all the attempts made during it.
TEST(LoadUnitsDialog, DuringARunNeitherCloseNorExtractCanBeUsed) {
    Dialog d;
    d.gameFolder(5);
    d.dialog.openFolder(qt(d.ta.path()));
    d.dialog.originalBox->setChecked(true);
    d.dialog.show();

    struct Seen {
        bool extractEnabled;
        bool closeEnabled;
        QString status;
        bool visibleAfterCloseAttempts;
        bool closeEnabledAfterAdvanced;
        bool optionsShownAfterAdvanced;
    };
    std::optional<Seen> seen;
    // Runs inside the run's waits for window events, as the user's clicks would.
    QTimer clicks;
    // A zero-interval timer fires only when events are processed. The click below runs the whole
    // extraction, so the lambda runs inside the run's own waits for events.
    clicks.setInterval(0);
    QObject::connect(&clicks, &QTimer::timeout, [&] {
        // Before the run starts the lambda does nothing and the timer keeps firing. Once the run
        // is going it stops itself, so the attempts are made only once.
        if (!d.dialog.running()) return;
        clicks.stop();
        Seen now{d.dialog.extractButton->isEnabled(),
                 d.dialog.closeButton->isEnabled(),
                 d.dialog.statusText(),
                 false,
                 false,
                 false};
        d.dialog.closeButton->click();
        // onClose and onExtract are called directly as well, so the slots themselves must refuse
        // during a run and not just rely on the disabled buttons.
        d.dialog.onClose();
        d.dialog.close();
        QTest::keyClick(&d.dialog, Qt::Key_Escape);
        d.dialog.onExtract();
        now.visibleAfterCloseAttempts = d.dialog.isVisible();
        // Advanced stays usable during a run, but it must neither enable Close nor bring the
        // options into view.
        d.dialog.advancedButton->click();
        now.closeEnabledAfterAdvanced = d.dialog.closeButton->isEnabled();
        now.optionsShownAfterAdvanced = d.dialog.optionsBox->isVisible();
        seen = now;
    });
    clicks.start();
    d.dialog.extractButton->click();

    ASSERT_TRUE(seen.has_value());
    EXPECT_FALSE(seen->extractEnabled);
    EXPECT_FALSE(seen->closeEnabled);
    EXPECT_EQ(seen->status, "Extracting Data from totala1.hpi , please wait...");
    EXPECT_TRUE(seen->visibleAfterCloseAttempts);
    EXPECT_FALSE(seen->closeEnabledAfterAdvanced);
    EXPECT_FALSE(seen->optionsShownAfterAdvanced);
    // The run kept its normal mode and ended as usual: one restart, nothing run twice.
    EXPECT_EQ(shown(d.prompts), std::vector<std::string>{kRestartMessage});
    // One restart, after one message, so the second Extract attempt did not start another run.
    // X.FBI is absent because only Original Units was ticked.
    EXPECT_EQ(d.restarts, std::vector<std::size_t>{1});
    EXPECT_EQ(readBytes(d.app.path() / "units" / "U4.FBI"), "unit");
    EXPECT_FALSE(fs::exists(d.app.path() / "units" / "X.FBI"));
}

TEST(LoadUnitsDialog, ASuccessfulRunEndsWithTheRestart) {
    Dialog d;
    d.gameFolder();
    d.dialog.openFolder(qt(d.ta.path()));
    // Under Advanced only the list counts. Row 1 is x.ufo, as X.FBI being written and U0.FBI not
    // being written confirm.
    d.dialog.advancedButton->click();
    d.dialog.archiveList->item(1)->setCheckState(Qt::Checked);  // x.ufo, of TOTALA.EXE, totala1.hpi, x.ufo
    d.dialog.show();
    d.dialog.extractButton->click();
    EXPECT_EQ(shown(d.prompts), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(d.restarts, std::vector<std::size_t>{1});  // after the message
    EXPECT_EQ(d.dialog.statusText(), "");
    // The counts use singular words for one: "1 unit file", "1 archive".
    EXPECT_EQ(d.dialog.sourcesPanel->text(), "Last extraction: 1 unit file and 0 pictures from 1 archive");
    // A successful run hides the dialog with an Accepted result, unlike the three ways of closing.
    EXPECT_FALSE(d.dialog.isVisible());
    EXPECT_EQ(d.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(readBytes(d.app.path() / "units" / "X.FBI"), "x");
    EXPECT_FALSE(fs::exists(d.app.path() / "units" / "U0.FBI"));
}

TEST(LoadUnitsDialog, ARunThatFindsNoArchiveSaysSoAndRemembersTheGameFolder) {
    const TempFolder settings;
    ProgramSettings::useFileForTests(qt(settings.path() / "settings.ini"));
    Dialog d;
    d.ta.write("TOTALA.EXE", "game");
    d.ta.write("totala1.hpi", HpiWriter().addFile("units\\A.FBI", "a").build());
    d.dialog.openFolder(qt(d.ta.path()));
    // Look for other units alone finds nothing, because totala1.hpi is the game's own archive and
    // no third-party archive exists.
    d.dialog.othersBox->setChecked(true);  // there is no third-party archive
    d.dialog.show();
    d.dialog.extractButton->click();
    EXPECT_EQ(shown(d.prompts),
              std::vector<std::string>{"Load Units|No archive was extracted: with the options "
                                       "chosen, none was found in " +
                                       d.ta.path().string() + "."});
    EXPECT_TRUE(d.restarts.empty());
    EXPECT_TRUE(d.dialog.isVisible());
    // The game folder is stored, in Qt's form, even though nothing was extracted.
    EXPECT_EQ(ProgramSettings::get(ProgramSettings::kPathsSection, ProgramSettings::kGameFolderKey, {}),
              qt(d.ta.path()));
    ProgramSettings::useFileForTests({});
}

TEST(LoadUnitsDialog, ARunTheApplicationFolderRefusesSaysSoAndKeepsTheDialogOpen) {
    Dialog d;
    d.gameFolder();
    // A plain file takes the place of the units folder, so writing the extracted files fails.
    d.app.write("units", "a file where the folder must be");
    d.dialog.openFolder(qt(d.ta.path()));
    d.dialog.originalBox->setChecked(true);
    d.dialog.othersBox->setChecked(true);
    d.dialog.show();
    d.dialog.extractButton->click();
    // The message carries the system's error text, "Not a directory", and a "\r\n" line break. No
    // restart follows and both buttons are usable again.
    EXPECT_EQ(shown(d.prompts),
              std::vector<std::string>{"Extraction Stopped|Velmora cannot write into " +
                                       (d.app.path() / "units").string() +
                                       ": Not a directory.\r\nThe extraction stopped there; extract again "
                                       "once the folder can take the files."});
    EXPECT_TRUE(d.restarts.empty());
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_TRUE(d.dialog.extractButton->isEnabled());
    EXPECT_TRUE(d.dialog.closeButton->isEnabled());
    // The file in the way is left as it was.
    EXPECT_EQ(readBytes(d.app.path() / "units"), "a file where the folder must be");
}

// Core Contingency ticked without ccdata.ccx: the message names the archive and what it holds,
// and the units of the rest are loaded.
TEST(LoadUnitsDialog, AMissingTickedArchiveIsNamedAndTheRestLoaded) {
    Dialog d;
    d.ta.write("totala.exe", "game");
    d.ta.write("totala1.hpi", HpiWriter().addFile("units\\A.FBI", "a").build());
    d.dialog.openFolder(qt(d.ta.path()));
    d.dialog.originalBox->setChecked(true);
    d.dialog.coreContingencyBox->setChecked(true);
    d.dialog.show();
    d.dialog.extractButton->click();
    EXPECT_EQ(shown(d.prompts),
              (std::vector<std::string>{
                  "Archives Not Extracted|ccdata.ccx, the Core Contingency units, is not in " +
                      d.ta.path().string() +
                      ": it is not installed there, and nothing of it was extracted.\r\nThe "
                      "rest was extracted.",
                  kRestartMessage}));
    // The restart came after both messages, the notice about ccdata.ccx included.
    EXPECT_EQ(d.restarts, std::vector<std::size_t>{2});
    EXPECT_EQ(readBytes(d.app.path() / "units" / "A.FBI"), "a");
}

TEST(LoadUnitsDialog, ARunWhoseOnlyArchiveIsMissingKeepsTheDialogOpen) {
    Dialog d;
    d.ta.write("totala.exe", "game");
    d.dialog.openFolder(qt(d.ta.path()));
    // The 3.1 patch is the only archive chosen and it is missing, so nothing at all is extracted.
    d.dialog.patchBox->setChecked(true);
    d.dialog.show();
    d.dialog.extractButton->click();
    EXPECT_EQ(shown(d.prompts),
              std::vector<std::string>{
                  "Archives Not Extracted|rev31.gp3, the 3.1 patch, is not in " + d.ta.path().string() +
                  ": it is not installed there, and nothing of it was extracted.\r\nNothing "
                  "was extracted."});
    EXPECT_TRUE(d.restarts.empty());
    EXPECT_TRUE(d.dialog.isVisible());
    // lastOpenFailed reports the missing archive, and both buttons are usable again.
    EXPECT_TRUE(d.dialog.lastOpenFailed());
    EXPECT_TRUE(d.dialog.extractButton->isEnabled());
    EXPECT_TRUE(d.dialog.closeButton->isEnabled());
    // After a failed run the status is a run of spaces, not empty, and it is compared exactly.
    EXPECT_EQ(d.dialog.statusText(), "           ");
    // What the run did stays in view while the dialog is open.
    EXPECT_EQ(d.dialog.sourcesPanel->text(), "Last extraction: 0 unit files and 0 pictures from 0 archives");
    EXPECT_TRUE(d.dialog.patchBox->isChecked());  // the settings stay as they are
}

// advanced picks whether the case runs under Advanced, where the list decides what is extracted.
struct NothingTickedCase {
    const char* name;
    bool advanced;
    friend void PrintTo(const NothingTickedCase& c, std::ostream* os) { *os << c.name; }
};

class NothingTicked : public testing::TestWithParam<NothingTickedCase> {};

TEST_P(NothingTicked, AsksForATickInsteadOfARun) {
    Dialog d;
    d.gameFolder();
    d.dialog.openFolder(qt(d.ta.path()));
    // Original Units is ticked but hidden. With no archive of the list ticked, Advanced still has
    // nothing to extract.
    if (GetParam().advanced) {
        d.dialog.originalBox->setChecked(true);  // hidden under the list: the list counts
        d.dialog.advancedButton->click();
    }
    d.dialog.show();
    d.dialog.extractButton->click();
    // The same request to tick something comes in both modes, and no run starts: no status, no
    // sources text, no units folder, and the dialog stays open.
    EXPECT_EQ(
        shown(d.prompts),
        std::vector<std::string>{"Nothing to Extract|Tick what to extract: Original Units, Core Contingency "
                                 "Units, Look for other units or I have the 3.1 patch installed, or under "
                                 "Advanced the archives of the list."});
    EXPECT_EQ(d.dialog.statusText(), "");
    EXPECT_EQ(d.dialog.sourcesPanel->text(), "");
    EXPECT_FALSE(fs::exists(d.app.path() / "units"));
    EXPECT_TRUE(d.dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Modes, NothingTicked,
                         testing::Values(NothingTickedCase{"Options", false},
                                         NothingTickedCase{"Advanced", true}),
                         test::CaseName());

// The first dialog is destroyed before the second is built, so the ticks must have been stored by
// then. The second reads them from the same test's settings file.
TEST(LoadUnitsDialog, TheFourOptionsKeepWhatWasTickedLast) {
    const TestSettings settings;
    ScriptedPrompts prompts;
    TempFolder app;
    {
        LoadUnitsDialog dialog(core::AppFolder(app.path()), prompts, {});
        dialog.originalBox->setChecked(true);
        dialog.othersBox->setChecked(true);
        dialog.patchBox->setChecked(true);
        // Patch was ticked and then unticked, so what is kept is its last state, off.
        dialog.patchBox->setChecked(false);  // ticked, then not
    }
    LoadUnitsDialog again(core::AppFolder(app.path()), prompts, {});
    EXPECT_TRUE(again.originalBox->isChecked());
    EXPECT_FALSE(again.coreContingencyBox->isChecked());
    EXPECT_TRUE(again.othersBox->isChecked());
    EXPECT_FALSE(again.patchBox->isChecked());
    EXPECT_FALSE(again.deleteOldBox->isChecked());  // not one of the four
}

// Over a patched cache, the game's archive alone would take the patch's files back: the dialog
// says which first, and No leaves everything as it was.
TEST(LoadUnitsDialog, TakingFilesBackToAnEarlierArchiveIsAskedFirst) {
    Dialog d;
    d.ta.write("totala.exe", "game");
    d.ta.write("totala1.hpi", HpiWriter().addFile("units\\ARMDRILL.FBI", "game").build());
    d.ta.write("rev31.gp3", HpiWriter().addFile("units\\ARMDRILL.FBI", "patch").build());
    d.app.write("units/ARMDRILL.FBI", "patch");
    d.app.write("UnitSources.txt", "units/ARMDRILL.FBI\trev31.gp3\tunits\\ARMDRILL.FBI\ttotala1.hpi\n");
    d.dialog.openFolder(qt(d.ta.path()));
    d.dialog.originalBox->setChecked(true);
    d.dialog.show();
    d.dialog.extractButton->click();
    // The question comes before anything is written. With no answer scripted the run does not go
    // ahead: no message, no restart, and the patch copy stays.
    ASSERT_EQ(d.prompts.questions.size(), 1U);
    EXPECT_EQ(d.prompts.questions[0].title, "Extract Earlier Archives");
    EXPECT_EQ(d.prompts.questions[0].text,
              "Extracting the archives chosen takes these files back to the copies of earlier archives:\r\n"
              "1 file of rev31.gp3: units/ARMDRILL.FBI.\r\nExtract all the same? No stops before anything is "
              "extracted.");
    EXPECT_TRUE(d.prompts.messages.empty());
    EXPECT_TRUE(d.restarts.empty());
    EXPECT_TRUE(d.dialog.isVisible());
    EXPECT_EQ(readBytes(d.app.path() / "units" / "ARMDRILL.FBI"), "patch");

    // With Yes scripted, the same click goes ahead. ARMDRILL.FBI is taken back to the game
    // archive's copy, and the sources panel counts the replaced file.
    d.prompts.answers.push_back(ScriptedPrompts::Answer::Yes);
    d.dialog.extractButton->click();
    EXPECT_EQ(shown(d.prompts), std::vector<std::string>{kRestartMessage});
    EXPECT_EQ(
        d.dialog.sourcesPanel->text(),
        "Last extraction: 1 unit file and 0 pictures from 1 archive; 1 file replaced by an earlier archive");
    EXPECT_EQ(readBytes(d.app.path() / "units" / "ARMDRILL.FBI"), "game");
}

}  // namespace
}  // namespace velmora::ui
