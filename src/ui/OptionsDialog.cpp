// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OptionsDialog.h"

#include "ui/ProgramSettings.h"
#include "ui/Twips.h"
#include "ui/UiPrompts.h"

#include <QEvent>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace velmora::ui {
namespace {

// Places a widget at a position and size given in twips.
template <class Widget>
Widget* place(Widget* widget, int left, int top, int width, int height) {
    // Each of the four twip values is scaled on its own by dialogPixels, so 60 twips become 5
    // pixels (60 · 4/3 / 15 = 5.33, rounded).
    widget->setGeometry(dialogRect(left, top, width, height));
    return widget;
}

}  // namespace

// Takes the low byte as red, the next as green and the third as blue, and drops any higher bits.
// For example 4227327 (255 + 256·128 + 65536·64) gives red 255, green 128, blue 64, and the Error
// default 255 gives pure red.
QColor colorFromStored(int stored) { return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF); }

CounterArrows::CounterArrows(QLineEdit* buddy, QWidget* parent) : QWidget(parent), buddy_(buddy) {
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAutoRepeat(true);
    down_->setAutoRepeat(true);
    // Steps go through setValue, so they clamp: at 100 a step up asks for 101, is clamped back to
    // 100, rewrites the box and emits nothing.
    connect(up_, &QToolButton::clicked, this, [this] { setValue(value_ + 1); });
    connect(down_, &QToolButton::clicked, this, [this] { setValue(value_ - 1); });
    buddy_->setText(QString::number(value_));
    // The box takes whole numbers from 0 to 100, and one counts as soon as it is typed.
    buddy_->setValidator(new QIntValidator(0, 100, buddy_));
    // textEdited comes only from the user, not from setText, so the value is taken without
    // rewriting what is being typed; an empty or partial entry fails toInt and leaves the value as
    // it was.
    connect(buddy_, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool number = false;
        const int typed = text.toInt(&number);
        if (number && typed >= 0 && typed <= 100) take(typed, false);
    });
    connect(buddy_, &QLineEdit::editingFinished, this, [this] { buddy_->setText(QString::number(value_)); });
    // editingFinished is not sent for text the validator finds incomplete, such as an empty box,
    // so the filter also rewrites the box when it loses the focus.
    buddy_->installEventFilter(this);
}

void CounterArrows::setValue(int value) { take(std::clamp(value, 0, 100), true); }

// The text is written before the equality check so that a call with the current value still
// restores the box, as in the clamp at 100; changed is emitted only for a new value.
void CounterArrows::take(int value, bool show) {
    if (show) buddy_->setText(QString::number(value));
    if (value == value_) return;
    value_ = value;
    emit changed(value_);
}

bool CounterArrows::eventFilter(QObject* watched, QEvent* event) {
    // Not while the box is being deleted (it loses the focus then too).
    if (watched == buddy_ && event->type() == QEvent::FocusOut &&
        qobject_cast<QLineEdit*>(watched) != nullptr) {
        buddy_->setText(QString::number(value_));
    }
    return QWidget::eventFilter(watched, event);
}

OptionsDialog::OptionsDialog(UiPrompts& prompts, std::function<void(int)> setHighlightColor, QWidget* parent)
    : QDialog(parent), prompts_(prompts), setHighlightColor_(std::move(setHighlightColor)) {
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // At the four-thirds scale 2250 twips make 200 pixels and 3195 twips make 284.
    setFixedSize(dialogPixels(2250), dialogPixels(3225 - 30));  // the outer size less the title bar

    auto* coloursBox = place(new QGroupBox(QStringLiteral("Colors"), this), 60, 60, 2115, 1395);
    for (int i = 0; i < 2; ++i) {
        // Each preview reaches 60 twips past its swatch on every side and frames it; showColor
        // gives the frame's border the swatch's colour.
        colourPreviews[i] = place(new QFrame(coloursBox), i == 0 ? 240 : 1320, 360, 555, 555);
    }
    normalSwatch = place(new QFrame(coloursBox), 300, 420, 435, 435);
    errorSwatch = place(new QFrame(coloursBox), 1380, 420, 435, 435);
    for (QFrame* swatch : {normalSwatch, errorSwatch}) {
        swatch->setAutoFillBackground(true);
        swatch->setCursor(Qt::PointingHandCursor);
        // Clicks on the swatches reach the dialog's eventFilter, which opens the colour chooser.
        swatch->installEventFilter(this);
    }
    normalSwatch->setToolTip(QStringLiteral("Click to choose the highlight colour of units with a picture"));
    errorSwatch->setToolTip(QStringLiteral("Click to choose the highlight colour of units without a picture"));
    // Each name centred under its swatch, both on one line.
    for (const auto& [name, left] :
         {std::pair{QStringLiteral("Normal"), 240}, std::pair{QStringLiteral("Error"), 1320}}) {
        place(new QLabel(name, coloursBox), left, 960, 555, 255)
            ->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }

    auto* slidersBox = place(new QGroupBox(QStringLiteral("Unit Slider Settings"), this), 60, 1500, 2115, 1155);
    place(new QLabel(QStringLiteral("Unit Limit Max"), slidersBox), 60, 360, 1155, 255);
    limitMaximumText = place(new QLineEdit(slidersBox), 1380, 300, 420, 315);
    limitMaximum = place(new CounterArrows(limitMaximumText, slidersBox), 1800, 300, 195, 315);
    place(new QLabel(QStringLiteral("Unit Weight Limit"), slidersBox), 60, 780, 1275, 255);
    weightMaximumText = place(new QLineEdit(slidersBox), 1380, 720, 390, 315);
    weightMaximum = place(new CounterArrows(weightMaximumText, slidersBox), 1800, 720, 195, 315);
    for (QLineEdit* text : {weightMaximumText, limitMaximumText})
        text->setAlignment(Qt::AlignRight);
    // The arrows widget has no layout, so its two buttons are sized here, after place has fixed
    // its height: 315 twips make 28 pixels, split 14 and 14, and with an odd height the lower
    // button takes the extra pixel.
    for (CounterArrows* upDown : {weightMaximum, limitMaximum}) {
        const int half = upDown->height() / 2;
        upDown->upButton()->setGeometry(0, 0, upDown->width(), half);
        upDown->downButton()->setGeometry(0, half, upDown->width(), upDown->height() - half);
    }
    // Every change of a maximum is stored at once; the flag is set even when storing failed.
    connect(weightMaximum, &CounterArrows::changed, this, [this](int value) {
        ProgramSettings::save(ProgramSettings::kUnitMaxSection, ProgramSettings::kWeightKey, QString::number(value));
        changed_ = true;
    });
    connect(limitMaximum, &CounterArrows::changed, this, [this](int value) {
        ProgramSettings::save(ProgramSettings::kUnitMaxSection, ProgramSettings::kLimitKey, QString::number(value));
        changed_ = true;
    });

    closeButton = place(new QPushButton(QStringLiteral("Close"), this), 60, 2760, 2115, 375);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // Loading: colours first, then the maxima; a stored maximum that differs from the arrows'
    // starting value is stored back like a user change, then the flag starts cleared.
    using namespace ProgramSettings;
    showColor(0, getInt(kColorSection, kNormalColorKey, kDefaultNormalColor));
    showColor(1, getInt(kColorSection, kErrorColorKey, kDefaultErrorColor));
    // A stored value out of range is clamped and then stored back, because it differs from 0: a
    // stored 250 leaves the box at 100 and saves "100".
    limitMaximum->setValue(getInt(kUnitMaxSection, kLimitKey, kDefaultLimitMax));
    weightMaximum->setValue(getInt(kUnitMaxSection, kWeightKey, kDefaultWeightMax));
    changed_ = false;
}

// `which` is 0 for Normal and 1 for Error. The swatch is filled through its Window palette role,
// which is drawn because autoFillBackground was set on it.
void OptionsDialog::showColor(int which, int color) {
    const QColor qcolor = colorFromStored(color);
    colourPreviews[which]->setStyleSheet(QStringLiteral("border: 1px solid %1;").arg(qcolor.name()));
    QFrame* swatch = which == 0 ? normalSwatch : errorSwatch;
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, qcolor);
    swatch->setPalette(palette);
}

void OptionsDialog::chooseSwatch(int which) {
    using namespace ProgramSettings;
    const QString& key = which == 0 ? kNormalColorKey : kErrorColorKey;
    const int fallback = which == 0 ? kDefaultNormalColor : kDefaultErrorColor;
    // The chooser starts on the stored colour; a cancel (-1) stores nothing.
    const int chosen = prompts_.chooseColor(getInt(kColorSection, key, fallback));
    if (chosen != -1) save(kColorSection, key, QString::number(chosen));
    // The colour shown is read back from the store rather than taken from the chooser, so the
    // swatch matches what the settings hold, also after a cancel.
    const int stored = getInt(kColorSection, key, fallback);
    showColor(which, stored);
    // Only the Normal colour recolours the highlight at once; the grid reads both at every
    // movement anyway.
    if (which == 0 && setHighlightColor_) setHighlightColor_(stored);
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && (watched == normalSwatch || watched == errorSwatch)) {
        chooseSwatch(watched == normalSwatch ? 0 : 1);
        // Returning true consumes the release, so it goes no further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace velmora::ui
