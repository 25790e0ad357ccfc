/*
 * Runs the unit grid: a viewport (picframe) holds a sliding area (picslide), and each unit gets a
 * cell of a group box, two sliders, a picture, an info label and an include button. Cells live in
 * cells_ and are only appended or popped at the end, and each cell's widgets carry its index as a
 * property that indexOf checks against cells_. CreateThumbs fills a cell from the picture loader
 * and the profile store, UnloadFrames empties the grid and bumps emptied_, and Form_Resize places
 * the cells by computeGridLayout. Slider and button changes write through to the store unless
 * fillingCell_ is set, and each distinct store failure is reported once.
 */
#include "ui/frmUnitScroll.h"

#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "profile/UnitProfile.h"
#include "ui/GridLayout.h"
#include "ui/ProgramSettings.h"
#include "ui/Text8.h"
#include "ui/UiPrompts.h"
#include "ui/UnitPictures.h"
#include "ui/frmColor.h"
#include "ui/frmMainVelmora.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

namespace velmora::ui {
namespace {

// Name of the dynamic property in which makeCell stores each cell widget's index, read back by
// indexOf.
constexpr const char* kCellIndexProperty = "velmoraCellIndex";

// Converts 8-bit text and turns each CRLF pair into one newline, so "a\r\nb" becomes "a\nb" and
// the label shows a single line break.
QString displayText(std::string_view text8) {
    QString text = toQt(text8);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

// Cell 0 is made here and hidden, so cells_ is never empty; clearFirstCell, UnloadFrames and
// CreateThumbs all touch cells_[0] without checking.
frmUnitScroll::frmUnitScroll(frmMainVelmora& main, const core::AppFolder& appFolder, UiPrompts& prompts,
                             QWidget* parent)
    : QWidget(parent), main_(main), appFolder_(appFolder), prompts_(prompts),
      pictures_(std::make_unique<UnitPictures>(appFolder)) {
    setWindowTitle(QStringLiteral(" Units"));
    resize(237, 253);
    picframe = new QFrame(this);
    picframe->setFocusPolicy(Qt::StrongFocus);
    picslide = new QWidget(picframe);
    picslide->move(4, 0);
    vsbSlide = new QScrollBar(Qt::Vertical, picframe);
    vsbSlide->setFixedWidth(kScrollBarWidth);
    // The area follows the thumb while it is dragged, not only when it is let go.
    connect(vsbSlide, &QScrollBar::valueChanged, this, [this](int position) {
        // Moves the area up by the scroll position, e.g. position 120 puts picslide's top at y =
        // -120 inside picframe.
        picslide->move(picslide->x(), -position);
        picframe->setFocus();
    });

    // A child of picslide, so the highlight scrolls with the cells; highlight places it 4 pixels
    // up and left of a cell's frame.
    Shape1 = new QFrame(picslide);
    Shape1->setGeometry(8, 4, 189, 229);
    setHighlightColor(128 * 65536 + 255 * 256 + 255);  // the colour it has until the first highlight
    Shape1->hide();

    cells_.push_back(makeCell(0));
    cells_[0].Frame1->hide();
}

frmUnitScroll::~frmUnitScroll() = default;

// Builds a cell's widgets as children of picslide with fixed geometry; the slider ranges set here
// are replaced in CreateThumbs by the stored maxima.
UnitCell frmUnitScroll::makeCell(int index) {
    UnitCell cell;
    cell.Frame1 = new QGroupBox(picslide);
    cell.Frame1->setGeometry(12, 8, kCellWidth, kCellHeight);
    cell.Frame1->setMouseTracking(true);
    cell.sldUnitWeight = new QSlider(Qt::Vertical, cell.Frame1);
    cell.sldUnitWeight->setGeometry(4, 16, 34, 148);
    cell.sldUnitWeight->setRange(0, 100);
    cell.sldUnitWeight->setToolTip(QStringLiteral("Weight"));
    cell.picUnit = new QLabel(cell.Frame1);
    cell.picUnit->setGeometry(44, 24, 93, 97);
    cell.picUnit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cell.txtunitinfo = new QLabel(cell.Frame1);
    cell.txtunitinfo->setGeometry(44, 124, 93, 61);
    cell.txtunitinfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    cell.txtunitinfo->setAutoFillBackground(true);
    cell.txtunitinfo->setCursor(Qt::ArrowCursor);
    QFont font(QStringLiteral("MS Serif"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(8.25);
    cell.txtunitinfo->setFont(font);
    cell.sldUnitLimit = new QSlider(Qt::Vertical, cell.Frame1);
    cell.sldUnitLimit->setGeometry(140, 16, 34, 145);
    cell.sldUnitLimit->setRange(0, 50);
    cell.sldUnitLimit->setToolTip(QStringLiteral("Limit"));
    cell.chkBuildThisUnit = new QPushButton(QStringLiteral("Include This Unit"), cell.Frame1);
    cell.chkBuildThisUnit->setGeometry(24, 180, 133, 25);
    cell.chkBuildThisUnit->setCheckable(true);
    // Pressed must be plain to see across a grid of cells: an included unit's box turns green.
    cell.chkBuildThisUnit->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #8a8a8a; border-radius: 3px; background: #f6f6f6; }"
        "QPushButton:checked { background: #2e8b3e; color: white; font-weight: bold; border-color: #1f6b2c; }"
        "QPushButton:disabled { color: #a0a0a0; background: #ececec; }"));

    for (QWidget* widget : {static_cast<QWidget*>(cell.Frame1), static_cast<QWidget*>(cell.picUnit),
                            static_cast<QWidget*>(cell.txtunitinfo)}) {
        // Only these three are filtered: eventFilter acts on presses on them and on move or enter
        // events on the frame.
        widget->installEventFilter(this);
    }
    // Cells are only added and removed at the end, so a cell's index never changes: each of its
    // widgets carries it, and every handler finds its cell at once.
    for (QWidget* widget : {static_cast<QWidget*>(cell.Frame1), static_cast<QWidget*>(cell.sldUnitWeight),
                            static_cast<QWidget*>(cell.picUnit), static_cast<QWidget*>(cell.txtunitinfo),
                            static_cast<QWidget*>(cell.sldUnitLimit), static_cast<QWidget*>(cell.chkBuildThisUnit)}) {
        widget->setProperty(kCellIndexProperty, index);
    }
    // Handlers find their cell by the widget, so removing cells never leaves a stale index.
    connect(cell.sldUnitWeight, &QSlider::valueChanged, this, [this, slider = cell.sldUnitWeight] {
        // The lambda captures the widget rather than the index and looks it up on each signal, so
        // a signal from a widget no longer in cells_ does nothing.
        if (const int i = indexOf(slider); i >= 0) sldUnitWeight_Change(i);
    });
    connect(cell.sldUnitLimit, &QSlider::valueChanged, this, [this, slider = cell.sldUnitLimit] {
        if (const int i = indexOf(slider); i >= 0) sldUnitLimit_Change(i);
    });
    connect(cell.chkBuildThisUnit, &QPushButton::clicked, this, [this, box = cell.chkBuildThisUnit] {
        if (const int i = indexOf(box); i >= 0) chkBuildThisUnit_Click(i);
    });
    return cell;
}

// Returns -1 when the widget has no index property, the index is outside cells_, or the cell there
// holds other widgets; e.g. after cell 3 is popped and a new cell 3 made, an old slider still
// tagged 3 is rejected.
int frmUnitScroll::indexOf(QObject* widget) const {
    bool ok = false;
    const int i = widget->property(kCellIndexProperty).toInt(&ok);
    if (!ok || i < 0 || i >= cellCount()) return -1;
    // A removed cell's widgets may still carry their old index until they are deleted.
    const UnitCell& c = cells_[static_cast<std::size_t>(i)];
    const bool ours = widget == c.Frame1 || widget == c.sldUnitWeight || widget == c.picUnit ||
                      widget == c.txtunitinfo || widget == c.sldUnitLimit || widget == c.chkBuildThisUnit;
    return ours ? i : -1;
}

void frmUnitScroll::clearFirstCell() {
    cells_[0].Frame1->setTitle(QString());
    cells_[0].picUnit->clear();
}

bool frmUnitScroll::CreateThumbs(const core::SelectedUnit& unit, int Index) {
    const int emptied = emptied_;
    // Pending events may run UnloadFrames; comparing emptied_ before and after tells that a newer
    // selection has taken the grid.
    QCoreApplication::processEvents();
    // Index may equal cellCount, appending exactly one cell, so cells must be created in order 0,
    // 1, 2 and so on; anything further returns false.
    if (emptied != emptied_ || Index < 0 || Index > cellCount()) return false;
    if (Index == cellCount()) cells_.push_back(makeCell(Index));
    UnitCell& cell = cells_[static_cast<std::size_t>(Index)];

    using namespace ProgramSettings;
    const int weightMax = getInt(kUnitMaxSection, kWeightKey, kDefaultWeightMax);
    const int limitMax = getInt(kUnitMaxSection, kLimitKey, kDefaultLimitMax);
    // The weight slider runs to ten times the stored maximum, e.g. a stored 5 gives 0–50; a
    // negative maximum clamps to 0.
    cell.sldUnitWeight->setRange(0, std::max(0, weightMax) * 10);
    cell.sldUnitLimit->setRange(0, std::max(0, limitMax));

    if (!unit.title.empty()) cell.Frame1->setTitle(toQt(unit.title));
    cell.Frame1->show();
    cell.sldUnitWeight->show();

    cell.picUnit->clear();
    const QPixmap picture = pictures_->load(unit.picturePath);
    if (!picture.isNull()) cell.picUnit->setPixmap(picture);

    // A cell whose picture failed to load is still shown, but all its controls are disabled;
    // highlight then uses the error colour and cellEnabled reports false.
    const bool enabled = !picture.isNull();
    for (QWidget* widget : {static_cast<QWidget*>(cell.picUnit), static_cast<QWidget*>(cell.sldUnitLimit),
                            static_cast<QWidget*>(cell.chkBuildThisUnit), static_cast<QWidget*>(cell.txtunitinfo)}) {
        widget->show();
    }
    for (QWidget* widget : {static_cast<QWidget*>(cell.picUnit), static_cast<QWidget*>(cell.txtunitinfo),
                            static_cast<QWidget*>(cell.sldUnitLimit), static_cast<QWidget*>(cell.sldUnitWeight),
                            static_cast<QWidget*>(cell.chkBuildThisUnit)}) {
        widget->setEnabled(enabled);
    }

    // The profile step: the store's values, 0 written first for any that is missing. The
    // controls are set without running their write-through: it would store the same values.
    const profile::ProfileStep step = profile::profileStep(appFolder_, unit);
    cell.description = step.description;
    cell.Frame1->setToolTip(toQt(step.description));
    cell.unitKey = step.unitKey;
    if (step.writeError) reportStoreError(*step.writeError);
    {
        // The blockers stop valueChanged reaching the slider handlers and setChecked does not emit
        // clicked; fillingCell_ also makes writeThrough return at once. A BuildMe other than 0 or
        // 1 leaves the button as it was.
        fillingCell_ = true;
        const QSignalBlocker weightBlock(cell.sldUnitWeight);
        const QSignalBlocker limitBlock(cell.sldUnitLimit);
        if (step.weight) cell.sldUnitWeight->setValue(*step.weight);
        if (step.limit) cell.sldUnitLimit->setValue(*step.limit);
        if (step.buildMe && (*step.buildMe == 0 || *step.buildMe == 1)) cell.chkBuildThisUnit->setChecked(*step.buildMe == 1);
        fillingCell_ = false;
    }
    // Built after the sliders hold the stored values, so the text matches them.
    UpdateAiValues(Index);
    return true;
}

void frmUnitScroll::UnloadFrames() {
    // Bumped first, so a CreateThumbs waiting in processEvents sees the grid was emptied even
    // though its cell may be gone.
    ++emptied_;
    while (cells_.size() > 1) {
        UnitCell& cell = cells_.back();
        cell.picUnit->clear();
        // Deleted once control is back in the event loop: the frame may be the very widget
        // whose event started this. Its sliders, picture, text and box go with it.
        cell.Frame1->hide();
        cell.Frame1->deleteLater();
        cells_.pop_back();
    }
    cells_[0].Frame1->hide();
}

void frmUnitScroll::UpdateAiValues(int Index) {
    // Out-of-range indexes are ignored; the text comes from the current slider values, the cell's
    // key and the locale's decimal separator.
    if (Index < 0 || Index >= cellCount()) return;
    UnitCell& cell = cells_[static_cast<std::size_t>(Index)];
    cell.txtunitinfo->setText(displayText(profile::formatInfoText(
        cell.sldUnitWeight->value(), cell.sldUnitLimit->value(), cell.unitKey, localeDecimalSeparator())));
}

int frmUnitScroll::visibleCellCount() const {
    int visible = 0;
    // Counts frames visible relative to picslide, so the result does not depend on whether the
    // window itself is shown.
    for (const UnitCell& cell : cells_) visible += cell.Frame1->isVisibleTo(picslide) ? 1 : 0;
    return visible;
}

bool frmUnitScroll::cellEnabled(int index) const {
    return index >= 0 && index < cellCount() && cells_[static_cast<std::size_t>(index)].picUnit->isEnabled();
}

void frmUnitScroll::Form_Resize() {
    QCoreApplication::processEvents();
    picframe->setGeometry(0, 0, width(), height());
    vsbSlide->setGeometry(picframe->width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    const GridLayout layout = computeGridLayout(picframe->width(), picframe->height(), cellCount());
    // Bounded by both sizes in case the layout gives a different number of positions than there
    // are cells.
    for (std::size_t i = 0; i < layout.positions.size() && i < cells_.size(); ++i) {
        cells_[i].Frame1->move(layout.positions[i].left, layout.positions[i].top);
    }
    picslide->resize(layout.slideWidth, layout.slideHeight);
    // If the value is already 0, valueChanged does not fire and the lambda does not move picslide,
    // hence the explicit move to the top.
    vsbSlide->setValue(0);
    picslide->move(picslide->x(), 0);
    vsbSlide->setMaximum(layout.scrollMaximum);
    vsbSlide->setEnabled(layout.scrollEnabled);
    // Step sizes are only set when there is something to scroll.
    if (layout.scrollEnabled) {
        vsbSlide->setSingleStep(layout.smallStep);
        vsbSlide->setPageStep(layout.pageStep);
    }
}

void frmUnitScroll::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmUnitScroll::writeThrough(int index, const char* key, int value) {
    // Skipped while CreateThumbs fills a cell, which would only store the values just read.
    if (fillingCell_) return;
    const auto written = profile::writeThrough(appFolder_, cells_[static_cast<std::size_t>(index)].unitKey, key, value);
    if (!written) {
        reportStoreError(written.error());
    } else {
        // Clearing after a success lets a later identical failure be reported again.
        lastStoreError_.clear();
    }
}

void frmUnitScroll::reportStoreError(const Error& error) {
    // One message per failure, not one per step of a dragged slider.
    const std::string text = "Your change could not be stored.\r\n" + error.describe();
    // The same text as the last failure is dropped, so dragging a slider against a failing store
    // gives one message.
    if (text == lastStoreError_) return;
    lastStoreError_ = text;
    prompts_.message(text, "Velmora");
}

void frmUnitScroll::sldUnitWeight_Change(int Index) {
    writeThrough(Index, "Weight", cells_[static_cast<std::size_t>(Index)].sldUnitWeight->value());
    UpdateAiValues(Index);
}

void frmUnitScroll::sldUnitLimit_Change(int Index) {
    writeThrough(Index, "Limit", cells_[static_cast<std::size_t>(Index)].sldUnitLimit->value());
    UpdateAiValues(Index);
}

void frmUnitScroll::chkBuildThisUnit_Click(int Index) {
    // Stores 1 for a pressed box and 0 for a released one.
    writeThrough(Index, "BuildMe", cells_[static_cast<std::size_t>(Index)].chkBuildThisUnit->isChecked() ? 1 : 0);
}

void frmUnitScroll::setBox(int index, bool pressed) {
    QPushButton* box = cells_[static_cast<std::size_t>(index)].chkBuildThisUnit;
    // No change means no write; setChecked does not emit clicked, so the write is made explicitly
    // below.
    if (box->isChecked() == pressed) return;
    box->setChecked(pressed);
    chkBuildThisUnit_Click(index);
}

void frmUnitScroll::releaseSurface() { pictures_->release(); }

bool frmUnitScroll::surfaceReady() const { return pictures_->initialized(); }

void frmUnitScroll::setHighlightColor(int stored) {
    Shape1->setStyleSheet(QStringLiteral("QFrame { border: 2px solid %1; }").arg(colorFromStored(stored).name()));
}

void frmUnitScroll::highlight(int index) {
    const UnitCell& cell = cells_[static_cast<std::size_t>(index)];
    Shape1->show();
    // Lowered beneath picslide's other children, so the cell frame draws over it and only its
    // border shows around the cell.
    Shape1->lower();
    // The main window's selected-unit text changes only when bareValue yields a value from the
    // description.
    if (const auto bare = core::bareValue(cell.description)) main_.setSelectedUnitText(toQt(*bare));
    Shape1->move(cell.Frame1->x() - 4, cell.Frame1->y() - 4);
    using namespace ProgramSettings;
    setHighlightColor(cell.picUnit->isEnabled() ? getInt(kColorSection, kNormalColorKey, kDefaultNormalColor)
                                                : getInt(kColorSection, kErrorColorKey, kDefaultErrorColor));
}

bool frmUnitScroll::eventFilter(QObject* watched, QEvent* event) {
    const int index = indexOf(watched);
    // Widgets that are not part of a live cell pass straight through.
    if (index < 0) return QWidget::eventFilter(watched, event);
    const UnitCell& cell = cells_[static_cast<std::size_t>(index)];
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == cell.txtunitinfo) {
            // A press on the info text only moves focus to the picture and is passed on.
            cell.picUnit->setFocus();
        } else {
            // Run after this event: re-categorising rebuilds the grid, removing this very cell.
            const Qt::MouseButton button = mouse->button();
            // The QPointer lets the queued call detect that the widget was deleted meanwhile, and
            // the index is looked up again because the grid may have been rebuilt.
            QMetaObject::invokeMethod(this, [this, target = QPointer<QObject>(watched), button] {
                if (target == nullptr) return;
                if (const int i = indexOf(target); i >= 0) Frame1_MouseDown(i, button);
            }, Qt::QueuedConnection);
            // Consumed here; the widget itself never sees the press on the frame or picture.
            return true;
        }
    } else if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) && watched == cell.Frame1) {
        highlight(index);
    }
    return QWidget::eventFilter(watched, event);
}

void frmUnitScroll::Frame1_MouseDown(int Index, Qt::MouseButton Button) {
    // Buttons other than the right one do nothing.
    if (Button != Qt::RightButton) return;
    main_.recategoriseUnit(cells_[static_cast<std::size_t>(Index)].unitKey);
}

}  // namespace velmora::ui
