#include "ui/UnitPictures.h"

#include "pictures/GamePalette.h"

#include <QPainter>

#include <algorithm>

namespace velmora::ui {
namespace {

// The picture box of a unit cell.
constexpr int kBoxWidth = 93;
constexpr int kBoxHeight = 97;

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
    // Drawn as the surface draws it: the top left 96 x 96 at most, unscaled, into the box.
    QImage box(kBoxWidth, kBoxHeight, QImage::Format_ARGB32);
    box.fill(Qt::transparent);
    QPainter painter(&box);
    painter.drawImage(QPoint(0, 0), own, QRect(0, 0, std::min(picture.width, 96), std::min(picture.height, 96)));
    painter.end();
    return QPixmap::fromImage(box);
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
    box_.image = QImage(kBoxWidth, kBoxHeight, QImage::Format_ARGB32);
    box_.image.fill(Qt::transparent);
    kept_ = QPixmap();
}

pictures::DrawingTarget* UnitPictures::pictureTarget(std::int32_t) { return &box_; }

void UnitPictures::keepPicture(std::int32_t) { kept_ = QPixmap::fromImage(box_.image); }

void UnitPictures::BoxImage::blit(const pictures::Blit& blit) {
    if (blit.pixels == nullptr || blit.colours == nullptr || image.isNull()) return;
    // The surface as an indexed image over its own pixel memory, coloured by its table.
    QImage surface(blit.pixels, blit.surfaceWidth, blit.surfaceHeight, blit.surfaceWidth, QImage::Format_Indexed8);
    QList<QRgb> table;
    table.reserve(256);
    for (const pictures::PaletteEntry& entry : *blit.colours) table.push_back(qRgb(entry.red, entry.green, entry.blue));
    surface.setColorTable(table);
    const QRect target(blit.destLeft, blit.destTop, blit.destWidth, blit.destHeight);
    const QRect source = blit.stretch ? QRect(blit.srcLeft, blit.srcTop, blit.srcWidth, blit.srcHeight)
                                      : QRect(blit.srcLeft, blit.srcTop, blit.destWidth, blit.destHeight);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);  // nearest pixel, no blending
    painter.drawImage(target, surface, source);
}

}  // namespace velmora::ui
