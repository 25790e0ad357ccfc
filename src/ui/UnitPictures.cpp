// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UnitPictures.h"

#include "pictures/GamePalette.h"
#include "pictures/MemoryCanvas.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

namespace velmora::ui {
namespace {

// The picture box of a unit cell.
constexpr int kBoxWidth = 93;
constexpr int kBoxHeight = 97;

// Pictures are opaque and only as large as what was drawn of them, from the box's top left: an
// opaque picture is copied onto the screen, where one with transparent pixels is blended, pixel
// by pixel, at every paint; the cell around it shows through as it is.
QImage emptyBox() {
    QImage box(kBoxWidth, kBoxHeight, QImage::Format_RGB32);
    box.fill(QApplication::palette().color(QPalette::Window));
    return box;
}

// The part of the box from its top left to the far corner of `drawn`; the whole box when nothing
// was drawn.
QImage drawnPart(const QImage& box, const QRect& drawn) {
    if (drawn.isEmpty()) return box;
    return box.copy(QRect(QPoint(0, 0), drawn.bottomRight()));
}

}  // namespace

UnitPictures::UnitPictures(const core::AppFolder& appFolder)
    : hasGamePalette_(pictures::loadGamePalette(appFolder)), loader_(surface, *this) {
    surface.create(96, 96, 1);
}

QPixmap UnitPictures::load(const std::filesystem::path& pcx) {
    kept_ = QPixmap();
    if (!loader_.loadPicture(0, pcx)) return QPixmap();
    const pictures::PcxFile& picture = loader_.pcx();
    QImage own;
    if (!picture.rgb.empty()) {
        own = QImage(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888);
    } else if (!hasGamePalette_ && picture.palette) {
        own = QImage(picture.pixels.data(), picture.width, picture.height, picture.width, QImage::Format_Indexed8);
        QList<QRgb> table;
        for (const pictures::PaletteEntry& entry : *picture.palette) table.push_back(qRgb(entry.red, entry.green, entry.blue));
        own.setColorTable(table);
    }
    if (own.isNull()) return kept_;
    // As the surface draws it: the top left 96 x 96 at most, unscaled, as far as the box reaches.
    const QRect shown = QRect(0, 0, std::min(picture.width, 96), std::min(picture.height, 96)) &
                        QRect(0, 0, kBoxWidth, kBoxHeight);
    return QPixmap::fromImage(own.copy(shown).convertToFormat(QImage::Format_RGB32));
}

QPixmap UnitPictures::cached(const std::filesystem::path& pcx) {
    const QString key = QString::fromStdString(pcx.string());
    if (const QPixmap* known = cache_.object(key)) return *known;
    auto* picture = new QPixmap(load(pcx));
    const QPixmap result = *picture;
    // A picture that cannot be read costs a little too, so a grid of them does not read each again.
    const qsizetype bytes = picture->isNull() ? 64 : qsizetype{picture->width()} * picture->height() * 4;
    cache_.insert(key, picture, bytes);
    return result;
}

// Pictures are read as their cells come into view while the grid scrolls: a pointer that
// flickers into an hourglass for each of them would only distract.
void UnitPictures::setBusy(bool) {}

void UnitPictures::clearPicture(std::int32_t) {
    box_.image = emptyBox();
    box_.drawn = QRect();
    kept_ = QPixmap();
}

pictures::DrawingTarget* UnitPictures::pictureTarget(std::int32_t) { return &box_; }

void UnitPictures::keepPicture(std::int32_t) { kept_ = QPixmap::fromImage(drawnPart(box_.image, box_.drawn)); }

void UnitPictures::BoxImage::blit(const pictures::Blit& blit) {
    if (image.isNull()) return;
    drawn |= QRect(blit.destLeft, blit.destTop, blit.destWidth, blit.destHeight) & image.rect();
    // Straight into the box's pixels, opaque; the surface's colour table gives each index its colour.
    pictures::copyBlit(blit, reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                       image.bytesPerLine() / 4, 0xff000000U);
}

}  // namespace velmora::ui
