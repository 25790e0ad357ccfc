#include "ui/frmMainVelmora.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TA Velmora 2.0"));
    velmora::ui::frmMainVelmora window(
        velmora::core::AppFolder(QApplication::applicationDirPath().toStdString()));
    window.show();
    return QApplication::exec();
}
