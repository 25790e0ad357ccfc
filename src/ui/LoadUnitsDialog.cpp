// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LoadUnitsDialog.h"

#include "platform/Paths.h"
#include "ui/ElidedLabel.h"
#include "ui/GameFolders.h"
#include "ui/Icons.h"
#include "ui/ProgramSettings.h"
#include "ui/Text8.h"
#include "ui/Twips.h"

#include <QAction>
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
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStorageInfo>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

namespace velmora::ui {
namespace {

// Places are in twips, drawn a third larger like the program's other fixed dialogs.
constexpr int kToolbarHeight = 570;
// The status bar is placed this far above the dialog's bottom edge.
constexpr int kStatusBarHeight = 315;
// Below the folder and the options, above the status bar: the games found. The dialog is as
// much higher.
constexpr int kGamesTop = 5070;
// Added to 5385 twips to give the dialog's fixed height. gamesBox uses this less 45 twips.
constexpr int kGamesHeight = 1245;

// A check box at its place, widened when the platform's font needs more room for the caption.
QCheckBox* checkBox(QWidget* parent, const QString& text, const QString& toolTip, QRect place) {
    // The size hint can only enlarge the given place, never shrink it, so the twip layout stays as
    // it is wherever the caption fits.
    auto* box = new QCheckBox(text, parent);
    box->setToolTip(toolTip);
    const QSize hint = box->sizeHint();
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
QIcon toolPicture(const QString& key) {
    // Any key other than "Edit" or "Exit" gets the Refresh picture, which is how "Extract " gets
    // its picture.
    if (key == QLatin1String("Edit")) return toolIcon(ToolIcon::Edit);
    if (key == QLatin1String("Exit")) return toolIcon(ToolIcon::Exit);
    return toolIcon(ToolIcon::Refresh);
}

// Names as the program's 8-bit path text: the system's bytes on POSIX systems, UTF-8 on Windows
// (where a windows-1252 name of an archive is taken as such), not the user's code page.
QString fromFileName(const std::string& name) {
    // On Windows the name first goes through platform::systemText. Elsewhere QFile::decodeName
    // reads the bytes in the file system's encoding.
    if constexpr (platform::kWindows) return QString::fromStdString(platform::systemText(name));
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// A folder as the player reads it: with the system's own separators ("C:\Games").
std::string shownFolder(const QString& folder) { return to8bit(QDir::toNativeSeparators(folder)); }

// The folder and its parents, the root first.
QStringList foldersDownTo(const QString& folder) {
    // Example: "/home/u" gives "/", "/home", "/home/u". The loop ends at the root, or when cdUp
    // cannot move up.
    QStringList chain;
    QDir dir(folder);
    chain.prepend(dir.absolutePath());
    while (!dir.isRoot() && dir.cdUp())
        chain.prepend(dir.absolutePath());
    return chain;
}

// The executable bit is needed too, because on POSIX a folder whose entries cannot be entered
// cannot be listed.
bool isReadableFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

}  // namespace

// The run receives a callback that lets Qt process events, so the window keeps drawing and
// reacting while an extraction works.
LoadUnitsDialog::LoadUnitsDialog(core::AppFolder appFolder, core::Prompts& prompts,
                                 std::function<void()> restart, std::vector<extract::FoundGame> games,
                                 QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      prompts_(prompts),
      restart_(std::move(restart)),
      run_(std::move(appFolder), prompts, [] { QCoreApplication::processEvents(); }) {
    setWindowTitle(QStringLiteral("Select Files to be Scanned"));
    // The size is fixed first, because the toolbar and status bar below take their widths and
    // positions from width() and height().
    setFixedSize(dialogPixels(8040), dialogPixels(5385 + kGamesHeight));
    setSizeGripEnabled(false);

    buildToolbar();

    statusLine = new QStatusBar(this);
    statusLine->setSizeGripEnabled(false);
    // The status bar is pinned to the bottom of the fixed-size dialog, so it needs height() to be
    // final.
    statusLine->setGeometry(0, height() - dialogPixels(kStatusBarHeight), width(),
                            dialogPixels(kStatusBarHeight));
    statusText_ = new QLabel(statusLine);
    statusLine->addWidget(statusText_, 1);
    sourcesPanel = new ElidedLabel(statusLine);
    sourcesPanel->setContentsMargins(4, 0, 8, 0);  // clear of the dialog's edge
    statusLine->addPermanentWidget(sourcesPanel);

    progress = new QProgressBar(this);
    progress->setGeometry(dialogRect(6600, 5100, 1395, 255));
    progress->hide();

    body = new QFrame(this);
    body->setFrameShape(QFrame::NoFrame);
    body->setGeometry(dialogRect(60, 600, 7935, 4455));

    folderBox = frame(body, QStringLiteral("Select TA Directory"), dialogRect(60, 180, 2535, 4155));
    driveList = new QComboBox(folderBox);
    driveList->setGeometry(dialogRect(120, 360, 2295, 315));
    folderList = new QListWidget(folderBox);
    folderList->setGeometry(dialogRect(120, 720, 2295, 3240));

    // The archive list lies beneath optionsBox and shows only while optionsBox is hidden.
    archiveList = new QListWidget(body);
    archiveList->setGeometry(dialogRect(2640, 240, 5175, 4065));

    optionsBox = frame(body, QStringLiteral("Unit Extract Options"), dialogRect(2640, 180, 5295, 4155));
    optionsBox->setAutoFillBackground(true);  // covers the list beneath it
    archivesBox =
        frame(optionsBox, QStringLiteral("Select the units to extract"), dialogRect(420, 720, 4335, 1515));
    originalBox =
        checkBox(archivesBox, QStringLiteral("Original Units"),
                 QStringLiteral("Will extract the original Cavedog units"), dialogRect(180, 420, 2175, 255));
    coreContingencyBox = checkBox(archivesBox, QStringLiteral("Core Contingency Units"),
                                  QStringLiteral("Will extract the units included in the Core Contingency"),
                                  dialogRect(180, 720, 2055, 255));
    othersBox =
        checkBox(archivesBox, QStringLiteral("Look for other units"),
                 QStringLiteral("Will examine all files for unit data...the more 3rd party units you have, "
                                "the longer it takes to scan"),
                 dialogRect(180, 1020, 4035, 255));
    otherBox = frame(optionsBox, QStringLiteral("Other Information"), dialogRect(420, 2280, 4335, 1035));
    patchBox =
        checkBox(otherBox, QStringLiteral("I have the 3.1 patch installed"),
                 QStringLiteral("Will incorporate the unit category updates provided in the 3.1 patch"),
                 dialogRect(180, 420, 2595, 255));
    // Keeps optionsBox stacked above archiveList, which shares its place in body.
    optionsBox->raise();

    // The four options come back as they were ticked last, and keep each change.
    const std::array<std::pair<QCheckBox*, const QString*>, 4> remembered = {{
        {originalBox, &ProgramSettings::kOriginalKey},
        {coreContingencyBox, &ProgramSettings::kCoreContingencyKey},
        {othersBox, &ProgramSettings::kOthersKey},
        {patchBox, &ProgramSettings::kPatchKey},
    }};
    // Each box is ticked from the stored value (0 when none is stored) before its toggled signal
    // is connected. Loading the settings therefore writes nothing back.
    for (const auto& [box, key] : remembered) {
        box->setChecked(ProgramSettings::getInt(ProgramSettings::kLoadUnitsSection, *key, 0) != 0);
        connect(box, &QCheckBox::toggled, this, [key](bool ticked) {
            ProgramSettings::save(ProgramSettings::kLoadUnitsSection, *key,
                                  ticked ? QStringLiteral("1") : QStringLiteral("0"));
        });
    }

    // gamesList has to exist before showChosenGame runs at the end of the constructor.
    buildGamesList(games);

    connect(driveList, &QComboBox::activated, this, [this] { onDriveChosen(); });
    connect(folderList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { onFolderActivated(item); });

    // Drive, folder, file list and archive list start at the game folder (the current folder
    // when the program was started from one), or else at the process's current folder.
    fillDriveList();
    // When the chosen folder is empty or unreadable, the process's current folder is used instead.
    QString start = chosenGameFolder([&games] { return games; });
    if (start.isEmpty() || !isReadableFolder(start)) start = QDir::currentPath();
    // If even that folder is unreadable, folder_ stays empty. selectDriveOf and fillFolderList
    // then return at once, and gameFiles keeps no path.
    if (isReadableFolder(start)) {
        // Cleaned and absolute, so later comparisons with folder_ in onFolderActivated and
        // onGameClicked compare like with like.
        folder_ = QDir::cleanPath(QDir(start).absolutePath());
        gameFiles.setPath(pathFromQt(folder_));
    }
    // These steps run in this order because each of them reads folder_ or gameFiles as set just
    // above.
    selectDriveOf(folder_);
    fillFolderList();
    fillArchiveList();
    showChosenGame();
}

void LoadUnitsDialog::buildGamesList(const std::vector<extract::FoundGame>& games) {
    // gamesBox is a child of the dialog, not of body, and sits below body, starting at kGamesTop.
    gamesBox = frame(this, QStringLiteral("Games found"), dialogRect(60, kGamesTop, 7935, kGamesHeight - 45));
    auto* layout = new QVBoxLayout(gamesBox);
    layout->setContentsMargins(8, 4, 8, 8);
    gamesList = new QTreeWidget(gamesBox);
    gamesList->setColumnCount(2);
    gamesList->setHeaderHidden(true);
    gamesList->setRootIsDecorated(false);
    gamesList->setColumnWidth(0, dialogPixels(2400));
    for (const extract::FoundGame& game : games) {
        const QString folder = QDir::toNativeSeparators(pathToQt(game.folder));
        auto* item = new QTreeWidgetItem(gamesList, {toQt(game.foundBy), folder});
        // The text shows native separators. The role keeps the path as Qt spells it, which is what
        // onGameClicked and showChosenGame read.
        item->setData(0, Qt::UserRole, pathToQt(game.folder));
        item->setToolTip(0, folder);
        item->setToolTip(1, folder);
    }
    noGamesLabel = new QLabel(QStringLiteral("No game found in the usual places: pick the folder that holds "
                                             "totala.exe above."),
                              gamesBox);
    noGamesLabel->setWordWrap(true);
    layout->addWidget(gamesList);
    layout->addWidget(noGamesLabel);
    // Exactly one of the list and the label is visible, depending on whether any game was found.
    gamesList->setVisible(!games.empty());
    noGamesLabel->setVisible(games.empty());
    // One click opens a game's folder, as does Enter on it.
    connect(gamesList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { onGameClicked(item); });
    // itemActivated covers Enter, so the keyboard reaches the same handler as a click.
    connect(gamesList, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { onGameClicked(item); });
}

void LoadUnitsDialog::onGameClicked(QTreeWidgetItem* item) {
    if (item == nullptr) return;
    const QString folder = item->data(0, Qt::UserRole).toString();
    // Clicking the game already open does nothing.
    if (folder == folder_) return;
    // On failure the selection is set back to the game of the unchanged folder, or cleared when
    // that folder is not one of the games found.
    if (!openFolder(folder)) {
        prompts_.message(to8bit(QDir::toNativeSeparators(folder)) + " cannot be read.",
                         "Select TA Directory");
        showChosenGame();
    }
}

void LoadUnitsDialog::showChosenGame() {
    // Signals are blocked while the selection is changed from code.
    const QSignalBlocker block(gamesList);
    gamesList->clearSelection();
    gamesList->setCurrentItem(nullptr);
    for (int row = 0; row < gamesList->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = gamesList->topLevelItem(row);
        std::error_code ec;
        // equivalent() compares the files themselves, so a trailing separator or a link still
        // matches. With the error_code overload, a missing path gives false instead of throwing.
        if (std::filesystem::equivalent(pathFromQt(item->data(0, Qt::UserRole).toString()),
                                        pathFromQt(folder_), ec)) {
            gamesList->setCurrentItem(item);
            return;
        }
    }
}

LoadUnitsDialog::~LoadUnitsDialog() = default;

// Uses width(), so it runs after setFixedSize.
void LoadUnitsDialog::buildToolbar() {
    toolBar = new QFrame(this);
    toolBar->setGeometry(0, 0, width(), dialogPixels(kToolbarHeight));

    // Created before the buttons; the raise() at the end keeps it above them.
    deleteOldBox = checkBox(
        toolBar, QStringLiteral("Delete old unit data "),
        QStringLiteral("Deletes any currently stored unit profiles and information before extracting"),
        dialogRect(3300, 180, 1755, 255));

    // The dialog's three commands, each an action shown by a tool button.
    const auto command = [this](const char* caption, const char* toolTip, const char* picture) {
        auto* action =
            new QAction(toolPicture(QString::fromLatin1(picture)), QString::fromLatin1(caption), this);
        action->setIconText(action->text());  // the button's caption, trailing blank and all
        action->setToolTip(QString::fromLatin1(toolTip));
        auto* button = new QToolButton(toolBar);
        button->setDefaultAction(action);
        button->setIconSize(QSize(24, 24));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        return std::pair{action, button};
    };
    // Each call returns the action and its button as a pair, unpacked into the members.
    std::tie(extractAction, extractButton) = command("Extract ", "Extract unit information ", "Refresh");
    std::tie(closeAction, closeButton) = command("Close", "Close the window", "Exit");
    std::tie(advancedAction, advancedButton) =
        command("Advanced", "Allow unit file to be selected manually", "Edit");
    // Checkable, so isChecked() tells whether the archive list replaces the options.
    advancedAction->setCheckable(true);
    connect(extractAction, &QAction::triggered, this, [this] { onExtract(); });
    connect(closeAction, &QAction::triggered, this, [this] { onClose(); });
    connect(advancedAction, &QAction::triggered, this, [this] { onAdvancedToggled(); });

    // Left to right: Extract, a separator, Close, the placeholder that holds "Delete old unit
    // data ", Advanced and a closing separator.
    const int buttonHeight = dialogPixels(kToolbarHeight) - 2;
    // place() lays widgets from left to right, each taking the toolbar's height less 2 and moving
    // x on by its width.
    int x = 2;
    const auto place = [&](QWidget* widget, int width) {
        widget->setGeometry(x, 1, width, buttonHeight);
        x += width;
    };
    const auto separator = [&] {
        auto* line = new QFrame(toolBar);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        place(line, 8);
    };
    place(extractButton, extractButton->sizeHint().width());
    separator();
    place(closeButton, closeButton->sizeHint().width());
    // x jumps past the check box. right() is its last pixel column, so +9 leaves an 8-pixel gap.
    // Example: if Close ends at 150 and the box's right edge is 400, Advanced starts at 409.
    x = std::max(x + 8, deleteOldBox->geometry().right() + 9);
    place(advancedButton, advancedButton->sizeHint().width());
    separator();
    // Raised because the buttons were created after the box and would otherwise be drawn over it.
    deleteOldBox->raise();
}

// The root path is stored as each entry's data and shown with native separators.
void LoadUnitsDialog::fillDriveList() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Only folders: a container may mount single files too.
        if (volume.isValid() && volume.isReady() && QFileInfo(volume.rootPath()).isDir()) {
            roots.append(volume.rootPath());
        }
    }
    // A root mounted more than once appears only once, and the list is sorted.
    roots.removeDuplicates();
    std::sort(roots.begin(), roots.end());
    for (const QString& root : roots)
        driveList->addItem(QDir::toNativeSeparators(root), root);
}

// Finds the volume that holds `folder`. A root that is not yet listed is added. If the root is
// empty, index stays −1, which leaves no drive selected.
void LoadUnitsDialog::selectDriveOf(const QString& folder) {
    if (folder.isEmpty()) return;
    const QString root = QStorageInfo(folder).rootPath();
    int index = driveList->findData(root);
    if (index < 0 && !root.isEmpty()) {
        driveList->addItem(QDir::toNativeSeparators(root), root);
        index = driveList->count() - 1;
    }
    driveList->setCurrentIndex(index);
}

// Lists each ancestor with an open-folder icon, indented two spaces per level, then the subfolders
// one level deeper. Example: "/home/u" gives "/", "  home", "    u", and below u its subfolders at
// six spaces.
void LoadUnitsDialog::fillFolderList() {
    folderList->clear();
    if (folder_.isEmpty()) return;
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QStringList chain = foldersDownTo(folder_);
    int depth = 0;
    for (const QString& folder : chain) {
        const QString name =
            QDir(folder).isRoot() ? QDir::toNativeSeparators(folder) : QFileInfo(folder).fileName();
        auto* item = new QListWidgetItem(open, QString(depth * 2, QLatin1Char(' ')) + name, folderList);
        item->setData(Qt::UserRole, folder);
        ++depth;
    }
    // The current row is folder_ itself, the last of its chain.
    folderList->setCurrentRow(folderList->count() - 1);
    const QDir current(folder_);
    for (const QString& name :
         current.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(closed, QString(depth * 2, QLatin1Char(' ')) + name, folderList);
        item->setData(Qt::UserRole, current.absoluteFilePath(name));
    }
}

// folder_ is set before the lists are rebuilt, since fillFolderList, selectDriveOf and
// onFolderChanged all read it.
bool LoadUnitsDialog::openFolder(const QString& folder) {
    if (!isReadableFolder(folder)) return false;
    folder_ = QDir::cleanPath(QDir(folder).absolutePath());
    fillFolderList();
    selectDriveOf(folder_);
    onFolderChanged();
    return true;
}

// Activating the folder already shown does nothing; an unreadable folder only brings a message.
void LoadUnitsDialog::onFolderActivated(QListWidgetItem* item) {
    if (item == nullptr) return;
    const QString folder = item->data(Qt::UserRole).toString();
    if (folder == folder_) return;
    if (!openFolder(folder)) {
        prompts_.message(shownFolder(folder) + " cannot be read.", "Select TA Directory");
    }
}

// A drive that cannot be read brings a message, and the combo box goes back to the drive of the
// unchanged folder.
void LoadUnitsDialog::onDriveChosen() {
    const QString root = driveList->currentData().toString();
    if (openFolder(root)) return;
    prompts_.message("The drive " + shownFolder(root) + " cannot be read.", "Select TA Directory");
    selectDriveOf(folder_);
}

// gameFiles moves to the new folder before the archive list is rebuilt from it.
void LoadUnitsDialog::onFolderChanged() {
    gameFiles.setPath(pathFromQt(folder_));
    fillArchiveList();
    showChosenGame();
}

void LoadUnitsDialog::fillArchiveList() {
    archiveList->clear();
    for (const std::string& name : extract::archiveNames(gameFiles)) {
        auto* item = new QListWidgetItem(fromFileName(name), archiveList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The raw bytes of the name are kept, so the run gets the exact name whatever the shown
        // text decoded to.
        item->setData(Qt::UserRole, QByteArray::fromStdString(name));
    }
}

QString LoadUnitsDialog::statusText() const { return statusText_->text(); }

// The run's text goes through the same decoding as the file names.
void LoadUnitsDialog::setStatusText(const std::string& text) { statusText_->setText(fromFileName(text)); }

// Escape follows the same path as "Close", so it is refused during a run.
void LoadUnitsDialog::reject() { onClose(); }

// processEvents can run code that closes or destroys the dialog. The QPointer notices destruction,
// and unloaded_ notices a close by onClose or a restart.
bool LoadUnitsDialog::letPendingEventsRun() {
    const QPointer<LoadUnitsDialog> self(this);
    QCoreApplication::processEvents();
    return self != nullptr && !unloaded_;
}

void LoadUnitsDialog::onExtract() {
    // The extraction holds one archive at a time: no second run while one is under way, also
    // not one that started during the wait.
    if (running() || !letPendingEventsRun() || running()) return;
    if (!extract::confirmTaDirectory(gameFiles, prompts_)) return;
    // "Delete old unit data " alone counts as something to do.
    if (!somethingTicked() && !deleteOldBox->isChecked()) {
        prompts_.message(std::string(kTickWhatToExtractText), kNothingTickedTitle);
        return;
    }
    runExtraction();
}

bool LoadUnitsDialog::somethingTicked() const {
    // Outside Advanced, only the four options count; under Advanced, only the checked archives.
    if (!advancedAction->isChecked()) {
        return originalBox->isChecked() || coreContingencyBox->isChecked() || othersBox->isChecked() ||
               patchBox->isChecked();
    }
    for (int row = 0; row < archiveList->count(); ++row) {
        if (archiveList->item(row)->checkState() == Qt::Checked) return true;
    }
    return false;
}

// unloaded_ is set before done(), so code still on the stack sees a false result from
// letPendingEventsRun.
void LoadUnitsDialog::onClose() {
    if (!letPendingEventsRun() || running()) return;
    unloaded_ = true;
    done(QDialog::Rejected);
}

void LoadUnitsDialog::onAdvancedToggled() {
    if (!letPendingEventsRun()) return;
    // "Close" stays disabled for as long as a run lasts, whatever else is clicked meanwhile.
    if (!running()) closeAction->setEnabled(true);
    optionsBox->setVisible(!advancedAction->isChecked());
}

// Both commands stay disabled until run_.run returns. Meanwhile the events it processes can still
// change the widgets, but those changes reach only the next run.
void LoadUnitsDialog::runExtraction() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    extractAction->setEnabled(false);
    closeAction->setEnabled(false);

    // The run keeps the folder, the choices and the list as they are now; what the user changes
    // during the run's waits counts for the next run.
    const extract::ExtractionChoice choice{
        .deleteOld = deleteOldBox->isChecked(),
        .original = originalBox->isChecked(),
        .cc = coreContingencyBox->isChecked(),
        .others = othersBox->isChecked(),
        .patch = patchBox->isChecked(),
        .advanced = advancedAction->isChecked(),
    };
    // One entry per row, in list order, holding the name's bytes and whether it is checked.
    std::vector<extract::ArchiveListItem> list;
    for (int row = 0; row < archiveList->count(); ++row) {
        const QListWidgetItem* item = archiveList->item(row);
        list.push_back(
            {item->data(Qt::UserRole).toByteArray().toStdString(), item->checkState() == Qt::Checked});
    }
    // Blocks until the run ends, passing each status text on to the status bar.
    const extract::ExtractionOutcome outcome = run_.run(
        gameFiles.path(), choice, std::move(list), [this](const std::string& text) { setStatusText(text); });

    extractAction->setEnabled(true);
    closeAction->setEnabled(true);
    QApplication::restoreOverrideCursor();

    // Refused, or cancelled at the deletion question: nothing happened.
    if (!outcome.started || outcome.cancelled) return;
    // Shown before the restart message, and while the dialog stays open after a run without it.
    sourcesPanel->setWholeText(toQt(extract::runSummaryText(outcome.sources)));
    // "Save AI" opens in this game's "ai" folder from now on.
    ProgramSettings::save(ProgramSettings::kPathsSection, ProgramSettings::kGameFolderKey, folder_);
    // A run that started but extracted nothing and failed no write gets a message instead.
    if (!outcome.processed && !outcome.writeFailure) {
        prompts_.message("No archive was extracted: with the options chosen, none was found in " +
                             shownFolder(folder_) + ".",
                         "Load Units");
        return;
    }
    if (!outcome.restartRequired()) return;
    prompts_.message(extract::kRestartText, extract::kRestartTitle);
    // restart_ may destroy the dialog; the QPointer tells whether done() can still be called.
    const QPointer<LoadUnitsDialog> self(this);
    // Set first, so any letPendingEventsRun reached during restart_ returns false.
    unloaded_ = true;
    if (restart_) restart_();
    if (self != nullptr) done(QDialog::Accepted);
}

}  // namespace velmora::ui
