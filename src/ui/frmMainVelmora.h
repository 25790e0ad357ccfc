#pragma once

#include "core/AppFolder.h"

#include <QMainWindow>

namespace velmora::ui {

/// The program's main window.
class frmMainVelmora : public QMainWindow {
    Q_OBJECT

public:
    explicit frmMainVelmora(core::AppFolder appFolder, QWidget* parent = nullptr);

    [[nodiscard]] const core::AppFolder& appFolder() const { return appFolder_; }

private:
    core::AppFolder appFolder_;
};

}  // namespace velmora::ui
