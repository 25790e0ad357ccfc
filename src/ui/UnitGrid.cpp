#include "ui/UnitGrid.h"

#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "profile/UnitProfile.h"
#include "ui/GridLayout.h"
#include "ui/ProgramSettings.h"
#include "ui/Text8.h"
#include "ui/UiPrompts.h"
#include "ui/UnitPictures.h"
#include "ui/OptionsDialog.h"
#include "ui/MainWindow.h"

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

constexpr const char* kCellIndexProperty = "velmoraCellIndex";

QString displayText(std::string_view text8) {
    QString text = toQt(text8);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

UnitGrid::UnitGrid(MainWindow& main, const core::AppFolder& appFolder, UiPrompts& prompts,
                             QWidget* parent)
    : QWidget(parent), main_(main), appFolder_(appFolder), prompts_(prompts),
      pictures_(std::make_unique<UnitPictures>(appFolder)) {
    setWindowTitle(QStringLiteral(" Units"));
    resize(237, 253);
    viewport = new QFrame(this);
    viewport->setFocusPolicy(Qt::StrongFocus);
    cellArea = new QWidget(viewport);
    cellArea->move(4, 0);
    scrollBar = new QScrollBar(Qt::Vertical, viewport);
    scrollBar->setFixedWidth(kScrollBarWidth);
    // The area follows the thumb while it is dragged, not only when it is let go.
    connect(scrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        cellArea->move(cellArea->x(), -position);
        viewport->setFocus();
    });

    highlightFrame = new QFrame(cellArea);
    highlightFrame->setGeometry(8, 4, 189, 229);
    setHighlightColor(128 * 65536 + 255 * 256 + 255);  // the colour it has until the first highlight
    highlightFrame->hide();

    cells_.push_back(makeCell(0));
    cells_[0].frame->hide();
}

UnitGrid::~UnitGrid() = default;

UnitCell UnitGrid::makeCell(int index) {
    UnitCell cell;
    cell.frame = new QGroupBox(cellArea);
    cell.frame->setGeometry(12, 8, kCellWidth, kCellHeight);
    cell.frame->setMouseTracking(true);
    cell.weightSlider = new QSlider(Qt::Vertical, cell.frame);
    cell.weightSlider->setGeometry(4, 16, 34, 148);
    cell.weightSlider->setRange(0, 100);
    cell.weightSlider->setToolTip(QStringLiteral("Weight"));
    cell.picture = new QLabel(cell.frame);
    cell.picture->setGeometry(44, 24, 93, 97);
    cell.picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cell.infoLabel = new QLabel(cell.frame);
    cell.infoLabel->setGeometry(44, 124, 93, 61);
    cell.infoLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    cell.infoLabel->setAutoFillBackground(true);
    cell.infoLabel->setCursor(Qt::ArrowCursor);
    QFont font(QStringLiteral("MS Serif"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(8.25);
    cell.infoLabel->setFont(font);
    cell.limitSlider = new QSlider(Qt::Vertical, cell.frame);
    cell.limitSlider->setGeometry(140, 16, 34, 145);
    cell.limitSlider->setRange(0, 50);
    cell.limitSlider->setToolTip(QStringLiteral("Limit"));
    cell.includeButton = new QPushButton(QStringLiteral("Include This Unit"), cell.frame);
    cell.includeButton->setGeometry(24, 180, 133, 25);
    cell.includeButton->setCheckable(true);
    // Pressed must be plain to see across a grid of cells: an included unit's box turns green.
    cell.includeButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #8a8a8a; border-radius: 3px; background: #f6f6f6; }"
        "QPushButton:checked { background: #2e8b3e; color: white; font-weight: bold; border-color: #1f6b2c; }"
        "QPushButton:disabled { color: #a0a0a0; background: #ececec; }"));

    for (QWidget* widget : {static_cast<QWidget*>(cell.frame), static_cast<QWidget*>(cell.picture),
                            static_cast<QWidget*>(cell.infoLabel)}) {
        widget->installEventFilter(this);
    }
    // Cells are only added and removed at the end, so a cell's index never changes: each of its
    // widgets carries it, and every handler finds its cell at once.
    for (QWidget* widget : {static_cast<QWidget*>(cell.frame), static_cast<QWidget*>(cell.weightSlider),
                            static_cast<QWidget*>(cell.picture), static_cast<QWidget*>(cell.infoLabel),
                            static_cast<QWidget*>(cell.limitSlider), static_cast<QWidget*>(cell.includeButton)}) {
        widget->setProperty(kCellIndexProperty, index);
    }
    // Handlers find their cell by the widget, so removing cells never leaves a stale index.
    connect(cell.weightSlider, &QSlider::valueChanged, this, [this, slider = cell.weightSlider] {
        if (const int i = indexOf(slider); i >= 0) onWeightChanged(i);
    });
    connect(cell.limitSlider, &QSlider::valueChanged, this, [this, slider = cell.limitSlider] {
        if (const int i = indexOf(slider); i >= 0) onLimitChanged(i);
    });
    connect(cell.includeButton, &QPushButton::clicked, this, [this, box = cell.includeButton] {
        if (const int i = indexOf(box); i >= 0) onIncludeToggled(i);
    });
    return cell;
}

int UnitGrid::indexOf(QObject* widget) const {
    bool ok = false;
    const int i = widget->property(kCellIndexProperty).toInt(&ok);
    if (!ok || i < 0 || i >= cellCount()) return -1;
    // A removed cell's widgets may still carry their old index until they are deleted.
    const UnitCell& c = cells_[static_cast<std::size_t>(i)];
    const bool ours = widget == c.frame || widget == c.weightSlider || widget == c.picture ||
                      widget == c.infoLabel || widget == c.limitSlider || widget == c.includeButton;
    return ours ? i : -1;
}

void UnitGrid::clearFirstCell() {
    cells_[0].frame->setTitle(QString());
    cells_[0].picture->clear();
}

bool UnitGrid::addUnitCell(const core::SelectedUnit& unit, int index) {
    const int emptied = emptied_;
    QCoreApplication::processEvents();
    if (emptied != emptied_ || index < 0 || index > cellCount()) return false;
    if (index == cellCount()) cells_.push_back(makeCell(index));
    UnitCell& cell = cells_[static_cast<std::size_t>(index)];

    using namespace ProgramSettings;
    const int weightMax = getInt(kUnitMaxSection, kWeightKey, kDefaultWeightMax);
    const int limitMax = getInt(kUnitMaxSection, kLimitKey, kDefaultLimitMax);
    cell.weightSlider->setRange(0, std::max(0, weightMax) * 10);
    cell.limitSlider->setRange(0, std::max(0, limitMax));

    if (!unit.title.empty()) cell.frame->setTitle(toQt(unit.title));
    cell.frame->show();
    cell.weightSlider->show();

    cell.picture->clear();
    const QPixmap picture = pictures_->load(unit.picturePath);
    if (!picture.isNull()) cell.picture->setPixmap(picture);

    const bool enabled = !picture.isNull();
    for (QWidget* widget : {static_cast<QWidget*>(cell.picture), static_cast<QWidget*>(cell.limitSlider),
                            static_cast<QWidget*>(cell.includeButton), static_cast<QWidget*>(cell.infoLabel)}) {
        widget->show();
    }
    for (QWidget* widget : {static_cast<QWidget*>(cell.picture), static_cast<QWidget*>(cell.infoLabel),
                            static_cast<QWidget*>(cell.limitSlider), static_cast<QWidget*>(cell.weightSlider),
                            static_cast<QWidget*>(cell.includeButton)}) {
        widget->setEnabled(enabled);
    }

    // The profile step: the store's values, 0 written first for any that is missing. The
    // controls are set without running their write-through: it would store the same values.
    const profile::ProfileStep step = profile::profileStep(appFolder_, unit);
    cell.description = step.description;
    cell.frame->setToolTip(toQt(step.description));
    cell.unitKey = step.unitKey;
    if (step.writeError) reportStoreError(*step.writeError);
    {
        fillingCell_ = true;
        const QSignalBlocker weightBlock(cell.weightSlider);
        const QSignalBlocker limitBlock(cell.limitSlider);
        if (step.weight) cell.weightSlider->setValue(*step.weight);
        if (step.limit) cell.limitSlider->setValue(*step.limit);
        if (step.buildMe && (*step.buildMe == 0 || *step.buildMe == 1)) cell.includeButton->setChecked(*step.buildMe == 1);
        fillingCell_ = false;
    }
    updateInfoText(index);
    return true;
}

void UnitGrid::removeCells() {
    ++emptied_;
    while (cells_.size() > 1) {
        UnitCell& cell = cells_.back();
        cell.picture->clear();
        // Deleted once control is back in the event loop: the frame may be the very widget
        // whose event started this. Its sliders, picture, text and box go with it.
        cell.frame->hide();
        cell.frame->deleteLater();
        cells_.pop_back();
    }
    cells_[0].frame->hide();
}

void UnitGrid::updateInfoText(int index) {
    if (index < 0 || index >= cellCount()) return;
    UnitCell& cell = cells_[static_cast<std::size_t>(index)];
    cell.infoLabel->setText(displayText(profile::formatInfoText(
        cell.weightSlider->value(), cell.limitSlider->value(), cell.unitKey, localeDecimalSeparator())));
}

int UnitGrid::visibleCellCount() const {
    int visible = 0;
    for (const UnitCell& cell : cells_) visible += cell.frame->isVisibleTo(cellArea) ? 1 : 0;
    return visible;
}

bool UnitGrid::cellEnabled(int index) const {
    return index >= 0 && index < cellCount() && cells_[static_cast<std::size_t>(index)].picture->isEnabled();
}

void UnitGrid::layOutCells() {
    QCoreApplication::processEvents();
    viewport->setGeometry(0, 0, width(), height());
    scrollBar->setGeometry(viewport->width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    const GridLayout layout = computeGridLayout(viewport->width(), viewport->height(), cellCount());
    for (std::size_t i = 0; i < layout.positions.size() && i < cells_.size(); ++i) {
        cells_[i].frame->move(layout.positions[i].left, layout.positions[i].top);
    }
    cellArea->resize(layout.slideWidth, layout.slideHeight);
    scrollBar->setValue(0);
    cellArea->move(cellArea->x(), 0);
    scrollBar->setMaximum(layout.scrollMaximum);
    scrollBar->setEnabled(layout.scrollEnabled);
    if (layout.scrollEnabled) {
        scrollBar->setSingleStep(layout.smallStep);
        scrollBar->setPageStep(layout.pageStep);
    }
}

void UnitGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutCells();
}

void UnitGrid::writeThrough(int index, const char* key, int value) {
    if (fillingCell_) return;
    const auto written = profile::writeThrough(appFolder_, cells_[static_cast<std::size_t>(index)].unitKey, key, value);
    if (!written) {
        reportStoreError(written.error());
    } else {
        lastStoreError_.clear();
    }
}

void UnitGrid::reportStoreError(const Error& error) {
    // One message per failure, not one per step of a dragged slider.
    const std::string text = "Your change could not be stored.\r\n" + error.describe();
    if (text == lastStoreError_) return;
    lastStoreError_ = text;
    prompts_.message(text, "Velmora");
}

void UnitGrid::onWeightChanged(int index) {
    writeThrough(index, "Weight", cells_[static_cast<std::size_t>(index)].weightSlider->value());
    updateInfoText(index);
}

void UnitGrid::onLimitChanged(int index) {
    writeThrough(index, "Limit", cells_[static_cast<std::size_t>(index)].limitSlider->value());
    updateInfoText(index);
}

void UnitGrid::onIncludeToggled(int index) {
    writeThrough(index, "BuildMe", cells_[static_cast<std::size_t>(index)].includeButton->isChecked() ? 1 : 0);
}

void UnitGrid::setBox(int index, bool pressed) {
    QPushButton* box = cells_[static_cast<std::size_t>(index)].includeButton;
    if (box->isChecked() == pressed) return;
    box->setChecked(pressed);
    onIncludeToggled(index);
}

void UnitGrid::releaseSurface() { pictures_->release(); }

bool UnitGrid::surfaceReady() const { return pictures_->initialized(); }

void UnitGrid::setHighlightColor(int stored) {
    highlightFrame->setStyleSheet(QStringLiteral("QFrame { border: 2px solid %1; }").arg(colorFromStored(stored).name()));
}

void UnitGrid::highlight(int index) {
    const UnitCell& cell = cells_[static_cast<std::size_t>(index)];
    highlightFrame->show();
    highlightFrame->lower();
    if (const auto bare = core::bareValue(cell.description)) main_.setSelectedUnitText(toQt(*bare));
    highlightFrame->move(cell.frame->x() - 4, cell.frame->y() - 4);
    using namespace ProgramSettings;
    setHighlightColor(cell.picture->isEnabled() ? getInt(kColorSection, kNormalColorKey, kDefaultNormalColor)
                                                : getInt(kColorSection, kErrorColorKey, kDefaultErrorColor));
}

bool UnitGrid::eventFilter(QObject* watched, QEvent* event) {
    const int index = indexOf(watched);
    if (index < 0) return QWidget::eventFilter(watched, event);
    const UnitCell& cell = cells_[static_cast<std::size_t>(index)];
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == cell.infoLabel) {
            cell.picture->setFocus();
        } else {
            // Run after this event: re-categorising rebuilds the grid, removing this very cell.
            const Qt::MouseButton button = mouse->button();
            QMetaObject::invokeMethod(this, [this, target = QPointer<QObject>(watched), button] {
                if (target == nullptr) return;
                if (const int i = indexOf(target); i >= 0) onCellPressed(i, button);
            }, Qt::QueuedConnection);
            return true;
        }
    } else if ((event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) && watched == cell.frame) {
        highlight(index);
    }
    return QWidget::eventFilter(watched, event);
}

void UnitGrid::onCellPressed(int index, Qt::MouseButton button) {
    if (button != Qt::RightButton) return;
    main_.recategoriseUnit(cells_[static_cast<std::size_t>(index)].unitKey);
}

}  // namespace velmora::ui
