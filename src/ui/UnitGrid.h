// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "extract/UnitSources.h"
#include "profile/ShownUnits.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <utility>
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
class UnitListModel;
class UnitPictures;

/// The widgets of one cell; the grid binds them to whichever unit is in their place.
struct UnitCell {
    QGroupBox* frame = nullptr;
    QSlider* weightSlider = nullptr;
    QLabel* picture = nullptr;
    QLabel* infoLabel = nullptr;
    QSlider* limitSlider = nullptr;
    QPushButton* includeButton = nullptr;
    int unit = -1;  ///< the unit shown, -1 for none
};

/// The unit grid: the units of the chosen side and category as cells in columns, scrolled
/// vertically (and sideways when not even one column fits). The units live in a model; only
/// the cells in view (and one row more) have widgets, bound again as the grid scrolls, and a
/// picture is read when its cell first comes into view. Every change of a cell is written to
/// the unit profile store at once.
class UnitGrid : public QWidget {
    Q_OBJECT

public:
    UnitGrid(MainWindow& main, const core::AppFolder& appFolder, UiPrompts& prompts, QWidget* parent);
    ~UnitGrid() override;

    /// Shows no unit. A selection being read meanwhile notices it through generation().
    void clear();
    /// How often the grid was emptied.
    [[nodiscard]] int generation() const { return generation_; }
    /// Shows `units` from the top, instead of what was shown; `withSides`: each cell's title
    /// and description name the unit's side (a search over every side).
    void setUnits(profile::ShownUnits units, bool withSides = false);

    [[nodiscard]] int unitCount() const;
    [[nodiscard]] UnitListModel& model() const { return *model_; }
    /// True when unit `unit`'s picture can be read, or the player tunes it anyway (an enabled
    /// cell); reads the picture when that is not known yet.
    [[nodiscard]] bool cellEnabled(int unit);
    /// "Tune This Unit Anyway": turns on the controls of unit `unit`'s cell, which has no
    /// picture, until other units are shown (another side or category).
    void tuneAnyway(int unit);
    [[nodiscard]] bool tunedAnyway(int unit) const;
    /// True when unit `unit`'s box is pressed.
    [[nodiscard]] bool isIncluded(int unit) const;
    /// Presses or releases unit `unit`'s box, storing it when its state changes.
    void setIncluded(int unit, bool pressed);

    /// The cell widgets showing unit `unit`, or nullptr when it is out of view.
    [[nodiscard]] const UnitCell* cellOf(int unit) const;
    /// How many cells have widgets (those in view and one row more).
    [[nodiscard]] int cellWidgetCount() const { return static_cast<int>(cells_.size()); }

    /// Lets pending window events run, then lays the cells out for the current size and scrolls
    /// back to the top.
    void layOutCells();
    /// One line shown across the empty grid (what to do first); empty for none.
    void setHint(const QString& text);
    /// Where the cached files came from: each cell's tool tip names the archive of its unit file.
    void setUnitSources(extract::UnitSources sources) { sources_ = std::move(sources); }

    /// A mouse button pressed on a cell's frame or picture: the right one re-categorises (on a
    /// cell without a picture it offers a menu of "Tune This Unit Anyway" and "Change
    /// Category..."); the
    /// left one with Ctrl marks or unmarks the cell, with Shift marks every cell from the last
    /// one clicked to this one, and alone takes every mark away.
    void onCellPressed(int unit, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// True when unit `unit`'s cell is marked: a change of a marked cell's slider or box is made
    /// on every marked cell, as one step.
    [[nodiscard]] bool isMarked(int unit) const;
    [[nodiscard]] int markedCount() const { return markedCount_; }
    /// The cells show the stored values again (after an undo).
    void rereadStored();
    /// The difficulty whose weights and limits the sliders show and set; nullopt: "All".
    void setDifficulty(std::optional<profile::Difficulty> difficulty);
    /// The cells say again what the game takes (MainWindow::taken), after it changed.
    void refreshTaken();
    /// One message per failure to store a change, not one per step of a dragged slider.
    void reportStoreError(const Error& error);
    /// The highlight stays only while the pointer is over its cell: after a dialog closed, the
    /// pointer may have left the grid without the grid hearing of it.
    void checkHighlight();

    QFrame* viewport = nullptr;
    QScrollBar* scrollBar = nullptr;
    QScrollBar* sideBar = nullptr;  ///< sideways, shown when one column does not fit
    QWidget* cellArea = nullptr;
    QFrame* highlightFrame = nullptr;
    QLabel* hint = nullptr;

    /// Frees the drawing surface at the program's end.
    void releaseSurface();
    /// False when the drawing surface could not be made at load.
    [[nodiscard]] bool surfaceReady() const;
    /// False when there was no game palette at load: pictures show their own colours.
    [[nodiscard]] bool hasGamePalette() const;

    /// Sets the highlight's border colour (a stored colour: red + 256·green + 65536·blue).
    void setHighlightColor(int stored);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// True when `event`, seen by a cell's slider, starts a gesture of its own: the steps it
    /// makes are a new undo step rather than part of the one before.
    [[nodiscard]] static bool startsGesture(const QEvent& event);
    UnitCell makeCell(int slot);
    /// `text` about `unit`, after its side while the cells name their sides.
    [[nodiscard]] QString withSides(int unit, const QString& text) const;
    /// layOutCells without letting window events run first.
    void arrangeCells();
    /// Gives every unit in view (and one row more) a cell, placed where the unit's cell lies.
    void bindCellsInView();
    void bind(UnitCell& cell, int unit);
    void updateInfoText(const UnitCell& cell);
    int slotOf(QObject* widget) const;
    void highlight(const UnitCell& cell);
    void onControlChanged(QObject* control, int role, int value);
    /// Under "All", before `value` of `role` replaces values that differ by difficulty in `units`:
    /// the question whether every difficulty gets it; empty when none differs.
    [[nodiscard]] std::string everyDifficultyQuestion(const std::vector<int>& units, int role,
                                                      int value) const;
    /// Asks `question` once control is back in the event loop, and on yes sets `slider`, which shows
    /// `unit`, to `value` (every difficulty).
    void askEveryDifficulty(QSlider* slider, int unit, const std::string& question, int value);
    /// Shows `value` on unit `unit`'s control for `role`, when the unit is in view.
    void showValue(int unit, int role, int value);
    void setMarked(int unit, bool marked);
    void showMark(const UnitCell& cell);
    QPixmap pictureOf(int unit);
    /// Why unit `unit` has no picture: its picture file as the player finds it
    /// ("unitpics/NAME.pcx") and "is missing" or "cannot be read".
    struct NoPicture {
        QString file;
        QString reason;
    };
    [[nodiscard]] NoPicture noPicture(int unit) const;
    /// Hides the highlight and takes the unit's description out of the status bar.
    void hideHighlight();
    /// Highlights the cell under the pointer, or nothing when it is over none.
    void followPointer();
    /// Lays the hint across the top of the grid.
    void placeHint();

    MainWindow& main_;
    const core::AppFolder& appFolder_;
    UiPrompts& prompts_;
    std::unique_ptr<UnitPictures> pictures_;
    UnitListModel* model_ = nullptr;
    std::vector<UnitCell> cells_;
    /// Whether each unit's picture could be read; nullopt until it was tried.
    std::vector<std::optional<bool>> pictureUsable_;
    /// Per unit: tuned anyway, its controls on without a picture.
    std::vector<bool> tuned_;
    int columns_ = 1;
    int weightMaximum_ = 100;
    int limitMaximum_ = 50;
    int highlighted_ = -1;  ///< the unit under the highlight, -1 for none
    std::vector<bool> marked_;  ///< per unit: its cell is marked
    int markedCount_ = 0;
    int markAnchor_ = -1;  ///< the cell clicked last, where a Shift-click range starts
    std::string lastStoreError_;
    bool binding_ = false;
    bool withSides_ = false;  ///< the cells name their units' sides
    /// While the "All" question is open: a change of a slider meanwhile (one held down) is not
    /// stored.
    bool askingEveryDifficulty_ = false;
    bool everyDifficultyConfirmed_ = false;  ///< while the answer yes is carried out
    int generation_ = 0;
    extract::UnitSources sources_;
};

}  // namespace velmora::ui
