// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UnitGrid.h"

#include "core/DeferredFlush.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "profile/UnitProfile.h"
#include "ui/GridLayout.h"
#include "ui/MainWindow.h"
#include "ui/OptionsDialog.h"
#include "ui/ProgramSettings.h"
#include "ui/Text8.h"
#include "ui/UiPrompts.h"
#include "ui/UnitListModel.h"
#include "ui/UnitPictures.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace velmora::ui {
namespace {

// Each widget of a cell carries the cell's place in the grid's list of cells.
constexpr const char* kSlotProperty = "velmoraCellSlot";
constexpr int kRowHeight = kCellHeight + 9;
constexpr int kColumnWidth = kCellWidth + 9;
// The room a cell's frame leaves for its title.
constexpr int kTitleWidth = kCellWidth - 16;

// A cell's frame: the outline and title the style gives a group box, drawn plainly. The style
// draws its outline as a picture stretched over the frame, spread over helper threads, on every
// paint: as much work again as the rest of a scroll step.
class CellFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

    // A unit whose values differ by difficulty has an orange dashed outline: neither the blue
    // tint of a marked cell nor the highlight's border around the cell.
    void setDifferingByDifficulty(bool differs) {
        if (differs == differs_) return;
        differs_ = differs;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!outline_.isValid() || measuredEmptyTitle_ != title().isEmpty()) measure();
        QPainter painter(this);
        if (differs_) {
            painter.setPen(QPen(QColor(230, 120, 0), 2, Qt::DashLine));
            painter.drawRect(outline_.adjusted(1, 1, -1, -1));
        } else {
            painter.setPen(palette().color(QPalette::Window).darker(140));
            painter.drawRect(outline_.adjusted(0, 0, -1, -1));
        }
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(label_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
    }
    void resizeEvent(QResizeEvent* event) override {
        QGroupBox::resizeEvent(event);
        outline_ = QRect();
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) outline_ = QRect();
        QGroupBox::changeEvent(event);
    }

private:
    void measure() {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        label_ = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        // Below the title, as the style puts it.
        constexpr int kMargin = 3;
        const int top = title().isEmpty() ? kMargin
                                          : std::max(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, this),
                                                     fontMetrics().height()) + kMargin;
        outline_ = rect().adjusted(0, top, 0, 0);
        label_.setRight(width() - 1);  // room for any title the cell gets later
        measuredEmptyTitle_ = title().isEmpty();
    }

    QRect outline_;
    QRect label_;
    bool measuredEmptyTitle_ = false;
    bool differs_ = false;
};

// A stored weight (tenths) or limit as the tool tip of a cell lists it per difficulty.
std::string shownStored(const std::string& stored, bool weight) {
    if (stored == profile::kGameDefault) return "game default";
    if (weight && profile::isPlainDecimal(stored)) return shownDecimal(profile::weightOfTenths(stored));
    return stored.empty() ? std::string("none") : stored;
}

// What the tool tip of a cell without a picture says the player can do.
const QString kIncludeWithoutPicture = QStringLiteral(
    "To set it all the same: right-click it and take Tune This Unit Anyway,\n"
    "Include \u2192 All Units, or mark it together with a cell that has a\n"
    "picture (Ctrl-click each) and set that cell: marked cells are set together.");

// The caption of a cell's box: what pressing it does, or that its unit is included.
QString includeCaption(bool included) {
    return included ? QStringLiteral("Included") : QStringLiteral("Include This Unit");
}

// The right-click menu of a cell without a picture.
const QString kTuneAnyway = QStringLiteral("Tune This Unit Anyway");
const QString kChangeCategory = QStringLiteral("Change Category...");

QString displayText(std::string_view text8) {
    QString text = toQt(text8);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

UnitGrid::UnitGrid(MainWindow& main, const core::AppFolder& appFolder, UiPrompts& prompts, QWidget* parent)
    : QWidget(parent), main_(main), appFolder_(appFolder), prompts_(prompts),
      pictures_(std::make_unique<UnitPictures>(appFolder)), model_(new UnitListModel(appFolder, this)) {
    setWindowTitle(QStringLiteral(" Units"));
    resize(237, 253);
    viewport = new QFrame(this);
    // It takes the focus after a scroll and on a click, never by Tab: it shows no focus.
    viewport->setFocusPolicy(Qt::ClickFocus);
    cellArea = new QWidget(viewport);
    cellArea->move(4, 0);
    scrollBar = new QScrollBar(Qt::Vertical, viewport);
    scrollBar->setFixedWidth(kScrollBarWidth);
    sideBar = new QScrollBar(Qt::Horizontal, viewport);
    sideBar->setFixedHeight(kScrollBarWidth);
    sideBar->hide();
    // The cells follow the thumb while it is dragged, not only when it is let go.
    connect(scrollBar, &QScrollBar::valueChanged, this, [this] {
        bindCellsInView();
        viewport->setFocus();
        // The cells moved under the pointer: the highlight goes with the pointer, not the unit.
        if (highlighted_ >= 0) followPointer();
    });
    connect(sideBar, &QScrollBar::valueChanged, this, [this](int position) { cellArea->move(4 - position, 0); });
    connect(model_, &UnitListModel::storeFailed, this, [this](const Error& error) { reportStoreError(error); });

    hint = new QLabel(viewport);
    hint->setWordWrap(true);
    hint->setMargin(12);
    hint->hide();

    highlightFrame = new QFrame(cellArea);
    highlightFrame->setGeometry(8, 4, 189, 229);
    setHighlightColor(128 * 65536 + 255 * 256 + 255);  // the colour it has until the first highlight
    highlightFrame->hide();
}

UnitGrid::~UnitGrid() = default;

UnitCell UnitGrid::makeCell(int slot) {
    UnitCell cell;
    cell.frame = new CellFrame(cellArea);
    cell.frame->setGeometry(12, 8, kCellWidth, kCellHeight);
    cell.frame->setMouseTracking(true);
    cell.weightSlider = new QSlider(Qt::Vertical, cell.frame);
    cell.weightSlider->setGeometry(4, 16, 34, 148);
    cell.weightSlider->setRange(0, 100);
    cell.weightSlider->setToolTip(QStringLiteral("Weight"));
    cell.picture = new QLabel(cell.frame);
    cell.picture->setGeometry(44, 24, 93, 97);
    cell.picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cell.picture->setWordWrap(true);  // for the words of a cell without a picture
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
    cell.includeButton = new QPushButton(includeCaption(false), cell.frame);
    cell.includeButton->setGeometry(24, 180, 133, 25);
    cell.includeButton->setCheckable(true);
    // Pressed must be plain to see across a grid of cells: an included unit's box turns green.
    cell.includeButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: 1px solid #8a8a8a; border-radius: 3px; background: #f6f6f6; }"
        "QPushButton:checked { background: #2e8b3e; color: white; font-weight: bold; border-color: #1f6b2c; }"
        "QPushButton:disabled { color: #a0a0a0; background: #ececec; }"));

    for (QWidget* widget : {static_cast<QWidget*>(cell.frame), static_cast<QWidget*>(cell.weightSlider),
                            static_cast<QWidget*>(cell.picture), static_cast<QWidget*>(cell.infoLabel),
                            static_cast<QWidget*>(cell.limitSlider), static_cast<QWidget*>(cell.includeButton)}) {
        widget->setProperty(kSlotProperty, slot);
        widget->installEventFilter(this);
    }
    connect(cell.weightSlider, &QSlider::valueChanged, this, [this, control = cell.weightSlider](int value) {
        onControlChanged(control, UnitListModel::WeightRole, value);
    });
    connect(cell.limitSlider, &QSlider::valueChanged, this, [this, control = cell.limitSlider](int value) {
        onControlChanged(control, UnitListModel::LimitRole, value);
    });
    // A slider let go ends its step: the next move is one undo step of its own. While it is
    // dragged, each step replaces the store at once, but the flushes to disk wait until it is let
    // go (one flush of the store instead of one per step).
    for (QSlider* slider : {cell.weightSlider, cell.limitSlider}) {
        connect(slider, &QSlider::sliderPressed, this, [] { core::deferFlushes(); });
        connect(slider, &QSlider::sliderReleased, this, [this] {
            core::flushDeferred();
            main_.endMerging();
        });
    }
    // A pressed box says that its unit is included.
    connect(cell.includeButton, &QPushButton::toggled, cell.includeButton,
            [button = cell.includeButton](bool pressed) { button->setText(includeCaption(pressed)); });
    connect(cell.includeButton, &QPushButton::clicked, this, [this, control = cell.includeButton](bool pressed) {
        onControlChanged(control, UnitListModel::IncludedRole, pressed ? 1 : 0);
    });
    return cell;
}

int UnitGrid::slotOf(QObject* widget) const {
    bool ok = false;
    const int slot = widget->property(kSlotProperty).toInt(&ok);
    if (!ok || slot < 0 || slot >= cellWidgetCount()) return -1;
    // A cell let go when the grid got smaller keeps its place number until it is deleted.
    const UnitCell& c = cells_[static_cast<std::size_t>(slot)];
    const bool ours = widget == c.frame || widget == c.weightSlider || widget == c.picture ||
                      widget == c.infoLabel || widget == c.limitSlider || widget == c.includeButton;
    return ours ? slot : -1;
}

int UnitGrid::unitCount() const { return model_->rowCount(); }

void UnitGrid::clear() {
    ++generation_;
    model_->reset({});
    pictureUsable_.clear();
    tuned_.clear();
    pictures_->forgetCached();
    highlighted_ = -1;
    highlightFrame->hide();
    marked_.clear();
    markedCount_ = 0;
    markAnchor_ = -1;
    // Laid out afresh, so an empty grid keeps no scroll range from the units it showed.
    arrangeCells();
}

void UnitGrid::setUnits(profile::ShownUnits units, bool withSides) {
    withSides_ = withSides;
    // The sliders' ranges as the options set them, read once per selection.
    using namespace ProgramSettings;
    weightMaximum_ = std::max(0, getInt(kUnitMaxSection, kWeightKey, kDefaultWeightMax)) * 10;
    limitMaximum_ = std::max(0, getInt(kUnitMaxSection, kLimitKey, kDefaultLimitMax));
    model_->reset(std::move(units));
    pictureUsable_.assign(static_cast<std::size_t>(unitCount()), std::nullopt);
    tuned_.assign(static_cast<std::size_t>(unitCount()), false);
    marked_.assign(static_cast<std::size_t>(unitCount()), false);
    markedCount_ = 0;
    markAnchor_ = -1;
    for (UnitCell& cell : cells_) cell.unit = -1;  // every cell is bound afresh
    layOutCells();
}

UnitGrid::NoPicture UnitGrid::noPicture(int unit) const {
    const std::filesystem::path picture =
        core::picturePath(appFolder_, model_->units()[static_cast<std::size_t>(unit)].unit);
    std::error_code ec;
    const bool there = std::filesystem::exists(picture, ec);
    // The folder as spelled on disk, when it is there.
    const QString file =
        pathToQt(picture.parent_path().filename()) + QLatin1Char('/') + pathToQt(picture.filename());
    return {QDir::toNativeSeparators(file),
            there ? QStringLiteral("cannot be read") : QStringLiteral("is missing")};
}

QPixmap UnitGrid::pictureOf(int unit) {
    QPixmap picture = pictures_->cached(
        core::picturePath(appFolder_, model_->units()[static_cast<std::size_t>(unit)].unit));
    pictureUsable_[static_cast<std::size_t>(unit)] = !picture.isNull();
    return picture;
}

bool UnitGrid::cellEnabled(int unit) {
    if (unit < 0 || unit >= unitCount()) return false;
    if (tunedAnyway(unit)) return true;
    const auto& known = pictureUsable_[static_cast<std::size_t>(unit)];
    if (known) return *known;
    return !pictureOf(unit).isNull();
}

bool UnitGrid::tunedAnyway(int unit) const {
    return unit >= 0 && static_cast<std::size_t>(unit) < tuned_.size() && tuned_[static_cast<std::size_t>(unit)];
}

void UnitGrid::tuneAnyway(int unit) {
    if (unit < 0 || unit >= unitCount() || tunedAnyway(unit)) return;
    tuned_[static_cast<std::size_t>(unit)] = true;
    for (UnitCell& cell : cells_) {
        if (cell.unit == unit) bind(cell, unit);
    }
}

bool UnitGrid::isIncluded(int unit) const {
    if (unit < 0 || unit >= unitCount()) return false;
    if (const UnitCell* cell = cellOf(unit)) return cell->includeButton->isChecked();
    return model_->units()[static_cast<std::size_t>(unit)].buildMe == 1;
}

void UnitGrid::setIncluded(int unit, bool pressed) {
    if (unit < 0 || unit >= unitCount() || isIncluded(unit) == pressed) return;
    if (const UnitCell* cell = cellOf(unit)) {
        const QSignalBlocker block(cell->includeButton);
        cell->includeButton->setChecked(pressed);
        cell->includeButton->setText(includeCaption(pressed));
    }
    model_->setData(model_->index(unit), pressed ? 1 : 0, UnitListModel::IncludedRole);
}

const UnitCell* UnitGrid::cellOf(int unit) const {
    for (const UnitCell& cell : cells_) {
        if (cell.unit == unit && unit >= 0) return &cell;
    }
    return nullptr;
}

QString UnitGrid::withSides(int unit, const QString& text) const {
    const std::string& side = model_->units()[static_cast<std::size_t>(unit)].unit.side;
    return withSides_ && !side.empty() ? toQt(side) + QStringLiteral(": ") + text : text;
}

void UnitGrid::bind(UnitCell& cell, int unit) {
    cell.unit = unit;
    if (unit < 0) {
        cell.frame->hide();
        return;
    }
    const QModelIndex index = model_->index(unit);
    const QString title = withSides(unit, model_->data(index, UnitListModel::TitleRole).toString());
    // The description as the game shows it, without the ";" that ends it in the file.
    std::string_view described = model_->units()[static_cast<std::size_t>(unit)].unit.description;
    if (described.ends_with(';')) described.remove_suffix(1);
    const QString description = toQt(described);
    // A title too long for the frame ends in "…"; the whole title shows in the tool tip.
    const QString shownTitle = cell.frame->fontMetrics().elidedText(title, Qt::ElideRight, kTitleWidth);
    cell.frame->setTitle(shownTitle);
    QString toolTip = shownTitle == title ? description : title + QLatin1Char('\n') + description;
    const std::string& fileName = model_->units()[static_cast<std::size_t>(unit)].unit.fileName;
    if (const std::string origin = extract::unitFileSourceText(sources_, appFolder_, fileName);
        !origin.empty()) {
        toolTip += QLatin1Char('\n') + toQt(origin);
    }
    cell.frame->setToolTip(toolTip);

    const QPixmap picture = pictureOf(unit);
    // A unit the player tunes anyway has its controls on, its picture still missing.
    const bool enabled = !picture.isNull() || tunedAnyway(unit);
    if (!picture.isNull()) {
        cell.picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        cell.picture->setPixmap(picture);
    } else {
        // A cell without a picture says why, and its tool tip how to include the unit all the same.
        const NoPicture why = noPicture(unit);
        cell.picture->setAlignment(Qt::AlignCenter);
        // The cell has room for the file's name; the tool tip names its folder too.
        const QString name = why.file.mid(why.file.lastIndexOf(QDir::separator()) + 1);
        cell.picture->setText(
            QStringLiteral("No picture:\n%1\n%2")
                .arg(cell.picture->fontMetrics().elidedText(name, Qt::ElideMiddle, cell.picture->width() - 4),
                     why.reason));
        cell.frame->setToolTip(toolTip + QStringLiteral("\nNo picture: %1 %2.\n").arg(why.file, why.reason) +
                               kIncludeWithoutPicture);
    }
    for (QWidget* widget : {static_cast<QWidget*>(cell.picture), static_cast<QWidget*>(cell.infoLabel),
                            static_cast<QWidget*>(cell.limitSlider), static_cast<QWidget*>(cell.weightSlider),
                            static_cast<QWidget*>(cell.includeButton)}) {
        widget->setEnabled(enabled);
    }

    // The controls show the stored values without storing them again.
    binding_ = true;
    cell.weightSlider->setRange(0, weightMaximum_);
    cell.limitSlider->setRange(0, limitMaximum_);
    const profile::ShownUnit& shown = model_->units()[static_cast<std::size_t>(unit)];
    const auto difficulty = model_->difficulty();
    cell.weightSlider->setValue(shown.sliderAt(profile::kWeightKey, difficulty).value_or(0));
    cell.limitSlider->setValue(shown.sliderAt(profile::kLimitKey, difficulty).value_or(0));
    cell.includeButton->setChecked(shown.buildMe == 1);
    binding_ = false;
    updateInfoText(cell);
    showMark(cell);
    cell.frame->show();
}

void UnitGrid::bindCellsInView() {
    const int units = unitCount();
    const int viewHeight = viewport->height() - (sideBar->isVisible() ? kScrollBarWidth : 0);
    const int top = scrollBar->value();
    const int firstRow = top / kRowHeight;
    // The rows in view and one more, so a step of the scroll bar finds its cells ready.
    const int rows = viewHeight / kRowHeight + 2;
    const int needed = std::min(units, rows * columns_);
    while (cellWidgetCount() < needed) cells_.push_back(makeCell(cellWidgetCount()));
    // Cells no longer needed (the grid got smaller) go once control is back in the event loop:
    // one of their widgets may be the very one whose event led here.
    while (cellWidgetCount() > needed) {
        cells_.back().frame->hide();
        cells_.back().frame->deleteLater();
        cells_.pop_back();
    }

    const int first = std::min(units, firstRow * columns_);
    const int end = std::min(units, first + needed);
    // Unit u keeps cell u modulo the number of cells: a step of one row binds one row of cells.
    const int count = cellWidgetCount();
    for (int slot = 0; slot < count; ++slot) {
        UnitCell& cell = cells_[static_cast<std::size_t>(slot)];
        int unit = -1;
        if (count > 0) {
            const int candidate = first + ((slot - first % count) + count) % count;
            if (candidate < end) unit = candidate;
        }
        if (cell.unit != unit || (unit >= 0 && cell.frame->isHidden())) bind(cell, unit);
        if (unit >= 0) {
            const GridLayout::Position at = cellPosition(unit, columns_);
            cell.frame->move(at.left, at.top - top);
        }
    }
    if (const UnitCell* cell = cellOf(highlighted_)) {
        highlightFrame->move(cell->frame->x() - 4, cell->frame->y() - 4);
    } else {
        highlightFrame->hide();
    }
}

void UnitGrid::updateInfoText(const UnitCell& cell) {
    const profile::ShownUnit& shown = model_->units()[static_cast<std::size_t>(cell.unit)];
    const std::string& unitKey = shown.unit.unitKey;
    const auto difficulty = model_->difficulty();
    // What the game takes from the text Save AI writes, and from where.
    const profile::AiUnitDecisions* taken = main_.taken(unitKey);
    const std::string_view storedWeight = shown.storedAt(profile::kWeightKey, difficulty);
    const std::string_view storedLimit = shown.storedAt(profile::kLimitKey, difficulty);
    QStringList lines =
        displayText(taken != nullptr ? profile::formatTakenInfoText(*taken, difficulty, unitKey)
                                     : profile::formatInfoText(storedWeight, cell.weightSlider->value(), storedLimit,
                                                               cell.limitSlider->value(), unitKey,
                                                               localeDecimalSeparator()))
            .split(QLatin1Char('\n'));
    // The values as the user writes numbers (the text itself always has a point).
    for (int line = 1; line <= 2 && line < lines.size(); ++line)
        lines[line].replace(QLatin1Char('.'), QLatin1Char(localeDecimalSeparator()));
    // A unit not included has no line of its own in the text: its sliders' values wait for it.
    if (taken != nullptr && shown.buildMe != 1 && lines.front().isEmpty()) lines.front() = QStringLiteral("not included");
    // A line too long for the cell (a long unit key) ends in "…" instead of losing both ends;
    // the whole key shows in the tool tip then.
    bool cut = false;
    for (QString& line : lines) {
        const QString elided = cell.infoLabel->fontMetrics().elidedText(
            line, Qt::ElideRight, cell.infoLabel->contentsRect().width());
        cut = cut || elided != line;
        line = elided;
    }
    cell.infoLabel->setText(lines.join(QLatin1Char('\n')));
    // Values that differ by difficulty: the outline says so, the tool tip lists them. The tool tip
    // also says where each value the game takes comes from.
    const bool differs = shown.differsByDifficulty();
    static_cast<CellFrame*>(cell.frame)->setDifferingByDifficulty(differs);
    QStringList toolTip;
    if (taken != nullptr) {
        toolTip << QStringLiteral("What the game takes from the AI text Save AI writes:");
        for (const std::string& source : profile::takenSources(*taken, main_.takenLines()))
            toolTip << toQt(source);
        if (shown.buildMe != 1) {
            toolTip << QStringLiteral("Not included: the sliders keep its own values, written once it is.");
        }
    } else if (storedWeight == profile::kGameDefault || storedLimit == profile::kGameDefault) {
        toolTip << QStringLiteral("default: no line in the AI text, so the game uses its own default");
    }
    if (differs) {
        toolTip << QStringLiteral("Its own values differ by difficulty:");
        for (const profile::Difficulty d : profile::kDifficulties) {
            const std::string name(profile::difficultyName(d));
            toolTip << QStringLiteral("%1: weight %2, limit %3")
                           .arg(toQt(name), toQt(shownStored(shown.storedWeight.at(d), true)),
                                toQt(shownStored(shown.storedLimit.at(d), false)));
        }
    }
    if (cut) {
        toolTip << cell.frame->toolTip() + QStringLiteral("\nUnit key: ") +
                       toQt(core::bareValue(unitKey).value_or(unitKey));
    }
    cell.infoLabel->setToolTip(toolTip.join(QLatin1Char('\n')));
}

void UnitGrid::setDifficulty(std::optional<profile::Difficulty> difficulty) {
    model_->setDifficulty(difficulty);
    for (UnitCell& cell : cells_)
        cell.unit = -1;  // every cell shows the difficulty's values
    bindCellsInView();
}

void UnitGrid::onControlChanged(QObject* control, int role, int value) {
    const int slot = slotOf(control);
    if (binding_ || slot < 0) return;
    const UnitCell& cell = cells_[static_cast<std::size_t>(slot)];
    const int changed = cell.unit;
    if (changed < 0) return;
    // A marked cell carries every marked cell with it, those without a picture too: marking is
    // how the player sets a cell that cannot be set by itself.
    std::vector<int> units{changed};
    if (isMarked(changed) && markedCount_ > 1) {
        for (int unit = 0; unit < unitCount(); ++unit) {
            if (unit != changed && isMarked(unit)) units.push_back(unit);
        }
    }
    const bool box = role == UnitListModel::IncludedRole;
    QString name = role == UnitListModel::WeightRole ? QStringLiteral("Weight")
                   : role == UnitListModel::LimitRole ? QStringLiteral("Limit")
                   : value == 1                       ? QStringLiteral("Include This Unit")
                                                      : QStringLiteral("Exclude This Unit");
    if (units.size() > 1) name += QStringLiteral(" of %1 units").arg(units.size());
    // The steps of one dragged slider join one undo step; each press of a box is one.
    const auto difficulty = model_->difficulty();
    if (!box && !difficulty && !everyDifficultyConfirmed_) {
        if (const std::string question = everyDifficultyQuestion(units, role, value); !question.empty()) {
            // Nothing is stored until the player says yes: the slider goes back to where it stood.
            const profile::ShownUnit& shown = model_->units()[static_cast<std::size_t>(changed)];
            showValue(
                changed, role,
                shown
                    .sliderAt(role == UnitListModel::WeightRole ? profile::kWeightKey : profile::kLimitKey,
                              std::nullopt)
                    .value_or(0));
            if (!askingEveryDifficulty_)
                askEveryDifficulty(qobject_cast<QSlider*>(control), changed, question, value);
            return;
        }
    }
    const std::string mergeKey =
        box ? std::string()
            : model_->units()[static_cast<std::size_t>(changed)].unit.unitKey + "/" + std::to_string(role) +
                  (difficulty ? "/" + std::string(profile::difficultyName(*difficulty)) : std::string()) +
                  (units.size() > 1 ? "/marked" : "");
    main_.recordStep(name, [&] {
        core::ProfileBatch batch;
        bool stored = true;
        for (const int unit : units) {
            stored = model_->setData(model_->index(unit), value, role) && stored;
            if (unit != changed) showValue(unit, role, value);
        }
        if (auto written = batch.commit(); !written) {
            reportStoreError(written.error());
        } else if (stored) {
            lastStoreError_.clear();
        }
    }, mergeKey);
    if (!box) updateInfoText(cell);
}

std::string UnitGrid::everyDifficultyQuestion(const std::vector<int>& units, int role, int value) const {
    const bool weight = role == UnitListModel::WeightRole;
    std::vector<const profile::ShownUnit*> differing;
    for (const int unit : units) {
        const profile::ShownUnit& shown = model_->units()[static_cast<std::size_t>(unit)];
        if ((weight ? shown.storedWeight : shown.storedLimit).differs()) differing.push_back(&shown);
    }
    if (differing.empty()) return {};
    const std::string keyword = weight ? "weight" : "limit";
    const std::string newValue = weight ? core::formatGeneral(value * 0.1) : std::to_string(value);
    std::string question;
    if (differing.size() == 1) {
        const profile::ShownUnit& shown = *differing.front();
        const std::string name = shown.unit.title.empty() ? shown.unit.unitKey : shown.unit.title;
        question = name + "'s " + keyword + " differs by difficulty (";
        for (const profile::Difficulty d : profile::kDifficulties) {
            question += std::string(d == profile::Difficulty::Easy ? "" : ", ") +
                        std::string(profile::difficultyName(d)) + ' ' +
                        shownStored((weight ? shown.storedWeight : shown.storedLimit).at(d), weight);
        }
        question += ").\r\nSet it to " + newValue + " in every difficulty?";
    } else {
        question = "The " + keyword + "s of " + std::to_string(differing.size()) +
                   " of these units differ by difficulty.\r\nSet each to " + newValue +
                   " in every difficulty?";
    }
    return question + "\r\n(To change one difficulty alone, choose it under Difficulty first.)";
}

void UnitGrid::askEveryDifficulty(QSlider* slider, int unit, const std::string& question, int value) {
    // Asked once the slider's own handling of the press is over: a slider held down on its track
    // steps on by itself, and is let go first, as the question's window takes the mouse's release.
    askingEveryDifficulty_ = true;
    QTimer::singleShot(0, this, [this, slider = QPointer<QSlider>(slider), unit, question, value] {
        if (slider) {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), slider->mapToGlobal(QPointF()),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(slider, &release);
        }
        const bool yes = prompts_.question(question, "All Difficulties") == core::Prompts::Answer::Yes;
        askingEveryDifficulty_ = false;
        // The slider must still show the unit it showed when it was moved.
        const int slot = slider ? slotOf(slider) : -1;
        if (!yes || slot < 0 || cells_[static_cast<std::size_t>(slot)].unit != unit) return;
        everyDifficultyConfirmed_ = true;
        slider->setValue(value);
        everyDifficultyConfirmed_ = false;
        main_.endMerging();
    });
}

void UnitGrid::refreshTaken() {
    for (const UnitCell& cell : cells_) {
        if (cell.unit >= 0 && !cell.frame->isHidden()) updateInfoText(cell);
    }
}

void UnitGrid::showValue(int unit, int role, int value) {
    const UnitCell* cell = cellOf(unit);
    if (cell == nullptr) return;
    binding_ = true;
    if (role == UnitListModel::WeightRole) cell->weightSlider->setValue(value);
    if (role == UnitListModel::LimitRole) cell->limitSlider->setValue(value);
    if (role == UnitListModel::IncludedRole) cell->includeButton->setChecked(value == 1);
    binding_ = false;
    updateInfoText(*cell);
}

void UnitGrid::rereadStored() {
    model_->rereadStored();
    for (UnitCell& cell : cells_) cell.unit = -1;  // every cell is bound afresh
    bindCellsInView();
    // After a dialog (an import, an opened AI text) the pointer is rarely where it was.
    if (highlighted_ >= 0) followPointer();
}

bool UnitGrid::isMarked(int unit) const {
    return unit >= 0 && static_cast<std::size_t>(unit) < marked_.size() && marked_[static_cast<std::size_t>(unit)];
}

void UnitGrid::setMarked(int unit, bool marked) {
    if (isMarked(unit) == marked) return;
    marked_[static_cast<std::size_t>(unit)] = marked;
    markedCount_ += marked ? 1 : -1;
    if (const UnitCell* cell = cellOf(unit)) showMark(*cell);
}

void UnitGrid::showMark(const UnitCell& cell) {
    // A marked cell is tinted blue all over; the pointer's highlight is a border around a cell.
    const bool marked = isMarked(cell.unit);
    if (cell.frame->autoFillBackground() == marked) return;
    QPalette palette = cell.frame->palette();
    palette.setColor(QPalette::Window, marked ? QColor(196, 218, 250) : QApplication::palette().color(QPalette::Window));
    cell.frame->setPalette(palette);
    cell.frame->setAutoFillBackground(marked);
}

void UnitGrid::layOutCells() {
    QCoreApplication::processEvents();
    arrangeCells();
}

void UnitGrid::arrangeCells() {
    viewport->setGeometry(0, 0, width(), height());
    // Not even one column fits: one column shows all the same, and the grid scrolls sideways.
    const int room = viewport->width() - kScrollBarWidth;
    const bool sideways = unitCount() > 0 && room < kColumnWidth;
    const int viewHeight = viewport->height() - (sideways ? kScrollBarWidth : 0);
    const GridLayout layout =
        computeGridLayout(std::max(viewport->width(), kColumnWidth + kScrollBarWidth), viewHeight, unitCount());
    columns_ = layout.columns;
    sideBar->setVisible(sideways);
    scrollBar->setGeometry(viewport->width() - kScrollBarWidth, 0, kScrollBarWidth, viewHeight);
    sideBar->setGeometry(0, viewHeight, std::max(room, 0), kScrollBarWidth);
    const int cellsWidth = 9 + kColumnWidth;  // one column and the margins around it
    sideBar->setRange(0, sideways ? 4 + cellsWidth - room : 0);
    sideBar->setPageStep(std::max(room, 1));
    sideBar->setValue(0);
    cellArea->setGeometry(4, 0, std::max(room - 4, cellsWidth), viewHeight);
    placeHint();
    highlightFrame->lower();

    {
        const QSignalBlocker block(scrollBar);
        scrollBar->setValue(0);
        scrollBar->setMaximum(layout.scrollMaximum);
    }
    scrollBar->setEnabled(layout.scrollEnabled && unitCount() > 0);
    if (layout.scrollEnabled) {
        scrollBar->setSingleStep(layout.smallStep);
        scrollBar->setPageStep(layout.pageStep);
    }
    bindCellsInView();
}

void UnitGrid::setHint(const QString& text) {
    if (hint->text() == text && hint->isVisibleTo(this) == !text.isEmpty()) return;
    hint->setText(text);
    hint->setVisible(!text.isEmpty());
    hint->raise();
    placeHint();
}

void UnitGrid::placeHint() {
    const int sideways = sideBar->isVisibleTo(this) ? kScrollBarWidth : 0;
    hint->setGeometry(0, 0, std::max(viewport->width() - kScrollBarWidth, 0),
                      std::min(viewport->height() - sideways, 80));
}

void UnitGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No pending events run from here: a resize arrives while Qt itself walks the widgets (when
    // the window is first shown), and an object deleted meanwhile would be walked after its end.
    arrangeCells();
}

void UnitGrid::wheelEvent(QWheelEvent* event) {
    // The wheel anywhere over the grid scrolls it.
    QCoreApplication::sendEvent(scrollBar, event);
}

void UnitGrid::reportStoreError(const Error& error) {
    const std::string text = "Your change could not be stored.\r\n" + error.describe();
    if (text == lastStoreError_) return;
    lastStoreError_ = text;
    prompts_.message(text, "Unit Profile Not Stored");
}

void UnitGrid::releaseSurface() { pictures_->release(); }

bool UnitGrid::surfaceReady() const { return pictures_->initialized(); }

bool UnitGrid::hasGamePalette() const { return pictures_->hasGamePalette(); }

void UnitGrid::setHighlightColor(int stored) {
    highlightFrame->setStyleSheet(QStringLiteral("QFrame { border: 2px solid %1; }").arg(colorFromStored(stored).name()));
}

void UnitGrid::hideHighlight() {
    if (highlighted_ < 0 && highlightFrame->isHidden()) return;
    highlighted_ = -1;
    highlightFrame->hide();
    main_.setSelectedUnitText({});
}

void UnitGrid::checkHighlight() {
    if (highlighted_ >= 0 || !highlightFrame->isHidden()) followPointer();
}

void UnitGrid::leaveEvent(QEvent* event) {
    // Out of the grid the pointer is over no cell, whichever way it went.
    hideHighlight();
    QWidget::leaveEvent(event);
}

void UnitGrid::followPointer() {
    const QPoint pointer = QCursor::pos();
    if (isVisible() && viewport->rect().contains(viewport->mapFromGlobal(pointer))) {
        const QPoint at = cellArea->mapFromGlobal(pointer);
        for (const UnitCell& cell : cells_) {
            if (cell.unit >= 0 && cell.frame->isVisibleTo(cellArea) && cell.frame->geometry().contains(at)) {
                highlight(cell);
                return;
            }
        }
    }
    hideHighlight();
}

void UnitGrid::highlight(const UnitCell& cell) {
    highlighted_ = cell.unit;
    highlightFrame->show();
    highlightFrame->lower();
    const std::string& description = model_->units()[static_cast<std::size_t>(cell.unit)].unit.description;
    if (const auto bare = core::bareValue(description))
        main_.setSelectedUnitText(withSides(cell.unit, toQt(*bare)));
    highlightFrame->move(cell.frame->x() - 4, cell.frame->y() - 4);
    using namespace ProgramSettings;
    setHighlightColor(cell.picture->isEnabled() ? getInt(kColorSection, kNormalColorKey, kDefaultNormalColor)
                                                : getInt(kColorSection, kErrorColorKey, kDefaultErrorColor));
}

bool UnitGrid::startsGesture(const QEvent& event) {
    // The steps of one gesture on a slider join one undo step: a drag (or the pointer held on
    // the track) from press to release, a key from its press through its repeats, a wheel turned
    // in one scroll. Each new press, key or turn starts a step of its own, however soon it
    // comes.
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            return true;
        case QEvent::KeyPress:
            return !static_cast<const QKeyEvent&>(event).isAutoRepeat();
        case QEvent::Wheel: {
            const Qt::ScrollPhase phase = static_cast<const QWheelEvent&>(event).phase();
            return phase == Qt::NoScrollPhase || phase == Qt::ScrollBegin;
        }
        default:
            return false;
    }
}

bool UnitGrid::eventFilter(QObject* watched, QEvent* event) {
    const int slot = slotOf(watched);
    if (slot < 0) return QWidget::eventFilter(watched, event);
    const UnitCell& cell = cells_[static_cast<std::size_t>(slot)];
    if (cell.unit < 0) return QWidget::eventFilter(watched, event);
    const bool slider = watched == cell.weightSlider || watched == cell.limitSlider;
    if (slider && startsGesture(*event)) main_.endMerging();
    switch (event->type()) {
        case QEvent::Wheel:
            // A slider takes the wheel only when it has the focus; elsewhere the wheel scrolls.
            if (slider) {
                if (static_cast<QWidget*>(watched)->hasFocus()) break;
                QCoreApplication::sendEvent(scrollBar, event);
                return true;
            }
            break;
        case QEvent::MouseButtonPress: {
            if (watched == cell.infoLabel) {
                cell.picture->setFocus();
                break;
            }
            if (watched != cell.frame && watched != cell.picture) break;
            // Run after this event: re-categorising rebuilds the grid, rebinding this very cell.
            const auto* press = static_cast<QMouseEvent*>(event);
            QMetaObject::invokeMethod(
                this, [this, unit = cell.unit, button = press->button(), modifiers = press->modifiers(),
                       generation = generation_] {
                    if (generation == generation_) onCellPressed(unit, button, modifiers);
                },
                Qt::QueuedConnection);
            return true;
        }
        case QEvent::MouseMove:
        case QEvent::Enter:
            if (watched == cell.frame) highlight(cell);
            break;
        case QEvent::Leave:
            // The pointer left the cell (into a child of it, the frame hears nothing).
            if (watched == cell.frame && highlighted_ == cell.unit) hideHighlight();
            break;
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void UnitGrid::onCellPressed(int unit, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (unit < 0 || unit >= unitCount()) return;
    if (button == Qt::RightButton) {
        const std::string unitKey = model_->units()[static_cast<std::size_t>(unit)].unit.unitKey;
        // A cell without a picture offers its controls as well.
        if (!cellEnabled(unit)) {
            const int generation = generation_;
            const int chosen = prompts_.chooseFromMenu({kTuneAnyway, kChangeCategory});
            if (generation != generation_) return;  // the grid changed while the menu was open
            if (chosen == 0) tuneAnyway(unit);
            if (chosen != 1) return;
        }
        main_.recategoriseUnit(unitKey);
        return;
    }
    if (button != Qt::LeftButton) return;
    if (modifiers & Qt::ShiftModifier) {
        const int from = markAnchor_ >= 0 ? markAnchor_ : unit;
        for (int u = std::min(from, unit); u <= std::max(from, unit); ++u) setMarked(u, true);
    } else if (modifiers & Qt::ControlModifier) {
        setMarked(unit, !isMarked(unit));
        markAnchor_ = unit;
    } else {
        for (int u = 0; u < unitCount() && markedCount_ > 0; ++u) setMarked(u, false);
        markAnchor_ = unit;
    }
}

}  // namespace velmora::ui
