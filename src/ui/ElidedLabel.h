// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace velmora::ui {

/// A status bar panel for a long text: it shows as much of the text as fits, ending in "…" when
/// cut, with the whole text as its tool tip, and never makes its window wider.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    /// Sets the text and the tool tip that holds it whole.
    void setWholeText(const QString& text);

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmora::ui
