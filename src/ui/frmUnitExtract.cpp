/*
 * Lets the user pick the game folder and start an extraction of unit data from it. The left group
 * browses drives and folders, and every change of folder goes through setDir1Path, which rebuilds
 * the folder list, selects the matching drive and refills the archive list from File1. The options
 * group covers that archive list until the checkable Advanced button hides it, so archives can
 * then be ticked by hand. Extract copies the check boxes and the list into run_, which lets window
 * events run during its waits, so the click handler guards against reentry and against a dialog
 * closed in the meantime. Only the Close button, or a run that asks for the restart, ends the
 * dialog.
 */
#include "ui/frmUnitExtract.h"

#include "ui/Icons.h"
#include "ui/Text8.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QStorageInfo>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora::ui {
namespace {

// Places are in twips, drawn a third larger like the program's other fixed dialogs.
constexpr int kToolbarHeight = 570;
constexpr int kStatusBarHeight = 315;

// A check box at its place, widened when the platform's font needs more room for the caption.
QCheckBox* checkBox(QWidget* parent, const QString& text, const QString& toolTip, QRect place) {
    auto* box = new QCheckBox(text, parent);
    box->setToolTip(toolTip);
    const QSize hint = box->sizeHint();
    // The box only grows: a place 100 pixels wide with a 130-pixel hint becomes 130 wide, while a
    // smaller hint keeps 100.
    place.setWidth(std::max(place.width(), hint.width()));
    place.setHeight(std::max(place.height(), hint.height()));
    box->setGeometry(place);
    return box;
}

QGroupBox* frame(QWidget* parent, const QString& title, QRect place) {
    auto* box = new QGroupBox(title, parent);
    box->setGeometry(place);
    return box;
}

// The image list of the toolbar by key: the program's own pictures.
QIcon imlTools(const QString& key) {
    // Any other key, including "Refresh", falls back to the Refresh picture.
    if (key == QLatin1String("Edit")) return toolIcon(ToolIcon::Edit);
    if (key == QLatin1String("Exit")) return toolIcon(ToolIcon::Exit);
    return toolIcon(ToolIcon::Refresh);
}

// These convert between QString and the platform's 8-bit file-name encoding, which File1 and the
// extract functions take.
QString fromFileName(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }
std::string toFileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

// The folder and its parents, the root first.
QStringList foldersDownTo(const QString& folder) {
    // For /games/ta the result is /, /games and /games/ta; the loop also stops if cdUp fails.
    QStringList chain;
    QDir dir(folder);
    chain.prepend(dir.absolutePath());
    while (!dir.isRoot() && dir.cdUp())
        chain.prepend(dir.absolutePath());
    return chain;
}

bool isReadableFolder(const QString& folder) {
    const QFileInfo info(folder);
    // A folder counts only if it exists, is readable and is executable as QFileInfo reports it,
    // which on Unix-like systems means it can be entered.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

}  // namespace

frmUnitExtract::frmUnitExtract(core::AppFolder appFolder, core::Prompts& prompts,
                               std::function<void()> restart, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      prompts_(prompts),
      restart_(std::move(restart)),
      run_(std::move(appFolder), prompts, [] { QCoreApplication::processEvents(); }) {
    setWindowTitle(QStringLiteral("Select Files to be Scanned"));
    // The size is fixed before the toolbar and status bar are built, because both take their width
    // and bottom edge from width() and height().
    setFixedSize(dialogPixels(8040), dialogPixels(5385));
    setSizeGripEnabled(false);

    buildToolbar();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, height() - dialogPixels(kStatusBarHeight), width(),
                            dialogPixels(kStatusBarHeight));
    statusPanel1_ = new QLabel(StatusBar1);
    StatusBar1->addWidget(statusPanel1_, 1);

    progress = new QProgressBar(this);
    progress->setGeometry(dialogRect(6600, 5100, 1395, 255));
    progress->hide();

    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setGeometry(dialogRect(60, 600, 7935, 4455));

    Frame5 = frame(Frame1, QStringLiteral("Select TA Directory"), dialogRect(60, 180, 2535, 4155));
    Drive1 = new QComboBox(Frame5);
    Drive1->setGeometry(dialogRect(120, 360, 2295, 315));
    Dir1 = new QListWidget(Frame5);
    Dir1->setGeometry(dialogRect(120, 720, 2295, 3240));

    // The archive list lies beneath Frame2 and shows only while Frame2 is hidden.
    List1 = new QListWidget(Frame1);
    List1->setGeometry(dialogRect(2640, 240, 5175, 4065));

    Frame2 = frame(Frame1, QStringLiteral("Unit Extract Options"), dialogRect(2640, 180, 5295, 4155));
    Frame2->setAutoFillBackground(true);  // covers the list beneath it
    Frame4 = frame(Frame2, QStringLiteral("Select the units to extract"), dialogRect(420, 720, 4335, 1515));
    chkOriginal =
        checkBox(Frame4, QStringLiteral("Original Units"),
                 QStringLiteral("Will extract the original Cavedog units"), dialogRect(180, 420, 2175, 255));
    chkCC = checkBox(Frame4, QStringLiteral("Core Contingency Units"),
                     QStringLiteral("Will extract the units included in the Core Contingency"),
                     dialogRect(180, 720, 2055, 255));
    chk3p =
        checkBox(Frame4, QStringLiteral("Look for other units"),
                 QStringLiteral("Will examine all files for unit data...the more 3rd party units you have, "
                                "the longer it takes to scan"),
                 dialogRect(180, 1020, 4035, 255));
    Frame3 = frame(Frame2, QStringLiteral("Other Information"), dialogRect(420, 2280, 4335, 1035));
    chk31 = checkBox(Frame3, QStringLiteral("I have the 3.1 patch installed"),
                     QStringLiteral("Will incorporate the unit category updates provided in the 3.1 patch"),
                     dialogRect(180, 420, 2595, 255));
    Frame2->raise();

    connect(Drive1, &QComboBox::activated, this, [this] { Drive1_Change(); });
    connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { Dir1_DblClick(item); });

    // Drive, folder and file list start at the process's current folder; the archive list
    // stays empty until the user picks a drive or a folder.
    fillDrive1();
    const QString current = QDir::currentPath();
    // When the current folder cannot be read, dir1Path_ stays empty, so selectDriveOf and fillDir1
    // return at once, and no drive or folder is shown.
    if (isReadableFolder(current)) {
        dir1Path_ = QDir(current).absolutePath();
        File1.setPath(toFileName(dir1Path_));
    }
    selectDriveOf(dir1Path_);
    fillDir1();
}

frmUnitExtract::~frmUnitExtract() = default;

void frmUnitExtract::buildToolbar() {
    Toolbar1 = new QFrame(this);
    Toolbar1->setGeometry(0, 0, width(), dialogPixels(kToolbarHeight));

    chkDelete = checkBox(
        Toolbar1, QStringLiteral("Delete old unit data "),
        QStringLiteral("Deletes any currently stored unit profiles and information before extracting"),
        dialogRect(3300, 180, 1755, 255));
    Check1 = new QCheckBox(QStringLiteral("Check1"), Toolbar1);
    Check1->setGeometry(dialogRect(6780, 180, 1155, 195));
    Check1->hide();

    struct ButtonSpec {
        int index;
        const char* caption;
        const char* toolTip;
        const char* picture;
        bool checkable;
    };
    const ButtonSpec specs[] = {
        {1, "Extract ", "Extract unit information ", "Refresh", false},
        {3, "Close", "Close the window", "Exit", false},
        {5, "Advanced", "Allow unit file to be selected manually", "Edit", true},
    };
    for (const ButtonSpec& spec : specs) {
        auto* button = new QToolButton(Toolbar1);
        button->setText(QString::fromLatin1(spec.caption));
        button->setToolTip(QString::fromLatin1(spec.toolTip));
        button->setIcon(imlTools(QString::fromLatin1(spec.picture)));
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCheckable(spec.checkable);
        toolbar1Buttons[static_cast<std::size_t>(spec.index)] = button;
        const int index = spec.index;
        connect(button, &QToolButton::clicked, this, [this, index] { Toolbar1_ButtonClick(index); });
    }

    // Left to right: Extract, a separator, Close, the placeholder that holds "Delete old unit
    // data ", Advanced and a closing separator.
    const int buttonHeight = dialogPixels(kToolbarHeight) - 2;
    // Widgets are placed by hand from x = 2, each at its hinted width, one pixel below the top and
    // two pixels shorter than the bar.
    int x = 2;
    const auto place = [&](QWidget* widget, int width) {
        widget->setGeometry(x, 1, width, buttonHeight);
        x += width;
    };
    const auto separator = [&] {
        auto* line = new QFrame(Toolbar1);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        place(line, 8);
    };
    const auto buttonWidth = [this](int index) {
        return toolbar1Buttons[static_cast<std::size_t>(index)]->sizeHint().width();
    };
    place(toolbar1Buttons[1], buttonWidth(1));
    separator();
    place(toolbar1Buttons[3], buttonWidth(3));
    // Advanced starts 8 pixels past Close or past the check box, whichever is further. right() is
    // the box's last pixel, so a box at 220 that is 117 wide ends at 336, and Advanced starts no
    // earlier than 345.
    x = std::max(x + 8, chkDelete->geometry().right() + 9);
    place(toolbar1Buttons[5], buttonWidth(5));
    separator();
    // The separators were created after the box; raising it keeps it drawn on top of them.
    chkDelete->raise();
}

void frmUnitExtract::fillDrive1() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Only folders: a container may mount single files too.
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir()) {
            roots.append(volume.rootPath());
        }
    }
    // Several mounts can share a root path, so duplicates are dropped before sorting; each item
    // keeps its root as data for findData.
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end());
    for (const QString& root : roots)
        Drive1->addItem(root, root);
}

void frmUnitExtract::selectDriveOf(const QString& folder) {
    if (folder.isEmpty()) return;
    const QString root = QStorageInfo(folder).rootPath();
    int index = Drive1->findData(root);
    // A root that is missing from the list, such as a volume that was not ready when the list was
    // filled, is appended. An empty root leaves the index at -1, which clears the selection.
    if (index < 0 && !root.isEmpty()) {
        Drive1->addItem(root, root);
        index = Drive1->count() - 1;
    }
    Drive1->setCurrentIndex(index);
}

void frmUnitExtract::fillDir1() {
    Dir1->clear();
    if (dir1Path_.isEmpty()) return;
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QStringList chain = foldersDownTo(dir1Path_);
    int depth = 0;
    for (const QString& folder : chain) {
        const QString name = QDir(folder).isRoot() ? folder : QFileInfo(folder).fileName();
        // The chain from the root down gets open-folder icons and two spaces of indent per level,
        // with the current folder last, and that row is made current. Its subfolders follow one
        // level deeper with closed icons, sorted by name ignoring case. For /games/ta that gives
        // /, then games, then ta, then ta's subfolders.
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name, Dir1);
        // Each row keeps its full path, which Dir1_DblClick opens.
        item->setData(Qt::UserRole, folder);
        ++depth;
    }
    Dir1->setCurrentRow(Dir1->count() - 1);
    const QDir current(dir1Path_);
    for (const QString& name :
         current.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + name, Dir1);
        item->setData(Qt::UserRole, current.absoluteFilePath(name));
    }
}

bool frmUnitExtract::setDir1Path(const QString& folder) {
    // An unreadable folder returns false before anything changes; otherwise the folder list, the
    // drive box and the archive list are all refreshed for it.
    if (!isReadableFolder(folder)) return false;
    dir1Path_ = QDir::cleanPath(QDir(folder).absolutePath());
    fillDir1();
    selectDriveOf(dir1Path_);
    Dir1_Change();
    return true;
}

void frmUnitExtract::Dir1_DblClick(QListWidgetItem* item) {
    if (item == nullptr) return;
    const QString folder = item->data(Qt::UserRole).toString();
    if (folder == dir1Path_) return;
    if (!setDir1Path(folder)) {
        prompts_.message(to8bit(folder) + " cannot be read.", "Select TA Directory");
    }
}

void frmUnitExtract::Drive1_Change() {
    const QString root = Drive1->currentData().toString();
    // On failure the drive box is set back to the drive of the folder still shown, so the box and
    // the list agree.
    if (setDir1Path(root)) return;
    prompts_.message("The drive " + to8bit(root) + " cannot be read.", "Select TA Directory");
    selectDriveOf(dir1Path_);
}

void frmUnitExtract::Dir1_Change() {
    File1.setPath(toFileName(dir1Path_));
    // Rebuilding the archive list drops any ticks made under Advanced.
    ShowFiles();
}

void frmUnitExtract::ShowFiles() {
    List1->clear();
    for (const std::string& name : extract::ShowFiles(File1)) {
        auto* item = new QListWidgetItem(fromFileName(name), List1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The raw name bytes are kept, and they, not the shown text, go back to the run.
        item->setData(Qt::UserRole, QByteArray::fromStdString(name));
    }
}

QString frmUnitExtract::statusText() const { return statusPanel1_->text(); }

void frmUnitExtract::setStatusText(const std::string& text) { statusPanel1_->setText(fromFileName(text)); }

// Escape and the other paths that call reject do nothing; only Close or a restart end the dialog,
// through done.
void frmUnitExtract::reject() {}

void frmUnitExtract::Toolbar1_ButtonClick(int index) {
    // The archive helper holds one archive at a time: no second run while one is under way.
    if (index == 1 && running()) return;
    // Pending events run first. They may delete or close the dialog, which the QPointer and
    // unloaded_ detect, or start a run, which is checked again below.
    const QPointer<frmUnitExtract> self(this);
    QCoreApplication::processEvents();
    if (self == nullptr || unloaded_) return;

    if (index == 1) {
        if (running()) return;  // one started during the wait above
        // The run starts only when confirmTaDirectory accepts the folder File1 points at.
        if (!extract::confirmTaDirectory(File1, prompts_)) return;
        runExtraction();
        return;
    }
    // "Close" stays disabled for as long as a run lasts, whatever else is clicked meanwhile.
    if (!running()) toolbar1Buttons[3]->setEnabled(true);
    if (index == 3) {
        if (running()) return;
        unloaded_ = true;
        done(QDialog::Rejected);
        return;
    }
    // A checked Advanced hides the options and so uncovers the archive list.
    if (index == 5) Frame2->setVisible(!toolbar1Buttons[5]->isChecked());
}

void frmUnitExtract::runExtraction() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Extract and Close stay disabled for the whole run, including its waits, and are enabled
    // again afterwards.
    toolbar1Buttons[1]->setEnabled(false);
    toolbar1Buttons[3]->setEnabled(false);

    // The run keeps the folder, the choices and the list as they are now; what the user changes
    // during the run's waits counts for the next run.
    const extract::ExtractionChoice choice{
        .deleteOld = chkDelete->isChecked(),
        .original = chkOriginal->isChecked(),
        .cc = chkCC->isChecked(),
        .others = chk3p->isChecked(),
        .patch = chk31->isChecked(),
        .advanced = toolbar1Buttons[5]->isChecked(),
    };
    std::vector<extract::ArchiveListItem> list;
    for (int row = 0; row < List1->count(); ++row) {
        const QListWidgetItem* item = List1->item(row);
        list.push_back(
            {item->data(Qt::UserRole).toByteArray().toStdString(), item->checkState() == Qt::Checked});
    }
    // Status text from the run goes straight to the status panel.
    const extract::ExtractionOutcome outcome = run_.run(
        File1.path(), choice, std::move(list), [this](const std::string& text) { setStatusText(text); });

    // The hidden Check1 records whether the run left a nonzero open error.
    Check1->setChecked(run_.openError() != 0);
    toolbar1Buttons[1]->setEnabled(true);
    toolbar1Buttons[3]->setEnabled(true);
    QApplication::restoreOverrideCursor();

    // Without a restart, the dialog stays open for another run.
    if (!outcome.restartRequired()) return;
    prompts_.message(extract::kRestartText, extract::kRestartTitle);
    const QPointer<frmUnitExtract> self(this);
    // unloaded_ is set before restart_ runs, so any click handled during the callback returns
    // early; the QPointer shows whether the dialog still exists afterwards.
    unloaded_ = true;
    if (restart_) restart_();
    if (self != nullptr) done(QDialog::Accepted);
}

}  // namespace velmora::ui
