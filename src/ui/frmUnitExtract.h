#pragma once

#include "core/AppFolder.h"
#include "core/FileList.h"
#include "core/Prompts.h"
#include "extract/ExtractionRun.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <string>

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

namespace velmora::ui {

/// "Select Files to be Scanned", the dialog of "Load Units": the user picks the TA directory
/// and the archives, and a run copies their unit files and unit pictures into the unit cache.
///
/// The main window opens it modally, created afresh each time:
///
///     frmUnitExtract dialog(appFolder, prompts, [this] { /* UnloadFrames, end the program */ }, this);
///     dialog.exec();
///
/// A run that ends with "The program must be restarted to load the new units" then calls
/// `restart`, which empties the unit grid and ends the program; should it return, the dialog
/// closes itself. "Close" is the only way out: the dialog has no close box, Escape does nothing,
/// and while a run is under way neither "Close" nor "Extract " can be used.
class frmUnitExtract : public QDialog {
    Q_OBJECT

public:
    /// `appFolder` receives the unit cache; `prompts` shows the messages and asks the deletion
    /// question; `restart` runs after the restart message of a successful run.
    frmUnitExtract(core::AppFolder appFolder, core::Prompts& prompts, std::function<void()> restart,
                   QWidget* parent = nullptr);
    ~frmUnitExtract() override;

    /// A click on button `index` of Toolbar1 (1 "Extract ", 3 "Close", 5 "Advanced"; the others
    /// do nothing of their own). Called after a check button has changed its state. "Extract "
    /// does nothing while a run is under way, and "Close" does not close then.
    void Toolbar1_ButtonClick(int index);

    /// Opens `folder` as a double-click in Dir1 does: Dir1 shows it, File1 lists it and the
    /// archive list is rebuilt. Returns false, leaving everything as it was, when the folder
    /// cannot be read.
    bool setDir1Path(const QString& folder);
    /// The folder Dir1 shows, which is the TA directory.
    [[nodiscard]] const QString& Dir1Path() const { return dir1Path_; }

    /// Moves Dir1 to the drive chosen in Drive1. A drive that cannot be read is reported, Drive1
    /// goes back to the drive of the folder, and the folder stays as it was.
    void Drive1_Change();

    /// Rebuilds List1 from File1: every archive name in its order, unchecked.
    void ShowFiles();

    /// True while a run is under way.
    [[nodiscard]] bool running() const { return run_.running(); }
    /// Panel 1 of StatusBar1.
    [[nodiscard]] QString statusText() const;

    QFrame* Toolbar1 = nullptr;
    /// The buttons of Toolbar1 by index (1-based; the separators 2 and 6 and the placeholder 4
    /// are null).
    std::array<QToolButton*, 7> toolbar1Buttons{};
    QCheckBox* chkDelete = nullptr;
    /// The open-error flag: checked when the most recent archive open failed. Hidden.
    QCheckBox* Check1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QProgressBar* progress = nullptr;
    /// The hidden file list of the TA directory.
    core::FileList File1;
    QFrame* Frame1 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QComboBox* Drive1 = nullptr;
    QListWidget* Dir1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QCheckBox* chkOriginal = nullptr;
    QCheckBox* chkCC = nullptr;
    QCheckBox* chk3p = nullptr;
    QGroupBox* Frame3 = nullptr;
    QCheckBox* chk31 = nullptr;
    /// The archive list, beneath Frame2.
    QListWidget* List1 = nullptr;

protected:
    /// Escape and the window's own close do nothing: "Close" closes the dialog.
    void reject() override;

private:
    void buildToolbar();
    void fillDrive1();
    void selectDriveOf(const QString& folder);
    void fillDir1();
    void Dir1_DblClick(QListWidgetItem* item);
    void Dir1_Change();
    void runExtraction();
    void setStatusText(const std::string& text);

    core::Prompts& prompts_;
    std::function<void()> restart_;
    extract::ExtractionRun run_;
    QLabel* statusPanel1_ = nullptr;
    QString dir1Path_;
    bool unloaded_ = false;
};

}  // namespace velmora::ui
