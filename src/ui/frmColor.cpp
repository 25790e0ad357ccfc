/*
 * Shows and edits two stored highlight colours and two unit-slider maxima, and writes each change
 * to ProgramSettings as soon as it happens. UpDown pairs two auto-repeating arrow buttons with a
 * read-only line edit and keeps a value clamped to 0..100, emitting changed only when the value
 * really changes. frmColor lays out its widgets in twips, loads the stored values, and sends
 * swatch clicks through its event filter to a colour prompt. It then redraws the swatch and, for
 * the first colour, calls the highlight callback. Its changed_ flag tells the owner whether a
 * maximum was stored while the dialog was open.
 */
#include "ui/frmColor.h"

#include "ui/ProgramSettings.h"
#include "ui/Twips.h"
#include "ui/UiPrompts.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <utility>

namespace velmora::ui {
namespace {

// Places a widget at a position and size given in twips.
template <class Widget>
Widget* place(Widget* widget, int left, int top, int width, int height) {
    widget->setGeometry(dialogRect(left, top, width, height));
    return widget;
}

}  // namespace

// The stored integer keeps red in its lowest byte, green in the next and blue in the third, and
// anything above is ignored: 0x00FF8040 gives red 64, green 128 and blue 255.
QColor colorFromStored(int stored) { return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF); }

UpDown::UpDown(QLineEdit* buddy, QWidget* parent) : QWidget(parent), buddy_(buddy) {
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAutoRepeat(true);
    down_->setAutoRepeat(true);
    connect(up_, &QToolButton::clicked, this, [this] { setValue(value_ + 1); });
    connect(down_, &QToolButton::clicked, this, [this] { setValue(value_ - 1); });
    buddy_->setText(QString::number(value_));
}

void UpDown::setValue(int value) {
    // Out-of-range values are clamped, not refused: a stored 150 shows as 100, and pressing up at
    // 100 asks for 101, which clamps back to 100 and stops at the next check.
    value = std::clamp(value, 0, 100);
    // Equal values return early, so the text is not rewritten and changed is not emitted;
    // listeners only hear of real changes.
    if (value == value_) return;
    value_ = value;
    buddy_->setText(QString::number(value_));
    emit changed(value_);
}

frmColor::frmColor(UiPrompts& prompts, std::function<void(int)> setHighlightColor, QWidget* parent)
    : QDialog(parent), prompts_(prompts), setHighlightColor_(std::move(setHighlightColor)) {
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(dialogPixels(2250), dialogPixels(3225 - 30));  // the outer size less the title bar

    auto* frame1 = place(new QGroupBox(QStringLiteral("Colors"), this), 60, 60, 2115, 1395);
    for (int i = 0; i < 2; ++i) {
        // Each preview frame is 60 twips larger than its swatch on every side, since 240 + (555 -
        // 435) / 2 = 300, so the border that showColor draws surrounds the swatch.
        shpPreview[i] = place(new QFrame(frame1), i == 0 ? 240 : 1320, 360, 555, 555);
    }
    Picture1 = place(new QFrame(frame1), 300, 420, 435, 435);
    Picture2 = place(new QFrame(frame1), 1380, 420, 435, 435);
    for (QFrame* swatch : {Picture1, Picture2}) {
        // Without auto-fill, the palette's Window colour set by showColor would not be painted.
        swatch->setAutoFillBackground(true);
        swatch->setCursor(Qt::PointingHandCursor);
        swatch->installEventFilter(this);
    }
    Picture1->setToolTip(QStringLiteral("Click to choose the highlight colour of units with a picture"));
    Picture2->setToolTip(QStringLiteral("Click to choose the highlight colour of units without a picture"));
    place(new QLabel(QStringLiteral("Normal"), frame1), 240, 960, 555, 255);
    auto* label2 = place(new QLabel(QStringLiteral("Error"), frame1), 1320, 1020, 555, 255);
    label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* frame2 = place(new QGroupBox(QStringLiteral("Unit Slider Settings"), this), 60, 1500, 2115, 1155);
    place(new QLabel(QStringLiteral("Unit Limit Max"), frame2), 60, 360, 1155, 255);
    Text2 = place(new QLineEdit(frame2), 1380, 300, 420, 315);
    UpDown2 = place(new UpDown(Text2, frame2), 1800, 300, 195, 315);
    place(new QLabel(QStringLiteral("Unit Weight Limit"), frame2), 60, 780, 1275, 255);
    Text1 = place(new QLineEdit(frame2), 1380, 720, 390, 315);
    UpDown1 = place(new UpDown(Text1, frame2), 1800, 720, 195, 315);
    for (QLineEdit* text : {Text1, Text2}) {
        text->setReadOnly(true);
        text->setAlignment(Qt::AlignRight);
    }
    for (UpDown* upDown : {UpDown1, UpDown2}) {
        // The arrows split the widget's height, and the lower one takes the odd pixel: a height of
        // 21 gives 10 above and 11 below.
        const int half = upDown->height() / 2;
        upDown->upButton()->setGeometry(0, 0, upDown->width(), half);
        upDown->downButton()->setGeometry(0, half, upDown->width(), upDown->height() - half);
    }
    // Every change of a maximum is stored at once; the flag is set even when storing failed.
    connect(UpDown1, &UpDown::changed, this, [this](int value) {
        ProgramSettings::save(ProgramSettings::kUnitMaxSection, ProgramSettings::kWeightKey, QString::number(value));
        changed_ = true;
    });
    connect(UpDown2, &UpDown::changed, this, [this](int value) {
        ProgramSettings::save(ProgramSettings::kUnitMaxSection, ProgramSettings::kLimitKey, QString::number(value));
        changed_ = true;
    });

    Command1 = place(new QPushButton(QStringLiteral("Close"), this), 60, 2760, 2115, 375);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    // Loading: colours first, then the maxima; a stored maximum that differs from the arrows'
    // starting value is stored back like a user change, then the flag starts cleared.
    using namespace ProgramSettings;
    showColor(0, getInt(kColorSection, kNormalColorKey, kDefaultNormalColor));
    showColor(1, getInt(kColorSection, kErrorColorKey, kDefaultErrorColor));
    UpDown2->setValue(getInt(kUnitMaxSection, kLimitKey, kDefaultLimitMax));
    UpDown1->setValue(getInt(kUnitMaxSection, kWeightKey, kDefaultWeightMax));
    // The loading above may have stored a value and raised the flag; clearing it here means the
    // owner sees a change only after the user presses an arrow.
    changed_ = false;
}

// which indexes shpPreview directly and picks Picture1 for 0, so only 0 and 1 are meaningful.
void frmColor::showColor(int which, int color) {
    const QColor qcolor = colorFromStored(color);
    shpPreview[which]->setStyleSheet(QStringLiteral("border: 1px solid %1;").arg(qcolor.name()));
    QFrame* swatch = which == 0 ? Picture1 : Picture2;
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, qcolor);
    swatch->setPalette(palette);
}

void frmColor::chooseSwatch(int which) {
    using namespace ProgramSettings;
    const QString& key = which == 0 ? kNormalColorKey : kErrorColorKey;
    const int fallback = which == 0 ? kDefaultNormalColor : kDefaultErrorColor;
    // The prompt opens on the currently stored colour; a return of -1 leaves the setting
    // untouched.
    const int chosen = prompts_.chooseColor(getInt(kColorSection, key, fallback));
    if (chosen != -1) save(kColorSection, key, QString::number(chosen));
    // The colour is read back rather than taken from chosen, so the swatch shows what the settings
    // hold after the save, or the old value when nothing was chosen.
    const int stored = getInt(kColorSection, key, fallback);
    showColor(which, stored);
    // Only the Normal colour recolours the highlight at once; the grid reads both at every
    // movement anyway.
    if (which == 0 && setHighlightColor_) setHighlightColor_(stored);
}

bool frmColor::eventFilter(QObject* watched, QEvent* event) {
    // Only a button release on one of the two swatches opens the chooser, and returning true
    // consumes that event; every other event goes to the base filter.
    if (event->type() == QEvent::MouseButtonRelease && (watched == Picture1 || watched == Picture2)) {
        chooseSwatch(watched == Picture1 ? 0 : 1);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmColor::keyPressEvent(QKeyEvent* event) {
    // "Close" is the only way out: Escape does not close the dialog behind the owner's back.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

}  // namespace velmora::ui
