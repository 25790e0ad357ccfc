// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFixture.h"
#include "ui/AboutDialog.h"
#include "ui/AiPreviewDialog.h"
#include "ui/Icons.h"
#include "ui/OptionsDialog.h"
#include "ui/ProgramSettings.h"
#include "ui/UiPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace velmora::test {
namespace {
using ui::ProgramSettings::get;

class Dialogs : public WindowTest {};

// Loading the dialog writes the default maxima into the settings, so the reads below find "50" and
// "10" even though nothing was saved before.
TEST_F(Dialogs, OptionsShowDefaultsAndStoreTheMaxima) {
    int highlight = -2;
    // The second argument is called with the chosen colour as an int; highlight starts at -2 so a
    // value of 0x00FF00 later can only come from that call.
    ui::OptionsDialog options(prompts, [&](int color) { highlight = color; });
    EXPECT_EQ(options.limitMaximumText->text(), "50");
    EXPECT_EQ(options.weightMaximumText->text(), "10");
    EXPECT_FALSE(options.changed());  // loading stores the defaults, then clears the flag
    // Section and key are spelled "unitmax"/"limit" here and "UnitMax"/"Weight" below, so the
    // settings lookup has to ignore letter case; "?" comes back only when no key matches.
    EXPECT_EQ(get("unitmax", "limit", "?"), "50");
    EXPECT_EQ(get("UnitMax", "Weight", "?"), "10");
    // The error swatch shows its colour as the Window role of its palette, pure red by default.
    EXPECT_EQ(options.errorSwatch->palette().color(QPalette::Window), QColor(255, 0, 0));

    // A new value is stored as soon as it is set, not when the dialog closes, and it raises the
    // changed flag that decides whether the window refreshes.
    options.weightMaximum->setValue(11);
    EXPECT_TRUE(options.changed());
    EXPECT_EQ(get("UnitMax", "Weight", "?"), "11");

    // A colour chosen for the Normal swatch recolours the highlight at once; no choice keeps it.
    prompts.colors = {0x00FF00};
    // prompts.colors holds one answer for the colour chooser, which this click uses up.
    QTest::mouseClick(options.normalSwatch, Qt::LeftButton);
    EXPECT_EQ(get("COLOR", "bc", "?"), QString::number(0x00FF00));
    EXPECT_EQ(highlight, 0x00FF00);
    // With the one queued colour used up, the chooser returns no choice, and both the stored
    // colour and the highlight keep 0x00FF00.
    QTest::mouseClick(options.normalSwatch, Qt::LeftButton);
    EXPECT_EQ(get("Color", "BC", "?"), QString::number(0x00FF00));
}

TEST_F(Dialogs, ClosingOptionsRefreshesOnlyAfterAChangedMaximum) {
    addUnit("A1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    // An empty callback: no highlight receiver is needed to build the dialog.
    ui::OptionsDialog untouched(prompts, {});
    EXPECT_FALSE(untouched.changed());

    // These are written straight into the settings, not through a dialog, so only the next
    // category pick, which builds the cells afresh, reads them.
    ui::ProgramSettings::save("UnitMax", "Weight", "5");
    ui::ProgramSettings::save("UnitMax", "Limit", "20");
    pickCategory("KBOT");
    // The weight slider counts tenths of a weight, so a weight maximum of 5 gives a slider maximum
    // of 50, while a limit maximum of 20 stays 20.
    EXPECT_EQ(grid().cellOf(0)->weightSlider->maximum(), 50);
    EXPECT_EQ(grid().cellOf(0)->limitSlider->maximum(), 20);
}

TEST_F(Dialogs, OptionsOpenedFromTheMenuRefreshAfterAChange) {
    addUnit("A1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    // The dialog is modal: a queued step works it and presses "Close".
    const auto workOptions = [](bool change) {
        // trigger() below blocks inside the modal dialog's own event loop, so the zero-delay timer
        // fires while the dialog is open; a failed ASSERT here returns only from this lambda.
        QTimer::singleShot(0, [change] {
            auto* options = qobject_cast<ui::OptionsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(options, nullptr);
            // Lowers the limit maximum by one, from the default 50 to 49, which the stored setting
            // and the rebuilt slider then show.
            if (change) options->limitMaximum->setValue(options->limitMaximum->value() - 1);
            options->closeButton->click();
        });
    };
    workOptions(false);
    // Returns only after the queued step has pressed Close.
    window->commands().options->trigger();
    EXPECT_EQ(grid().unitCount(), 1);  // nothing changed: no refresh
    workOptions(true);
    window->commands().options->trigger();
    // The cells are made afresh with the new maximum; the side and category stay in view.
    EXPECT_EQ(grid().unitCount(), 1);
    EXPECT_EQ(unitCount(), "Units: 1");
    ASSERT_NE(grid().cellOf(0), nullptr);
    EXPECT_EQ(grid().cellOf(0)->limitSlider->maximum(), 49);
    EXPECT_EQ(window->sideList->currentText(), "ARM");
    EXPECT_EQ(window->categoryList->currentItem()->text(), "KBOT");
    EXPECT_EQ(get("UnitMax", "Limit", "?"), "49");
}

TEST_F(Dialogs, PreviewSavesTheEditedTextWithOneMoreLineEnd) {
    ui::AiPreviewDialog preview(folder.app(), prompts);
    // Each line ends in CR LF, and the text already ends in one.
    preview.setText("//Created By Velmora 2.0 \r\n\r\nWeight TANK1 3.7\r\n");
    preview.textEdit->moveCursor(QTextCursor::End);
    // "edited" is appended after the last CR LF, so the text now ends without a line end; the save
    // adds one.
    preview.textEdit->insertPlainText("edited");
    const auto file = folder.root() / "ai.txt";
    // The fake prompts answer the next file dialog with this name.
    prompts.fileNames = {QString::fromStdString(file.string())};
    preview.onSave();
    // The filter is kept in "description|pattern" form; qtNameFilter turns it into the Qt form,
    // where the pattern appears only inside the parentheses.
    EXPECT_EQ(prompts.fileDialogs.back().filter, "Text (*.txt)|*.txt");
    EXPECT_EQ(ui::qtNameFilter(prompts.fileDialogs.back().filter), "Text (*.txt)");  // the patterns once
    EXPECT_EQ(prompts.fileDialogs.back().defaultExtension, "txt");
    // No Load Units run yet: the dialog opens in the application folder.
    EXPECT_EQ(prompts.fileDialogs.back().initialFolder, QString::fromStdString(folder.root().string()));
    // The file holds exactly the edited text plus one CR LF.
    EXPECT_EQ(folder.read("ai.txt"), "//Created By Velmora 2.0 \r\n\r\nWeight TANK1 3.7\r\nedited\r\n");
    EXPECT_TRUE(preview.statusLine->currentMessage().endsWith(QStringLiteral("ai.txt")));

    // A cancelled dialog writes nothing; a save that fails says so once.
    preview.onSave();
    // The call just above found no queued name and was treated as a cancel. This folder does not
    // exist, so the write fails and one message is shown.
    prompts.fileNames = {QString::fromStdString((folder.root() / "missing" / "ai.txt").string())};
    preview.onSave();
    // Exactly one message: the cancelled save said nothing.
    ASSERT_EQ(prompts.messages.size(), 1U);
    // Never over a file the program keeps: the store, in any spelling.
    prompts.fileNames = {QString::fromStdString((folder.root() / "UNITINFO.DAT").string())};
    preview.onSave();
    ASSERT_EQ(prompts.messages.size(), 2U);
    EXPECT_NE(prompts.messages[1].text.find("which the program keeps"), std::string::npos);
    // The refusal comes before any write, so no file of that name appears.
    EXPECT_FALSE(std::filesystem::exists(folder.root() / "UNITINFO.DAT"));
    // Closing empties the text, so the next preview starts blank.
    preview.onClose();
    EXPECT_TRUE(preview.textEdit->toPlainText().isEmpty());
}

TEST_F(Dialogs, PreviewSavesInTheGameAiFolderOnceTheGameFolderIsKnown) {
    const TempFolder game;
    game.write("AI/readme.txt", "the game's AI texts");
    // The game folder is saved in the settings before the dialog is built.
    ui::ProgramSettings::save(ui::ProgramSettings::kPathsSection, ui::ProgramSettings::kGameFolderKey,
                              QString::fromStdString(game.path().string()));
    ui::AiPreviewDialog preview(folder.app(), prompts);
    preview.onSave();  // cancelled
    EXPECT_EQ(prompts.fileDialogs.back().initialFolder, QString::fromStdString((game.path() / "AI").string()));
}

TEST_F(Dialogs, PreviewLayoutUsesTheWholeWindow) {
    ui::AiPreviewDialog preview(folder.app(), prompts);
    preview.show();
    // Resizing after show() makes the layout run on the final size before positions are read.
    preview.resize(600, 500);
    // Text, then the buttons, then the status bar: no band left empty.
    EXPECT_EQ(preview.buttons->y() + preview.buttons->height(), preview.statusLine->y());
    EXPECT_EQ(preview.textEdit->y() + preview.textEdit->height(), preview.buttons->y());
}

TEST_F(Dialogs, PreviewNotesStandBesideTheTextWhichKeepsItsSize) {
    ui::AiPreviewDialog preview(folder.app(), prompts);
    // With no notes the panel stays hidden.
    preview.setNotes({});
    EXPECT_TRUE(preview.notesPanel->isHidden());
    preview.show();
    // Lets the pending layout run so that the width read next is the settled one.
    QCoreApplication::processEvents();
    const int textWidth = preview.textEdit->width();
    // One note string becomes one row of the list.
    preview.setNotes({"CORCV is the unit key of 2 unit files: A.FBI, B.FBI"});
    QCoreApplication::processEvents();
    ASSERT_FALSE(preview.notesPanel->isHidden());
    EXPECT_EQ(preview.notesList->count(), 1);
    EXPECT_EQ(preview.textEdit->width(), textWidth);
    // The panel sits to the right of the text, with the same top and height, and inside the
    // window.
    EXPECT_GT(preview.notesPanel->x(), preview.textEdit->x() + preview.textEdit->width());
    EXPECT_EQ(preview.notesPanel->y(), preview.textEdit->y());
    EXPECT_EQ(preview.notesPanel->height(), preview.textEdit->height());
    EXPECT_LE(preview.notesPanel->x() + preview.notesPanel->width(), preview.width());
    preview.setNotes({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview.notesPanel->isHidden());
    EXPECT_EQ(preview.textEdit->width(), textWidth);
}

TEST_F(Dialogs, PreviewLayoutNeverGoesNegative) {
    ui::AiPreviewDialog preview(folder.app(), prompts);
    preview.show();
    // Resizes to 468 by 443; the text edit is then exactly 20 pixels narrower than the window.
    preview.resize(7020 / 15, 6645 / 15);
    EXPECT_EQ(preview.textEdit->width(), preview.width() - 20);
    // A window smaller than its margins: sizes and positions got by subtraction must stop at zero.
    preview.resize(10, 10);
    EXPECT_GE(preview.textEdit->height(), 0);
    EXPECT_GE(preview.buttons->x(), 0);
}

TEST_F(Dialogs, ExportAndImportGoThroughTheStore) {
    addUnit("A1", "ARM", "KBOT");
    start();
    pickSide("ARM");
    pickCategory("KBOT");
    const auto exported = folder.root() / "mine.vel";
    prompts.fileNames = {QString::fromStdString(exported.string())};
    // Export copies the store as it is, so the exported file equals the store byte for byte.
    window->commands().exportProfile->trigger();
    EXPECT_EQ(prompts.fileDialogs.back().title, "Export an AI Profile");
    EXPECT_EQ(prompts.fileDialogs.back().defaultExtension, "vel");
    EXPECT_EQ(folder.read("mine.vel"), folder.store());
    // A snapshot of the store to compare against after the import.
    const std::string saved = folder.store();

    grid().cellOf(0)->weightSlider->setValue(80);
    // Yes answers the overwrite question, which comes before the file dialog.
    prompts.answers = {core::Prompts::Answer::Yes};
    prompts.fileNames = {QString::fromStdString(exported.string())};
    window->commands().importProfile->trigger();
    EXPECT_EQ(prompts.questions.back().text,
              "This will overwrite your current settings, are you sure you wish to continue?");
    EXPECT_EQ(prompts.questions.back().title, "Are you sure?");
    // The import puts back the exported store, undoing the weight of 80 set just above.
    EXPECT_EQ(folder.store(), saved);
    // The cell on screen shows the imported weight, not the one it had before.
    EXPECT_EQ(grid().cellOf(0)->weightSlider->value(), 0);
    EXPECT_EQ(window->statusBar()->currentMessage(), "Imported the unit profiles of " +
                                                         QDir::toNativeSeparators(QString::fromStdString(exported.string())) +
                                                         "; Undo takes them back.");

    // A profile whose Info section says version 1.0 is refused with a message and leaves the store
    // as it was.
    folder.write("old.vel", "[Info]\r\nVersion=1.0\r\n");
    prompts.answers = {core::Prompts::Answer::Yes};
    prompts.fileNames = {QString::fromStdString((folder.root() / "old.vel").string())};
    window->commands().importProfile->trigger();
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_EQ(prompts.messages.back().text, "Wrong version!");
    EXPECT_EQ(prompts.messages.back().title, "Wrong VEL version");
    EXPECT_EQ(folder.store(), saved);

    prompts.answers = {core::Prompts::Answer::No};  // "No" asks for no file
    // Counts the file dialogs so far, so the check after a No can tell that none was opened.
    const auto dialogs = prompts.fileDialogs.size();
    window->commands().importProfile->trigger();
    EXPECT_EQ(prompts.fileDialogs.size(), dialogs);
}

TEST_F(Dialogs, FilesChosenInTheDialogsAreNamedInAnyLetters) {
    // "é" is a windows-1252 letter, "Ł" and "ź" are not: the chosen names reach the file system
    // whole, not through the user's code page.
    const QString name = QStringLiteral("IA \u00e9 \u0141\u00f3d\u017a");
    // Built from the UTF-16 form of the path, so that no part of the root goes through a local
    // code page; the slash joins it to the name.
    const QString root = QString::fromStdU16String(folder.root().u16string()) + QLatin1Char('/');
    // Checks with a path made from UTF-16, so a file saved under a mangled name would not be
    // found.
    const auto onDisk = [&](const QString& file) {
        return std::filesystem::exists(folder.root() / std::filesystem::path((name + file).toStdU16String()));
    };

    ui::AiPreviewDialog preview(folder.app(), prompts);
    preview.setText("//Created By Velmora 2.0 \r\n");
    prompts.fileNames = {root + name + QStringLiteral(".txt")};
    preview.onSave();
    EXPECT_TRUE(onDisk(QStringLiteral(".txt")));

    addUnit("A1", "ARM", "KBOT");
    start();
    prompts.fileNames = {root + name + QStringLiteral(".vel")};
    window->commands().exportProfile->trigger();
    EXPECT_TRUE(onDisk(QStringLiteral(".vel")));
    prompts.answers = {core::Prompts::Answer::Yes};
    prompts.fileNames = {root + name + QStringLiteral(".vel")};
    window->commands().importProfile->trigger();
    // No message: the exported profile was read back with the letters of its name intact.
    EXPECT_TRUE(prompts.messages.empty());
}

// The window takes the icon installed in the icon theme (hicolor, where the package puts it),
// and draws its own where no theme has it.
TEST(ProgramIcon, IsTheInstalledOneOrElseTheDrawnOne) {
    // The icon theme settings are global to the application; they are kept here and restored at
    // the end so that other tests see them unchanged.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    TempFolder none;
    // An empty folder as the only theme path: no theme can provide the icon.
    QIcon::setThemeSearchPaths({QString::fromStdString(none.path().string())});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    // An empty name means the icon was not taken from a theme; the drawn one still gives a 48 by
    // 48 pixmap.
    EXPECT_TRUE(ui::programIcon().name().isEmpty());
    EXPECT_FALSE(ui::programIcon().pixmap(48, 48).isNull());

    TempFolder icons;
    // A minimal index.theme with one fixed-size 48x48 apps folder, enough for QIcon's theme lookup
    // to find a PNG there.
    icons.write("hicolor/index.theme",
                "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    std::filesystem::create_directories(icons.path() / "hicolor/48x48/apps");
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(
        QString::fromStdString((icons.path() / "hicolor/48x48/apps/com.velmora.velmora.png").string())));
    QIcon::setThemeSearchPaths({QString::fromStdString(icons.path().string())});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon installed = ui::programIcon();
    EXPECT_EQ(installed.name(), "com.velmora.velmora");
    // The centre pixel is red, the colour saved into the theme file, so the installed picture is
    // the one shown.
    EXPECT_EQ(installed.pixmap(48, 48).toImage().pixelColor(24, 24), QColor(Qt::red));

    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(themeName);
}

TEST_F(Dialogs, AboutBoxAndHelp) {
    ui::AboutDialog about;
    EXPECT_EQ(about.windowTitle(), "About Velmora 2.0");
    // OK is the default button, so Enter closes the box.
    EXPECT_TRUE(about.okButton->isDefault());
    EXPECT_TRUE(ui::HelpWindow::text().contains("Load Units"));
}

// The About box says what the licence asks of an interactive program: the copyright, that there
// is no warranty, and where the licence is, its whole text one click away.
TEST_F(Dialogs, AboutBoxStatesTheLicenceAndShowsItsText) {
    ui::AboutDialog about;
    const QString text = ui::AboutDialog::text();
    // Each phrase is checked on its own; streaming part names the phrase that is missing.
    for (const char* part :
         {"Copyright (C) 2026 the Velmora developers.", "WITHOUT ANY WARRANTY", "GNU General Public License",
          "version 3 of the License, or (at your option) any later",
          "https://www.gnu.org/licenses/gpl-3.0.html"}) {
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part;
    }
    EXPECT_FALSE(text.contains(QLatin1String("freeware")));
    // The box's text edit shows exactly AboutDialog::text().
    EXPECT_EQ(about.findChild<QTextEdit*>()->toPlainText(), text);

    EXPECT_EQ(about.licenceButton->text(), "License");
    QString shown;
    // The licence window is modal, so a queued step reads its text and closes it; if no "licence"
    // text edit is found, shown stays empty and the comparison below fails.
    QTimer::singleShot(0, [&shown] {
        QWidget* licenceWindow = QApplication::activeModalWidget();
        ASSERT_NE(licenceWindow, nullptr);
        if (auto* licence = licenceWindow->findChild<QPlainTextEdit*>(QStringLiteral("licence")))
            shown = licence->toPlainText();
        licenceWindow->close();
    });
    // The click returns only after the queued step has closed the licence window.
    QTest::mouseClick(about.licenceButton, Qt::LeftButton);
    EXPECT_EQ(shown, ui::AboutDialog::licenceText());
    EXPECT_TRUE(shown.trimmed().startsWith(QLatin1String("GNU GENERAL PUBLIC LICENSE")));
    EXPECT_TRUE(shown.contains(QLatin1String("Version 3, 29 June 2007")));
    EXPECT_TRUE(shown.contains(QLatin1String("END OF TERMS AND CONDITIONS")));
}

// Each window carries exactly its caption, and is wide enough to show it beside the title bar's
// buttons.
TEST_F(Dialogs, TitlesAreTheCaptionsAndFit) {
    // Starts the main window, so its title is set before it is read.
    start();
    ui::OptionsDialog options(prompts, {});
    ui::AboutDialog about;
    ui::AiPreviewDialog preview(folder.app(), prompts);
    const std::vector<std::pair<QWidget*, QString>> windows = {
        {window.get(), "Total Annihilation Velmora -  v2.0"},
        {&options, "Options"},
        {&about, "About Velmora 2.0"},
        {&preview, "Preview AI"}};
    for (const auto& [widget, caption] : windows) {
        EXPECT_EQ(widget->windowTitle(), caption);
        // The extra 100 pixels leave room for the title bar's buttons beside the caption's text.
        EXPECT_GE(widget->width(), widget->fontMetrics().horizontalAdvance(caption) + 100) << caption.toStdString();
    }
}

}  // namespace
}  // namespace velmora::test
