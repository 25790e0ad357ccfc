// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPushButton;

namespace velmora::ui {

/// The About box: icon, title, version line, a text with the copyright, the licence's terms,
/// the absence of warranty and credits; "License" (the licence's whole text) and "OK".
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);
    /// The text the box shows.
    static QString text();
    /// The whole text of the licence, GNU GPL version 3, as the program carries it.
    static QString licenceText();
    /// Shows the licence's text in a window of its own, until it is closed.
    void showLicence();

    QPushButton* licenceButton = nullptr;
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
