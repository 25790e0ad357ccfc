// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppFolder.h"
#include "core/Catalogue.h"
#include "core/UnitIndex.h"
#include "profile/AiText.h"
#include "profile/EditHistory.h"
#include "profile/UnitProfile.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QIcon;
class QKeySequence;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QToolButton;

namespace velmora::ui {

class CategoryLinesPane;
class ElidedLabel;
class UiPrompts;
class UnitGrid;

/// Every command of the main window, created once and used by the toolbars and their drop-down
/// menus alike.
struct MainCommands {
    QAction* loadUnits = nullptr;      ///< Ctrl+L
    QAction* options = nullptr;        ///< in the drop-down of "Load Units"
    QAction* refresh = nullptr;        ///< F5
    QAction* saveAi = nullptr;         ///< Ctrl+S; saves into the working text, or shows a new one to save
    QAction* saveAiAs = nullptr;       ///< a new AI text of the store's own, saved where the player says
    QAction* exportProfile = nullptr;  ///< in the drop-down of "Save AI"
    QAction* importProfile = nullptr;
    QAction* openAiText = nullptr;      ///< takes an existing AI text into the unit profiles
    QAction* saveIntoAiText = nullptr;  ///< writes the unit profiles into an existing AI text
    QAction* compareAiText = nullptr;   ///< what the game takes from the working text and another
    QAction* previewAi = nullptr;
    QAction* help = nullptr;          ///< F1
    QAction* exit = nullptr;          ///< Ctrl+Q
    QAction* about = nullptr;         ///< in the drop-down of "Exit"
    QAction* include = nullptr;       ///< presses the boxes of the cells shown
    QAction* includeAll = nullptr;    ///< every cached unit included
    QAction* includeShown = nullptr;  ///< "Currently Displayed"
    QAction* exclude = nullptr;
    QAction* excludeAll = nullptr;
    QAction* excludeShown = nullptr;
    QAction* undo = nullptr;  ///< Ctrl+Z: takes back the last stored change
    QAction* redo = nullptr;  ///< Ctrl+Shift+Z (and Ctrl+Y)
    QAction* find = nullptr;  ///< Ctrl+F: to the search field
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
    /// "Refresh": the unit index takes the listing of the units folder again (unit files changed
    /// since the start are read again), then as onSideChosen.
    void refreshUnits();
    /// A category was chosen: the grid shows its units.
    void onCategoryChosen();
    /// A word of the AI text's lines for whole categories was chosen: the grid shows the units of
    /// the side its lines reach, and the pane under it the word's lines.
    void onAiWordChosen();
    /// Stores the chosen word's lines as the pane's Set gives them, as one step of the undo history.
    void setCategoryLines(const std::optional<std::string>& weight, const std::optional<std::string>& limit);
    /// The right-click on a cell: asks for a category and records it for `unitKey`.
    void recategoriseUnit(const std::string& unitKey);

    /// Runs `command`, which stores something, as one step of the undo history (see
    /// profile::EditHistory::record for `mergeKey`).
    void recordStep(const QString& name, const std::function<void()>& command,
                    const std::string& mergeKey = {});
    /// The next stored change is a step of its own (a slider was let go).
    void endMerging() { history_.endMerging(); }
    void undo();
    void redo();

    /// Status bar panel 1 (the description of the unit under the pointer); empty puts back
    /// "Selected Unit".
    void setSelectedUnitText(const QString& text);

    /// Keeps in the settings what the next start comes back to: the window's place and size and
    /// each choice of rememberedChoices(). Runs when the program ends.
    void rememberView();

    /// What the program does to start again after an extraction that asks for the restart: by
    /// default startProgramAgain. Tests put a recorder here.
    void setStartAgain(std::function<void()> startAgain) { startAgain_ = std::move(startAgain); }
    /// Starts a new copy of the program with the same arguments and folder; false when it could
    /// not be started.
    static bool startProgramAgain();

    /// A profile file given to the program: imported as "Import AI Profile" imports the file
    /// chosen, after the same question.
    void importProfileFile(const QString& file);
    /// An AI text given to the program: opened as "Open AI Text" opens the file chosen.
    void openAiTextFile(const QString& file);

    [[nodiscard]] const MainCommands& commands() const { return commands_; }
    [[nodiscard]] UnitGrid& unitGrid() const { return *unitGrid_; }
    /// The side list's text: the chosen side, or "" while none is chosen.
    [[nodiscard]] std::string chosenSide() const;
    /// The difficulty the sliders show and set; nullopt: "All", the units' own values, which
    /// every difficulty takes.
    [[nodiscard]] std::optional<profile::Difficulty> difficulty() const;
    void setDifficulty(std::optional<profile::Difficulty> difficulty);

    /// The working text: the AI text last opened, saved or saved into, while it is a file; empty
    /// for none. Save AI saves into it; the title names it.
    [[nodiscard]] QString workingText() const;
    /// What the game takes for the unit `unitKey` from the text that Save AI writes (the working
    /// text with the store written into it, else the store's own new text); nullptr for a unit
    /// the store cannot hold. Made again once control is back in the event loop after every stored
    /// change (until then, what was taken before).
    const profile::AiUnitDecisions* taken(const std::string& unitKey);
    /// The lines of that text, for the deciding lines' words.
    [[nodiscard]] std::span<const std::string_view> takenLines() const { return takenLines_; }

    QComboBox* sideList = nullptr;
    QListWidget* categoryList = nullptr;
    /// Under the categories: the words of lines for whole categories and their lines.
    CategoryLinesPane* categoryLines = nullptr;
    /// Above the grid: while it holds text, the grid shows the units of the chosen side whose
    /// title, unit key or description holds it, from every category.
    QLineEdit* searchField = nullptr;
    /// Beside the search field: "All sides", the search covers every side, not the chosen one.
    QCheckBox* allSidesBox = nullptr;
    /// Beside the search field: "All", "Easy", "Medium", "Hard" (difficulty()).
    QComboBox* difficultyList = nullptr;
    /// Beside it while it is not "All": that changes apply to that difficulty only.
    QLabel* difficultyNote = nullptr;
    QLabel* selectedUnitPanel = nullptr;
    QLabel* unitCountPanel = nullptr;
    QLabel* noticePanel = nullptr;        ///< what the user should know about the pictures, or empty
    ElidedLabel* sourcesPanel = nullptr;  ///< what the last extraction put into the unit cache, or empty
    /// The tool buttons of the toolbars, for their look; their commands are commands().
    QToolButton* loadUnitsButton = nullptr;
    QToolButton* refreshButton = nullptr;
    QToolButton* saveAiButton = nullptr;
    QToolButton* helpButton = nullptr;
    QToolButton* exitButton = nullptr;
    QToolButton* includeButton = nullptr;
    QToolButton* excludeButton = nullptr;
    QToolButton* undoButton = nullptr;
    QToolButton* redoButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    /// After a dialog closes, or the window is active again: drops hover looks the pointer left.
    bool event(QEvent* event) override;
    /// The search field: undo and redo of stored changes win over its own, Escape empties it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// While a dialog is open the window hears nothing of the pointer: a tool button it was over
    /// would stay raised, a cell highlighted, though the pointer is long elsewhere.
    void dropStaleHover();
    /// One choice the window remembers between runs: its key in the "Window" section of the
    /// settings, what it is now, and how it is made again at the next start.
    struct RememberedChoice {
        QString key;
        std::function<QString()> current;
        std::function<void(const QString&)> restore;
    };
    /// The remembered choices, in the order they are made again.
    std::vector<RememberedChoice> rememberedChoices();
    /// Chooses again what rememberView() kept.
    void restoreView();
    /// Chooses `side` in the side list (the same spelling first, else any), as a click would.
    void chooseSide(const QString& side);
    /// Chooses `category` in the category list, as a click would.
    void chooseCategory(const QString& category);
    /// The line across the empty grid: what to do next, or why it is empty.
    void updateHint();
    /// While a search shows units of every category, no category shows as chosen.
    void showCategoryChoice();
    /// How many unit files the unit cache holds: what "All Units" acts on.
    [[nodiscard]] int cachedUnitCount();
    void createCommands();
    void buildToolbars();
    QAction* command(const QString& text, const QString& toolTip, const QIcon& icon,
                     const QKeySequence& shortcut, void (MainWindow::*run)());
    /// The unit index the window works from: made by the start, shared with the commands.
    core::UnitIndex& units();
    void fillCategoryList(const std::string& side);
    /// Chooses the first category and shows its units.
    void showFirstCategory();
    /// Fills the grid with the units of `side` and `category` ("" = every category) that hold
    /// `search` (core::unitsMatching) and that lines naming `aiWord` reach (all without); returns the
    /// number of cells created, or -1 when a selection started while this one let window events run
    /// took the grid over (its count stands then).
    int showUnits(const std::string& side, const std::string& category, const std::string& search = {},
                  const std::string& aiWord = {});
    /// Fills the grid with the units of every side that hold `search`, each cell naming its
    /// side; returns as showUnits does.
    int showUnitsOfEverySide(const std::string& search);
    /// Fills the grid with `selection`; returns as showUnits does.
    int showSelection(std::vector<core::SelectedUnit> selection, bool withSides);
    /// True when a search covers every side.
    [[nodiscard]] bool searchesEverySide() const;
    /// Shows what the search field or, when it is empty, the current category (or AI text word)
    /// asks for.
    void showChosenUnits();
    /// The pane of lines for whole categories shows what is stored for the chosen word.
    void showCategoryLines();
    void onSearchEdited();
    /// After an undo or redo: the cells show the stored values again; when the step changed
    /// categories too, the category list is made again.
    void showStep(const Result<const profile::EditStep*>& step, std::string_view title, const char* failure);
    void updateUndoCommands();
    void setUnitCount(int count);
    void openLoadUnits();
    void openOptions();
    void previewAiText();
    void exportProfile();
    void importProfile();
    void openAiText();
    /// Save AI: into the working text, or a new text when there is none.
    void saveAi();
    void saveIntoAiText();
    /// Shows what saving into `file` writes, and saves on "Save".
    void saveInto(const QString& file);
    void compareAiText();
    /// The title names the working text.
    void updateTitle();
    /// The store or the working text changed: what the cells say the game takes is made again.
    void takenChanged();
    void showDifficultyNote();
    void showHelp();
    void showAbout();
    /// Presses or releases the boxes of the cells shown, as an Include or Exclude command says.
    void applyBoxCommand(profile::BoxCommand command);
    /// "All Units" under Include (true) or Exclude (false).
    void setEveryUnitIncluded(bool included);
    void endProgram();
    void setBrowsingEnabled(bool enabled);
    void reportError(std::string_view title, const std::string& text);

    core::AppFolder appFolder_;
    UiPrompts& prompts_;
    core::UnitIndex* units_ = nullptr;
    profile::EditHistory history_;
    MainCommands commands_;
    std::function<void()> startAgain_ = [] { startProgramAgain(); };
    UnitGrid* unitGrid_ = nullptr;
    QProgressBar* selectionProgress_ = nullptr;
    std::optional<profile::AiTextTaken> taken_;  ///< nullopt: not made yet
    bool takenStale_ = false;                    ///< to be made again
    std::vector<std::string_view> takenLines_;   ///< into taken_->text
    bool takenRefreshQueued_ = false;
};

}  // namespace velmora::ui
