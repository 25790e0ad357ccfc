// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppFolder.h"
#include "core/FileList.h"
#include "core/Prompts.h"
#include "extract/ExtractionRun.h"
#include "extract/GameFinder.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora::ui {

class ElidedLabel;

/// "Select Files to be Scanned", the dialog of "Load Units": the user picks the TA directory
/// and the archives, and a run copies their unit files and unit pictures into the unit cache.
///
/// The main window opens it modally, created afresh each time:
///
///     LoadUnitsDialog dialog(appFolder, prompts, [this] { /* removeCells, end the program */ }, this);
///     dialog.exec();
///
/// A run that ends with "The program must be restarted to load the new units" then calls
/// `restart`, which empties the unit grid and ends the program; should it return, the dialog
/// closes itself. "Close" and Escape close it (there is no close box); while a run is under way
/// neither "Close" nor "Extract " can be used.
///
/// It opens on the current folder when the program was started inside a game folder, else on
/// the folder of the last run, else on the first of the games found in the usual places, which it
/// lists below, each with where it was found: one click opens it.
class LoadUnitsDialog : public QDialog {
    Q_OBJECT

public:
    /// Said instead of a run when nothing is ticked (nor "Delete old unit data ").
    static constexpr std::string_view kTickWhatToExtractText =
        "Tick what to extract: Original Units, Core Contingency Units, Look for other units or I have the "
        "3.1 patch installed, or under Advanced the archives of the list.";
    static constexpr std::string_view kNothingTickedTitle = "Nothing to Extract";

    /// `appFolder` receives the unit cache; `prompts` shows the messages and asks the deletion
    /// question; `restart` runs after the restart message of a successful run; `games` are the
    /// game folders found (ui::foundGames()).
    LoadUnitsDialog(core::AppFolder appFolder, core::Prompts& prompts, std::function<void()> restart,
                    std::vector<extract::FoundGame> games = {}, QWidget* parent = nullptr);
    ~LoadUnitsDialog() override;

    /// "Extract ": runs the extraction once pending window events ran; nothing while a run is
    /// under way.
    void onExtract();
    /// "Close": closes the dialog once pending window events ran; not while a run is under way.
    void onClose();
    /// "Advanced" changed its state: the options give way to the archive list, or come back.
    void onAdvancedToggled();

    /// Opens `folder` as a double-click in folderList does: folderList shows it, gameFiles lists it and the
    /// archive list is rebuilt. Returns false, leaving everything as it was, when the folder
    /// cannot be read.
    bool openFolder(const QString& folder);
    /// The folder folderList shows, which is the TA directory.
    [[nodiscard]] const QString& folder() const { return folder_; }

    /// Moves folderList to the drive chosen in driveList. A drive that cannot be read is reported, driveList
    /// goes back to the drive of the folder, and the folder stays as it was.
    void onDriveChosen();

    /// Rebuilds archiveList from gameFiles: every archive name in its order, unchecked.
    void fillArchiveList();

    /// True when the most recent archive open failed.
    [[nodiscard]] bool lastOpenFailed() const { return run_.openError() != 0; }
    /// True while a run is under way.
    [[nodiscard]] bool running() const { return run_.running(); }
    /// Panel 1 of statusLine.
    [[nodiscard]] QString statusText() const;
    /// Panel 2 of statusLine: what the last run put into the unit cache, empty before a run.
    ElidedLabel* sourcesPanel = nullptr;

    QFrame* toolBar = nullptr;
    /// The dialog's commands and the tool buttons that show them; "Advanced" is checkable.
    QAction* extractAction = nullptr;
    QAction* closeAction = nullptr;
    QAction* advancedAction = nullptr;
    QToolButton* extractButton = nullptr;
    QToolButton* closeButton = nullptr;
    QToolButton* advancedButton = nullptr;
    QCheckBox* deleteOldBox = nullptr;
    QStatusBar* statusLine = nullptr;
    QProgressBar* progress = nullptr;
    /// The files of the TA directory.
    core::FileList gameFiles;
    QFrame* body = nullptr;
    QGroupBox* folderBox = nullptr;
    QComboBox* driveList = nullptr;
    QListWidget* folderList = nullptr;
    QGroupBox* optionsBox = nullptr;
    QGroupBox* archivesBox = nullptr;
    QCheckBox* originalBox = nullptr;
    QCheckBox* coreContingencyBox = nullptr;
    QCheckBox* othersBox = nullptr;
    QGroupBox* otherBox = nullptr;
    QCheckBox* patchBox = nullptr;
    /// The archive list, beneath optionsBox.
    QListWidget* archiveList = nullptr;
    /// Below: the games found, each with where it was found; a click opens its folder.
    QGroupBox* gamesBox = nullptr;
    QTreeWidget* gamesList = nullptr;
    QLabel* noGamesLabel = nullptr;  ///< shown instead of the list when no game was found

protected:
    /// Escape closes the dialog as "Close" does (not during a run).
    void reject() override;

private:
    void buildToolbar();
    void fillDriveList();
    void selectDriveOf(const QString& folder);
    void fillFolderList();
    void onFolderActivated(QListWidgetItem* item);
    void onFolderChanged();
    void buildGamesList(const std::vector<extract::FoundGame>& games);
    void onGameClicked(QTreeWidgetItem* item);
    /// Selects the game of the folder shown, if it is one of those found.
    void showChosenGame();
    /// Lets pending window events run; false when the dialog was closed meanwhile.
    bool letPendingEventsRun();
    void runExtraction();
    /// True when an option is ticked, or under "Advanced" an archive of the list.
    [[nodiscard]] bool somethingTicked() const;
    void setStatusText(const std::string& text);

    core::Prompts& prompts_;
    std::function<void()> restart_;
    extract::ExtractionRun run_;
    QLabel* statusText_ = nullptr;
    QString folder_;
    bool unloaded_ = false;
};

}  // namespace velmora::ui
