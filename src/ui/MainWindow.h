#pragma once

#include "core/AppFolder.h"
#include "core/FileList.h"
#include "profile/UnitProfile.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QIcon;
class QKeySequence;
class QLabel;
class QListWidget;
class QProgressBar;
class QToolButton;

namespace velmora::ui {

class ElidedLabel;
class UiPrompts;
class UnitGrid;

/// Every command of the main window, created once and used by the toolbars and their drop-down
/// menus alike.
struct MainCommands {
    QAction* loadUnits = nullptr;      ///< Ctrl+L
    QAction* options = nullptr;        ///< in the drop-down of "Load Units"
    QAction* refresh = nullptr;        ///< F5
    QAction* saveAi = nullptr;         ///< Ctrl+S; shows the AI text to save
    QAction* exportProfile = nullptr;  ///< in the drop-down of "Save AI"
    QAction* importProfile = nullptr;
    QAction* previewAi = nullptr;
    QAction* help = nullptr;  ///< F1
    QAction* exit = nullptr;  ///< Ctrl+Q
    QAction* about = nullptr;  ///< in the drop-down of "Exit"
    QAction* include = nullptr;       ///< presses the boxes of the cells shown
    QAction* includeAll = nullptr;    ///< every cached unit included
    QAction* includeShown = nullptr;  ///< "Currently Displayed"
    QAction* exclude = nullptr;
    QAction* excludeAll = nullptr;
    QAction* excludeShown = nullptr;
};

/// The program's main window: toolbars, side list, category list, status bar and the unit grid.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(core::AppFolder appFolder, UiPrompts& prompts, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Starts the program: ends it when the grid has no drawing surface, otherwise reload.
    void start();
    /// Runs the start-up steps (version stamp, unit cache, category changes) and fills the side
    /// list afresh.
    void reload();
    /// A side was chosen (also "Refresh"): its categories are listed and the grid is emptied.
    void onSideChosen();
    /// A category was chosen: the grid shows its units.
    void onCategoryChosen();
    /// The right-click on a cell: asks for a category and records it for `unitKey`.
    void recategoriseUnit(const std::string& unitKey);

    /// Status bar panel 1 (the description of the unit under the pointer).
    void setSelectedUnitText(const QString& text);

    /// What the program does to start again after an extraction that asks for the restart: by
    /// default startProgramAgain. Tests put a recorder here.
    void setStartAgain(std::function<void()> startAgain) { startAgain_ = std::move(startAgain); }
    /// Starts a new copy of the program with the same arguments and folder; false when it could
    /// not be started.
    static bool startProgramAgain();

    [[nodiscard]] const MainCommands& commands() const { return commands_; }
    [[nodiscard]] UnitGrid& unitGrid() const { return *unitGrid_; }
    /// The side list's text: the chosen side, or "" while none is chosen.
    [[nodiscard]] std::string chosenSide() const;

    QComboBox* sideList = nullptr;
    QListWidget* categoryList = nullptr;
    QLabel* selectedUnitPanel = nullptr;
    QLabel* unitCountPanel = nullptr;
    QLabel* noticePanel = nullptr;  ///< what the user should know about the pictures, or empty
    ElidedLabel* sourcesPanel = nullptr;  ///< what the last extraction put into the unit cache, or empty
    /// The tool buttons of the toolbars, for their look; their commands are commands().
    QToolButton* loadUnitsButton = nullptr;
    QToolButton* refreshButton = nullptr;
    QToolButton* saveAiButton = nullptr;
    QToolButton* helpButton = nullptr;
    QToolButton* exitButton = nullptr;
    QToolButton* includeButton = nullptr;
    QToolButton* excludeButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createCommands();
    void buildToolbars();
    QAction* command(const QString& text, const QString& toolTip, const QIcon& icon,
                     const QKeySequence& shortcut, void (MainWindow::*run)());
    void fillCategoryList(const std::string& side);
    /// Chooses the first category and shows its units.
    void showFirstCategory();
    /// Fills the grid with the units of `side` and `category` ("" = every category); returns the
    /// number of cells created, or -1 when a selection started while this one let window events
    /// run took the grid over (its count stands then).
    int showUnits(const std::string& side, const std::string& category);
    void setUnitCount(int count);
    void openLoadUnits();
    void openOptions();
    void previewAiText();
    void exportProfile();
    void importProfile();
    void showHelp();
    void showAbout();
    /// Presses or releases the boxes of the cells shown, as an Include or Exclude command says.
    void applyBoxCommand(profile::BoxCommand command);
    /// "All Units" under Include (true) or Exclude (false).
    void setEveryUnitIncluded(bool included);
    void endProgram();
    void setBrowsingEnabled(bool enabled);
    void reportError(const std::string& text);

    core::AppFolder appFolder_;
    UiPrompts& prompts_;
    core::FileList unitFiles_;
    MainCommands commands_;
    std::function<void()> startAgain_ = [] { startProgramAgain(); };
    UnitGrid* unitGrid_ = nullptr;
    QProgressBar* selectionProgress_ = nullptr;
};

}  // namespace velmora::ui
