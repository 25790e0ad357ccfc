// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora::ui {

class UiPrompts;

/// Up and down arrows counting from 0 to 100, showing their value in a companion box where a
/// number from 0 to 100 can be typed as well (it counts as soon as it is typed).
class CounterArrows : public QWidget {
    Q_OBJECT

public:
    CounterArrows(QLineEdit* buddy, QWidget* parent);
    [[nodiscard]] int value() const { return value_; }
    /// Sets the value (clamped to 0..100) and shows it in the box; emits changed() when it
    /// differs.
    void setValue(int value);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void changed(int value);

protected:
    /// The box shows the value again when it loses the focus with no number in it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Takes `value`; the box is rewritten only when `show` (not while the user types in it).
    void take(int value, bool show);

    QLineEdit* buddy_;
    QToolButton* up_;
    QToolButton* down_;
    int value_ = 0;
};

/// The Options dialog: the two highlight colours and the two slider maxima. "Close" and Escape
/// close it.
class OptionsDialog : public QDialog {
    Q_OBJECT

public:
    /// `setHighlightColor` recolours the unit grid's highlight when the Normal colour changes.
    OptionsDialog(UiPrompts& prompts, std::function<void(int)> setHighlightColor, QWidget* parent = nullptr);

    /// True when a maximum changed while the dialog was open; the owner refreshes then.
    [[nodiscard]] bool changed() const { return changed_; }

    QFrame* normalSwatch = nullptr;
    QFrame* errorSwatch = nullptr;
    QFrame* colourPreviews[2] = {nullptr, nullptr};
    QLineEdit* weightMaximumText = nullptr;
    QLineEdit* limitMaximumText = nullptr;
    CounterArrows* weightMaximum = nullptr;
    CounterArrows* limitMaximum = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showColor(int which, int color);
    void chooseSwatch(int which);

    UiPrompts& prompts_;
    std::function<void(int)> setHighlightColor_;
    bool changed_ = false;
};

/// A stored colour (red + 256·green + 65536·blue) as a QColor.
QColor colorFromStored(int stored);

}  // namespace velmora::ui
