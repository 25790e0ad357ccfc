// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ElidedLabel.h"

#include <QPainter>

namespace velmora::ui {

void ElidedLabel::setWholeText(const QString& text) {
    setText(text);
    setToolTip(text);
}

// A minimum width of zero lets layouts shrink the label below its text, so it never forces its
// window wider. QLabel's height is kept.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    // Paints the text itself, cut with "…" at the right to fit the contents width, instead of
    // using QLabel's own painting.
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.drawText(area, static_cast<int>(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

}  // namespace velmora::ui
