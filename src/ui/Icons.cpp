// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmora::ui {
namespace {

// Side of every tool glyph in pixels; the Redo mirror also uses it as the shift that brings the
// flipped drawing back into the 0–24 square.
constexpr int kSize = 24;

// Draws onto a painter over a kSize square. Every case starts from the 2-pixel round ink pen set
// here and chooses its own brush. Include, Exclude and the "?" of Help swap in pens of their own,
// so those marks look the same whether or not the glyph is the bright one.
void drawGlyph(QPainter& p, ToolIcon which, const QColor& ink, const QColor& accent) {
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (which) {
        case ToolIcon::LoadUnits: {  // an archive box with an arrow coming out of it
            p.setBrush(accent);
            p.drawRect(3, 11, 18, 10);
            p.drawLine(3, 15, 21, 15);
            p.drawLine(12, 2, 12, 11);
            p.drawLine(8, 6, 12, 2);
            p.drawLine(16, 6, 12, 2);
            break;
        }
        case ToolIcon::Refresh: {
            p.setBrush(Qt::NoBrush);
            // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
            // The arc therefore runs from 30° round to 310°, leaving an 80° gap on the right whose
            // upper end, near (19, 8), is where the arrowhead sits.
            p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
            p.setBrush(ink);
            QPolygonF head;
            head << QPointF(17, 2) << QPointF(21, 8) << QPointF(14, 8);
            p.drawPolygon(head);
            break;
        }
        case ToolIcon::SaveAI: {  // a floppy disk
            p.setBrush(accent);
            p.drawRoundedRect(3, 3, 18, 18, 2, 2);
            // The label and shutter stay white in both the normal and the bright picture.
            p.setBrush(Qt::white);
            p.drawRect(7, 3, 10, 6);
            p.drawRect(6, 13, 12, 8);
            break;
        }
        case ToolIcon::Help: {
            p.setBrush(accent);
            p.drawEllipse(2, 2, 20, 20);
            QFont font = p.font();
            font.setBold(true);
            font.setPixelSize(15);
            p.setFont(font);
            // White replaces the ink pen so the mark stands out on the accent-filled circle.
            p.setPen(Qt::white);
            p.drawText(QRect(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case ToolIcon::Exit:
        case ToolIcon::Close: {  // a door with an arrow leaving it
            p.setBrush(accent);
            p.drawRect(4, 3, 11, 18);
            p.drawLine(13, 12, 22, 12);
            p.drawLine(18, 8, 22, 12);
            p.drawLine(18, 16, 22, 12);
            break;
        }
        case ToolIcon::Include: {
            p.setPen(QPen(QColor(20, 140, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(4, 13, 10, 19);
            p.drawLine(10, 19, 20, 5);
            break;
        }
        case ToolIcon::Exclude: {
            p.setPen(QPen(QColor(190, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(5, 5, 19, 19);
            p.drawLine(19, 5, 5, 19);
            break;
        }
        case ToolIcon::Edit: {  // a pencil over a list
            p.drawLine(3, 6, 12, 6);
            p.drawLine(3, 11, 10, 11);
            p.drawLine(3, 16, 8, 16);
            p.setBrush(accent);
            QPolygonF pencil;
            pencil << QPointF(12, 20) << QPointF(13, 16) << QPointF(20, 9) << QPointF(23, 12)
                   << QPointF(16, 19);
            p.drawPolygon(pencil);
            break;
        }
        case ToolIcon::Undo:
        case ToolIcon::Redo: {  // an arrow bending back to the left (undo) or on to the right (redo)
            const bool back = which == ToolIcon::Undo;
            p.save();
            // The matrix maps x to kSize − x, mirroring the undo drawing about x = 12. save() and
            // restore() keep that mirror from reaching any later drawing.
            if (!back) p.setTransform(QTransform(-1, 0, 0, 1, kSize, 0));
            QPainterPath bend;
            bend.moveTo(6, 10);
            bend.lineTo(15, 10);
            bend.cubicTo(23, 10, 23, 21, 15, 21);
            bend.lineTo(10, 21);
            p.setBrush(Qt::NoBrush);
            p.drawPath(bend);
            p.setBrush(ink);
            QPolygonF head;
            // The arrowhead points left from the start of the path at (6, 10); in Redo the mirror
            // turns it to point right.
            head << QPointF(2, 10) << QPointF(8, 5) << QPointF(8, 15);
            p.drawPolygon(head);
            p.restore();
            break;
        }
    }
}

// A fresh pixmap filled with transparency for each call, so everything outside the drawn shapes
// stays see-through. `bright` only switches the ink and accent colours.
QPixmap glyph(ToolIcon which, bool bright) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor ink = bright ? QColor(20, 60, 140) : QColor(50, 50, 60);
    const QColor accent = bright ? QColor(255, 214, 90) : QColor(200, 190, 150);
    drawGlyph(painter, which, ink, accent);
    return pixmap;
}

}  // namespace

// The dull picture is the Normal mode and the bright one the Active mode, which Qt uses while the
// user is interacting with the button. Without `hover` only the Normal picture is added.
QIcon toolIcon(ToolIcon which, bool hover) {
    QIcon icon;
    icon.addPixmap(glyph(which, false), QIcon::Normal);
    if (hover) icon.addPixmap(glyph(which, true), QIcon::Active);
    return icon;
}

// QIcon::fromTheme returns the drawn icon as its fallback when the theme has no icon of that name.
QIcon programIcon() { return QIcon::fromTheme(QString::fromLatin1(kProgramIconName), drawnProgramIcon()); }

QIcon drawnProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Everything is drawn in a 64-unit space and scaled to the pixmap, for example by 0.25 for
        // the 16-pixel one.
        p.scale(size / 64.0, size / 64.0);
        QPainterPath shield;
        shield.moveTo(32, 2);
        shield.lineTo(60, 12);
        shield.cubicTo(60, 40, 46, 54, 32, 62);
        shield.cubicTo(18, 54, 4, 40, 4, 12);
        shield.closeSubpath();
        p.setPen(QPen(QColor(30, 40, 70), 3));
        p.setBrush(QColor(60, 90, 160));
        p.drawPath(shield);
        // A walking robot's head and legs, the game's units in one line drawing.
        p.setPen(QPen(QColor(255, 214, 90), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(22, 16, 20, 14);
        p.drawLine(26, 30, 22, 46);
        p.drawLine(38, 30, 42, 46);
        p.drawLine(18, 22, 14, 30);
        p.drawLine(46, 22, 50, 30);
        // Each size is added in Normal mode, so the icon carries five pixmaps for Qt to choose
        // from.
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace velmora::ui
