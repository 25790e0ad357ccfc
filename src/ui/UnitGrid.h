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
class MainWindow;
class UnitPictures;

/// One unit cell: the widgets that show one unit and the unit they show.
struct UnitCell {
    QGroupBox* frame = nullptr;
    QSlider* weightSlider = nullptr;
    QLabel* picture = nullptr;
    QLabel* infoLabel = nullptr;
    QSlider* limitSlider = nullptr;
    QPushButton* includeButton = nullptr;
    std::string unitKey;      ///< the unit's "unitname", ";" included
    std::string description;  ///< the frame's tool tip as read, ";" included
};

/// The unit grid: the units of the chosen side and category as cells in columns, scrolled
/// vertically. Every change of a cell is written to the unit profile store at once.
class UnitGrid : public QWidget {
    Q_OBJECT

public:
    UnitGrid(MainWindow& main, const core::AppFolder& appFolder, UiPrompts& prompts, QWidget* parent);
    ~UnitGrid() override;

    /// Creates (or, for 0, refills) cell `index` for a selected unit: its picture, title,
    /// description and the profile step. False, touching nothing, when the grid was emptied
    /// while pending window events ran (a newer selection owns the grid then).
    bool addUnitCell(const core::SelectedUnit& unit, int index);
    /// Removes every cell but cell 0 and hides cell 0.
    void removeCells();
    /// Rebuilds the info text of cell `index` from its sliders.
    void updateInfoText(int index);
    /// Lays the cells out for the current size and scrolls back to the top.
    void layOutCells();
    /// Empties cell 0's caption and picture before a new selection.
    void clearFirstCell();

    /// Cell `index`'s weight slider, limit slider or box changed: the value is stored at once.
    void onWeightChanged(int index);
    void onLimitChanged(int index);
    void onIncludeToggled(int index);
    /// A mouse button pressed on a cell's frame or picture: the right one re-categorises.
    void onCellPressed(int index, Qt::MouseButton button);

    /// Presses or releases cell `index`'s box, writing it through when its state changes.
    void setBox(int index, bool pressed);

    [[nodiscard]] int cellCount() const { return static_cast<int>(cells_.size()); }
    [[nodiscard]] int visibleCellCount() const;
    [[nodiscard]] const UnitCell& cell(int index) const { return cells_[static_cast<std::size_t>(index)]; }
    /// True when the cell's picture could be drawn (an enabled cell).
    [[nodiscard]] bool cellEnabled(int index) const;

    QFrame* viewport = nullptr;
    QScrollBar* scrollBar = nullptr;
    QWidget* cellArea = nullptr;
    QFrame* highlightFrame = nullptr;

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

    MainWindow& main_;
    const core::AppFolder& appFolder_;
    UiPrompts& prompts_;
    std::unique_ptr<UnitPictures> pictures_;
    std::vector<UnitCell> cells_;
    std::string lastStoreError_;
    bool fillingCell_ = false;
    int emptied_ = 0;  ///< how often the grid was emptied: tells a cell creation it was overtaken
};

}  // namespace velmora::ui
