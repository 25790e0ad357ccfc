#include "ui/UiPrompts.h"
#include "ui/frmMainVelmora.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TA Velmora 2.0"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    velmora::ui::QtPrompts prompts;
    velmora::ui::frmMainVelmora window(
        velmora::core::AppFolder(QApplication::applicationDirPath().toStdString()), prompts);
    prompts.setParent(&window);
    window.show();
    window.Form_Load();
    return QApplication::exec();
}
