#pragma once

#include "core/AppFolder.h"
#include "core/FileList.h"
#include "profile/UnitProfile.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QToolBar;
class QToolButton;

namespace velmora::ui {

class UiPrompts;
class frmUnitScroll;

/// The program's main window: toolbars, side list, category list, status bar and the unit grid.
class frmMainVelmora : public QMainWindow {
    Q_OBJECT

public:
    frmMainVelmora(core::AppFolder appFolder, UiPrompts& prompts, QWidget* parent = nullptr);
    ~frmMainVelmora() override;

    /// The start: the version stamp, then LoadForm.
    void Form_Load();
    void LoadForm();
    void list1_Click();
    void GenerateCategoryList(const std::string& race);
    void ListView1_ItemClick();
    void ResetBuildMe();
    /// Fills the grid with the units of side `racename` and category `CatName` ("" = every
    /// category); returns the number of cells created, or -1 when a selection started while
    /// this one let window events run took the grid over (its count stands then).
    int ChooseRace(const std::string& racename, const std::string& CatName);
    void ExportAI(bool Preview);
    void ShowHelp();
    void Toolbar2_ButtonClick(int index);
    void Toolbar2_ButtonMenuClick(const QString& key);
    void Toolbar3_ButtonClick(int index);
    void Toolbar3_ButtonMenuClick(const QString& key);
    /// The right-click on a cell: asks for a category and records it for `unitKey`.
    void recategoriseUnit(const std::string& unitKey);
    void exportProfile();
    void importProfile();
    /// "Load Units": the extraction dialog.
    void openExtraction();

    /// Status bar panel 1 (the description of the unit under the pointer).
    void setSelectedUnitText(const QString& text);
    void setUnitCount(int count);

    [[nodiscard]] const core::AppFolder& appFolder() const { return appFolder_; }
    [[nodiscard]] UiPrompts& prompts() const { return prompts_; }
    [[nodiscard]] frmUnitScroll& unitScroll() const { return *unitScroll_; }
    /// The side list's text: the chosen side, or "" while none is chosen.
    [[nodiscard]] std::string chosenSide() const;

    QToolBar* Toolbar1 = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QToolBar* Toolbar3 = nullptr;
    /// Buttons by their index (1-based; separators and the placeholder are null).
    std::array<QToolButton*, 11> toolbar2Buttons{};
    std::array<QToolButton*, 5> toolbar3Buttons{};
    QGroupBox* Frame1 = nullptr;
    QComboBox* list1 = nullptr;
    QWidget* picUnitCat = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* ListView1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    std::array<QLabel*, 2> statusPanels{};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbars();
    /// Presses or releases the boxes of the cells shown, as an Include or Exclude command says.
    void applyBoxCommand(profile::BoxCommand command);
    void endProgram();
    void setBrowsingEnabled(bool enabled);
    void reportError(const std::string& text);

    core::AppFolder appFolder_;
    UiPrompts& prompts_;
    core::FileList File1;
    frmUnitScroll* unitScroll_ = nullptr;
};

}  // namespace velmora::ui
