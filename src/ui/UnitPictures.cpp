#include "ui/UnitPictures.h"

#include "pictures/GamePalette.h"

#include <QPainter>

namespace velmora::ui {
namespace {

// The picture box of a unit cell.
constexpr int kBoxWidth = 93;
constexpr int kBoxHeight = 97;

}  // namespace

UnitPictures::UnitPictures(const core::AppFolder& appFolder) : loader_(surface, *this) {
    pictures::loadGamePalette(appFolder);
    surface.create(96, 96, 1);
}

QPixmap UnitPictures::load(const std::filesystem::path& pcx) {
    kept_ = QPixmap();
    if (!loader_.loadPicture(0, pcx)) return QPixmap();
    return kept_;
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
