// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPushButton;

namespace velmora::ui {

/// The About box: icon, title, version line, a text with credits, and "OK".
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    QPushButton* okButton = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// The program's help, our own text in a window of the program.
class HelpWindow : public QDialog {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);
    /// The help text (HTML) the window shows.
    static QString text();
};

}  // namespace velmora::ui
