#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "core/Catalogue.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSlider;

namespace velmora::ui {

class UiPrompts;
class frmMainVelmora;
class UnitPictures;

/// One unit cell: element i of the grid's control arrays.
struct UnitCell {
    QGroupBox* Frame1 = nullptr;
    QSlider* sldUnitWeight = nullptr;
    QLabel* picUnit = nullptr;
    QLabel* txtunitinfo = nullptr;
    QSlider* sldUnitLimit = nullptr;
    QPushButton* chkBuildThisUnit = nullptr;
    std::string unitKey;      ///< the Tag of txtunitinfo: the unit's "unitname", ";" included
    std::string description;  ///< the frame's tool tip as read, ";" included
};

/// The unit grid: the units of the chosen side and category as cells in columns, scrolled
/// vertically. Every change of a cell is written to the unit profile store at once.
class frmUnitScroll : public QWidget {
    Q_OBJECT

public:
    frmUnitScroll(frmMainVelmora& main, const core::AppFolder& appFolder, UiPrompts& prompts, QWidget* parent);
    ~frmUnitScroll() override;

    /// Creates (or, for 0, refills) cell `Index` for a selected unit: its picture, title,
    /// description and the profile step. False, touching nothing, when the grid was emptied
    /// while pending window events ran (a newer selection owns the grid then).
    bool CreateThumbs(const core::SelectedUnit& unit, int Index);
    /// Removes every cell but cell 0 and hides cell 0.
    void UnloadFrames();
    /// Rebuilds the info text of cell `Index` from its sliders.
    void UpdateAiValues(int Index);
    /// Lays the cells out for the current size and scrolls back to the top.
    void Form_Resize();
    /// Empties cell 0's caption and picture before a new selection.
    void clearFirstCell();

    void sldUnitWeight_Change(int Index);
    void sldUnitLimit_Change(int Index);
    void chkBuildThisUnit_Click(int Index);
    /// A mouse button pressed on a cell's frame or picture: the right one re-categorises.
    void Frame1_MouseDown(int Index, Qt::MouseButton Button);

    /// Presses or releases cell `index`'s box, writing it through when its state changes.
    void setBox(int index, bool pressed);

    [[nodiscard]] int cellCount() const { return static_cast<int>(cells_.size()); }
    [[nodiscard]] int visibleCellCount() const;
    [[nodiscard]] const UnitCell& cell(int index) const { return cells_[static_cast<std::size_t>(index)]; }
    /// True when the cell's picture could be drawn (an enabled cell).
    [[nodiscard]] bool cellEnabled(int index) const;

    QFrame* picframe = nullptr;
    QScrollBar* vsbSlide = nullptr;
    QWidget* picslide = nullptr;
    QFrame* Shape1 = nullptr;

    /// Frees the drawing surface at the program's end.
    void releaseSurface();
    /// False when the drawing surface could not be made at load.
    [[nodiscard]] bool surfaceReady() const;

    /// Sets the highlight's border colour (a stored colour: red + 256·green + 65536·blue).
    void setHighlightColor(int stored);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UnitCell makeCell(int index);
    int indexOf(QObject* widget) const;
    void highlight(int index);
    void writeThrough(int index, const char* key, int value);
    void reportStoreError(const Error& error);

    frmMainVelmora& main_;
    const core::AppFolder& appFolder_;
    UiPrompts& prompts_;
    std::unique_ptr<UnitPictures> pictures_;
    std::vector<UnitCell> cells_;
    std::string lastStoreError_;
    bool fillingCell_ = false;
    int emptied_ = 0;  ///< how often the grid was emptied: tells a cell creation it was overtaken
};

}  // namespace velmora::ui
