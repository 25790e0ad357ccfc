#include "ui/frmMainVelmora.h"

#include <utility>

namespace velmora::ui {

frmMainVelmora::frmMainVelmora(core::AppFolder appFolder, QWidget* parent)
    : QMainWindow(parent), appFolder_(std::move(appFolder)) {
    setWindowTitle(QStringLiteral("Total Annihilation Velmora -  v2.0"));
    // 9390 x 7245 twips at 15 twips to the pixel.
    resize(626, 483);
}

}  // namespace velmora::ui
