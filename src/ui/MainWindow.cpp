// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"

#include "core/Catalogue.h"
#include "core/DeferredFlush.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "extract/UnitSources.h"
#include "profile/AiText.h"
#include "profile/AiTextCheck.h"
#include "profile/CategoryLines.h"
#include "profile/CategoryOverrides.h"
#include "profile/ProfileTransfer.h"
#include "profile/ShownUnits.h"
#include "profile/Startup.h"
#include "profile/UnitProfile.h"
#include "ui/AboutDialog.h"
#include "ui/AiCompareDialog.h"
#include "ui/AiOpenDialog.h"
#include "ui/AiPreviewDialog.h"
#include "ui/CategoryLinesPane.h"
#include "ui/ElidedLabel.h"
#include "ui/GameFolders.h"
#include "ui/Icons.h"
#include "ui/LoadUnitsDialog.h"
#include "ui/OptionsDialog.h"
#include "ui/ProgramSettings.h"
#include "ui/Text8.h"
#include "ui/UiPrompts.h"
#include "ui/UnitGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace velmora::ui {
namespace {

// A tool button showing `face`; with `menu` the face runs the command and the arrow beside it
// shows the other commands.
QToolButton* addButton(QToolBar* bar, QAction* face, const QList<QAction*>& menu = {}) {
    // The button is parented to the bar and takes the face action's text, icon, tooltip and
    // enabled state through setDefaultAction. The bar then holds it through addWidget.
    auto* button = new QToolButton(bar);
    button->setDefaultAction(face);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // Without menu the button only runs its face. With MenuButtonPopup a click on the face runs it
    // and the arrow opens the menu. A null entry becomes a separator, which buildToolbars uses to
    // group the Save AI menu.
    if (!menu.isEmpty()) {
        auto* items = new QMenu(button);
        for (QAction* action : menu) {
            if (action == nullptr) {
                items->addSeparator();
            } else {
                items->addAction(action);
            }
        }
        button->setMenu(items);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    bar->addWidget(button);
    return button;
}

// The window's title; the working text's name follows it.
const QString kWindowTitle = QStringLiteral("Total Annihilation Velmora -  v2.0");

// The title of the re-categorising question and of its errors.
constexpr std::string_view kRecategoriseTitle = "Assign Unit a New Category";

// The status bar's first panel while no unit is described.
const QString kSelectedUnitCaption = QStringLiteral("Selected Unit");
// How long a message of a command that worked ("Exported to ...") stays in the status bar.
constexpr int kStatusMessageTime = 10000;

// The hourglass for as long as it lives.
struct Hourglass {
    // The cursor is set in the constructor and restored in the destructor, so any return or
    // exception out of the scope restores it. Qt keeps override cursors on a stack, and with
    // copying deleted each instance restores exactly the one it pushed.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace

// Builds the whole window but loads no data: start() later fills the lists and brings back the
// last view. updateTitle reads the working text from the settings, so the title names it from the
// first paint.
MainWindow::MainWindow(core::AppFolder appFolder, UiPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), appFolder_(std::move(appFolder)), prompts_(prompts) {
    updateTitle();
    setWindowIcon(programIcon());
    resize(9390 / 15, 7245 / 15);
    // createCommands must run before buildToolbars, which puts commands_ on the buttons.
    // buildToolbars must run before the connections below, since it creates sideList.
    createCommands();
    buildToolbars();

    auto* client = new QWidget(this);
    auto* clientLayout = new QHBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);

    auto* categoryPane = new QWidget(client);
    categoryPane->setFixedWidth(3045 / 15);
    auto* pane = new QVBoxLayout(categoryPane);
    pane->setContentsMargins(8, 8, 8, 8);
    auto* categoriesLabel = new QLabel(QStringLiteral("Unit Categories"), categoryPane);
    categoriesLabel->setAlignment(Qt::AlignCenter);
    categoryList = new QListWidget(categoryPane);
    selectionProgress_ = new QProgressBar(categoryPane);
    selectionProgress_->setFixedHeight(13);
    // Its room stays while it is hidden, so the list does not move when a selection is read.
    QSizePolicy keepRoom = selectionProgress_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    selectionProgress_->setSizePolicy(keepRoom);
    selectionProgress_->setTextVisible(false);
    selectionProgress_->hide();
    pane->addWidget(categoriesLabel);
    pane->addWidget(categoryList, 1);
    pane->addWidget(selectionProgress_);
    // The pane calls back here. Choosing an AI category word shows the units that word reaches,
    // and a slider change stores the weight and limit through setCategoryLines.
    categoryLines = new CategoryLinesPane(categoryPane);
    categoryLines->onChosen = [this] { onAiWordChosen(); };
    categoryLines->onSet = [this](const std::optional<std::string>& weight,
                                  const std::optional<std::string>& limit) {
        setCategoryLines(weight, limit);
    };
    // In a small window the pane scrolls, rather than make the window's least height greater.
    auto* categoryLinesArea = new QScrollArea(categoryPane);
    categoryLinesArea->setWidget(categoryLines);
    categoryLinesArea->setWidgetResizable(true);
    categoryLinesArea->setFrameShape(QFrame::NoFrame);
    categoryLinesArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    categoryLinesArea->setMinimumHeight(0);
    pane->addWidget(categoryLinesArea, 2);
    clientLayout->addWidget(categoryPane);

    auto* unitPane = new QWidget(client);
    auto* unitLayout = new QVBoxLayout(unitPane);
    unitLayout->setContentsMargins(0, 4, 0, 0);
    unitLayout->setSpacing(2);
    searchField = new QLineEdit(unitPane);
    searchField->setPlaceholderText(QStringLiteral("Find units by name, key or description (Ctrl+F)"));
    searchField->setClearButtonEnabled(true);
    // The filter lets eventFilter hand the Undo and Redo keys to the window and make Escape empty
    // the field.
    searchField->installEventFilter(this);
    // The difficulty beside the search field: the sliders show and set its values.
    auto* findRow = new QHBoxLayout;
    findRow->setContentsMargins(0, 0, 8, 0);  // clear of the window's edge
    findRow->addWidget(searchField, 1);
    allSidesBox = new QCheckBox(QStringLiteral("&All sides"), unitPane);
    allSidesBox->setToolTip(
        QStringLiteral("Search the units of every side, not only those of the side chosen (Alt+A)"));
    // Tab goes on from the search field to the difficulty; Alt+A ticks the box.
    allSidesBox->setFocusPolicy(Qt::ClickFocus);
    // In a narrow window its words give way before the grid does; the box itself stays.
    allSidesBox->setMinimumWidth(allSidesBox->fontMetrics().height());
    findRow->addWidget(allSidesBox);
    findRow->addSpacing(8);
    auto* difficultyLabel = new QLabel(QStringLiteral("Difficulty"), unitPane);
    difficultyList = new QComboBox(unitPane);
    difficultyList->addItems(
        {QStringLiteral("All"), QStringLiteral("Easy"), QStringLiteral("Medium"), QStringLiteral("Hard")});
    difficultyList->setToolTip(
        QStringLiteral("The difficulty whose weights and limits the sliders show and set; All sets "
                       "every difficulty. Cells outlined in orange differ by difficulty."));
    difficultyLabel->setBuddy(difficultyList);
    difficultyNote = new QLabel(unitPane);
    findRow->addWidget(difficultyLabel);
    findRow->addWidget(difficultyList);
    findRow->addWidget(difficultyNote);
    unitLayout->addLayout(findRow);
    // Stretch 1 gives the grid the rest of the unit pane's height under the search row. It gives
    // the unit pane the rest of the width beside the fixed-width category pane.
    unitGrid_ = new UnitGrid(*this, appFolder_, prompts_, unitPane);
    unitLayout->addWidget(unitGrid_, 1);
    clientLayout->addWidget(unitPane, 1);
    setCentralWidget(client);

    selectedUnitPanel = new QLabel(kSelectedUnitCaption, this);
    selectedUnitPanel->setMinimumWidth(1440 / 15);
    unitCountPanel = new QLabel(this);
    unitCountPanel->setMinimumWidth(1440 / 15);
    noticePanel = new QLabel(this);
    // The two normal panels are covered while showMessage shows a temporary message. The permanent
    // notice and sources panels at the right stay visible. The unit count panel takes the spare
    // width.
    statusBar()->addWidget(selectedUnitPanel, 0);
    statusBar()->addWidget(unitCountPanel, 1);
    statusBar()->addPermanentWidget(noticePanel);
    sourcesPanel = new ElidedLabel(this);
    statusBar()->addPermanentWidget(sourcesPanel);

    // activated fires only on a user's choice, not on setCurrentIndex. That is why reload and
    // chooseSide call onSideChosen themselves after changing the side.
    connect(sideList, &QComboBox::activated, this, [this] { onSideChosen(); });
    // The grid follows the current category, chosen by mouse or keys alike; during a search a
    // click on the category it left shows that category again.
    connect(categoryList, &QListWidget::currentRowChanged, this, [this] { onCategoryChosen(); });
    // A click on the row that is already current emits no currentRowChanged, and
    // showCategoryChoice leaves that row current but unselected during a search. The clicked and
    // activated signals catch that case. Without a search they do nothing, so one click does not
    // show the category twice.
    for (auto chosen : {&QListWidget::itemClicked, &QListWidget::itemActivated}) {
        connect(categoryList, chosen, this, [this] {
            if (!searchField->text().isEmpty()) onCategoryChosen();
        });
    }
    connect(searchField, &QLineEdit::textChanged, this, [this] { onSearchEdited(); });
    // Only a search spans sides, so the box changes nothing while the search text is empty.
    connect(allSidesBox, &QCheckBox::toggled, this, [this] {
        if (!searchField->text().isEmpty()) onSearchEdited();
    });
    // A new difficulty shows or hides the note, makes the grid show that difficulty's values, and
    // moves the category sliders to match.
    connect(difficultyList, &QComboBox::currentIndexChanged, this, [this] {
        showDifficultyNote();
        unitGrid_->setDifficulty(difficulty());
        showCategoryLines();
    });
    // The note starts out matching the combo's first entry, All. The Undo and Redo commands take
    // their enabled state and tooltips from the history.
    showDifficultyNote();
    updateUndoCommands();

    // Where and how large the window was when the program last ended.
    const QString geometry =
        ProgramSettings::get(ProgramSettings::kWindowSection, ProgramSettings::kGeometryKey, {});
    // rememberView stores the geometry as base64 text in Latin-1. A missing setting keeps the size
    // set above.
    if (!geometry.isEmpty()) restoreGeometry(QByteArray::fromBase64(geometry.toLatin1()));
}

MainWindow::~MainWindow() = default;

// Each command is owned by the window. With run null nothing is connected here, and createCommands
// wires a lambda itself. An empty toolTip leaves Qt's default tooltip, which is the action's text.
QAction* MainWindow::command(const QString& text, const QString& toolTip, const QIcon& icon,
                             const QKeySequence& shortcut, void (MainWindow::*run)()) {
    auto* action = new QAction(icon, text, this);
    if (!toolTip.isEmpty()) action->setToolTip(toolTip);
    action->setShortcut(shortcut);
    if (run != nullptr) connect(action, &QAction::triggered, this, run);
    addAction(action);  // its shortcut works wherever the focus is in the window
    return action;
}

void MainWindow::createCommands() {
    MainCommands& c = commands_;
    c.loadUnits = command(QStringLiteral("Load Units"), QStringLiteral("Load TA unit data"),
                          toolIcon(ToolIcon::LoadUnits), QKeySequence(Qt::CTRL | Qt::Key_L),
                          &MainWindow::openLoadUnits);
    // Options has no icon or tooltip, and its single shortcut is set just below.
    c.options = command(QStringLiteral("Options"), {}, {}, {}, &MainWindow::openOptions);
    // The desktop's Preferences keys, and Ctrl+, where it has none.
    QList<QKeySequence> preferences = QKeySequence::keyBindings(QKeySequence::Preferences);
    const QKeySequence comma(Qt::CTRL | Qt::Key_Comma);
    if (!preferences.contains(comma)) preferences.append(comma);
    c.options->setShortcuts(preferences);
    c.refresh = command(QStringLiteral("Refresh"), QStringLiteral("Refresh unit data"),
                        toolIcon(ToolIcon::Refresh), QKeySequence(Qt::Key_F5), &MainWindow::refreshUnits);
    c.saveAi = command(QStringLiteral("Save AI"), QStringLiteral("Save the A.I. for use in TA"),
                       toolIcon(ToolIcon::SaveAI), QKeySequence(Qt::CTRL | Qt::Key_S), &MainWindow::saveAi);
    // Save AI As and Preview AI both run previewAiText. The preview dialog is where a new text is
    // shown, named and saved.
    c.saveAiAs = command(QStringLiteral("Save AI As..."),
                         QStringLiteral("Write a new AI text of the unit profiles, under a name you choose"),
                         {}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), &MainWindow::previewAiText);
    c.exportProfile = command(QStringLiteral("Export AI Profile"), {}, {}, {}, &MainWindow::exportProfile);
    c.importProfile = command(QStringLiteral("Import AI Profile"), {}, {}, {}, &MainWindow::importProfile);
    c.openAiText = command(QStringLiteral("Open AI Text..."),
                           QStringLiteral("Take an existing AI text into the unit profiles"), {}, {},
                           &MainWindow::openAiText);
    c.saveIntoAiText =
        command(QStringLiteral("Save Into AI Text..."),
                QStringLiteral("Write the unit profiles into an AI text you have, keeping its other lines"),
                {}, {}, &MainWindow::saveIntoAiText);
    c.compareAiText = command(
        QStringLiteral("Compare With AI Text..."),
        QStringLiteral("Where the game takes another weight or limit from another AI text than from yours"),
        {}, {}, &MainWindow::compareAiText);
    c.previewAi = command(QStringLiteral("Preview AI"), {}, {}, {}, &MainWindow::previewAiText);
    c.help = command(QStringLiteral("Help"), {}, toolIcon(ToolIcon::Help), QKeySequence(Qt::Key_F1),
                     &MainWindow::showHelp);
    c.exit = command(QStringLiteral("Exit"), QStringLiteral("Exit the program"), toolIcon(ToolIcon::Exit),
                     QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindow::endProgram);
    c.about = command(QStringLiteral("About Velmora"), {}, {}, {}, &MainWindow::showAbout);
    // The Include and Exclude faces and their menu items get no slot here. They are connected to
    // applyBoxCommand or setEveryUnitIncluded at the end of this method.
    c.include =
        command(QStringLiteral("Include"), QStringLiteral("Include all or currently displayed units "),
                toolIcon(ToolIcon::Include, false), {}, nullptr);
    c.includeAll = command(QStringLiteral("All Units"), {}, {}, {}, nullptr);
    c.includeShown = command(QStringLiteral("Currently Displayed"), {}, {}, {}, nullptr);
    c.exclude =
        command(QStringLiteral("Exclude"), QStringLiteral("Exclude all or currently displayed units "),
                toolIcon(ToolIcon::Exclude, false), {}, nullptr);
    c.excludeAll = command(QStringLiteral("All Units"), {}, {}, {}, nullptr);
    c.excludeShown = command(QStringLiteral("Currently Displayed"), {}, {}, {}, nullptr);
    c.undo = command(QStringLiteral("Undo"), QStringLiteral("Take back the last change"),
                     toolIcon(ToolIcon::Undo), QKeySequence(Qt::CTRL | Qt::Key_Z), &MainWindow::undo);
    c.redo =
        command(QStringLiteral("Redo"), QStringLiteral("Make the change taken back again"),
                toolIcon(ToolIcon::Redo), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &MainWindow::redo);
    // setShortcuts replaces the single shortcut given above with both keys. eventFilter checks
    // this whole list, so Ctrl+Y also reaches Redo from the search field.
    c.redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    c.find = command(QStringLiteral("Find Units"), {}, {}, QKeySequence(Qt::CTRL | Qt::Key_F), nullptr);
    // Selecting all the text lets the next keys replace the old search instead of adding to it.
    connect(c.find, &QAction::triggered, this, [this] {
        searchField->setFocus(Qt::ShortcutFocusReason);
        searchField->selectAll();
    });
    // The face commands and the Currently Displayed items act on the cells shown, through
    // applyBoxCommand. All Units goes to setEveryUnitIncluded, which asks before it acts.
    connect(c.include, &QAction::triggered, this,
            [this] { applyBoxCommand(profile::BoxCommand::IncludeFace); });
    connect(c.includeAll, &QAction::triggered, this, [this] { setEveryUnitIncluded(true); });
    connect(c.includeShown, &QAction::triggered, this,
            [this] { applyBoxCommand(profile::BoxCommand::IncludeCurrent); });
    connect(c.exclude, &QAction::triggered, this,
            [this] { applyBoxCommand(profile::BoxCommand::ExcludeFace); });
    connect(c.excludeAll, &QAction::triggered, this, [this] { setEveryUnitIncluded(false); });
    connect(c.excludeShown, &QAction::triggered, this,
            [this] { applyBoxCommand(profile::BoxCommand::ExcludeCurrent); });
}

// Lays out two rows of toolbars, none of them movable: the commands on the first row, then after
// the break the side choice and the include, exclude, undo and redo buttons. The button fields
// keep what addButton returns.
void MainWindow::buildToolbars() {
    const MainCommands& c = commands_;
    QToolBar* commandBar = addToolBar(QStringLiteral("Commands"));
    commandBar->setMovable(false);
    loadUnitsButton = addButton(commandBar, c.loadUnits, {c.options});
    commandBar->addSeparator();
    refreshButton = addButton(commandBar, c.refresh);
    commandBar->addSeparator();
    saveAiButton = addButton(commandBar, c.saveAi,
                             {c.saveAiAs, c.saveIntoAiText, c.openAiText, c.compareAiText, nullptr,
                              c.exportProfile, c.importProfile, nullptr, c.previewAi});
    commandBar->addSeparator();
    helpButton = addButton(commandBar, c.help);
    commandBar->addSeparator();
    exitButton = addButton(commandBar, c.exit, {c.about});
    // A blank widget of fixed width leaves space after Exit at the end of the first bar.
    auto* gap = new QWidget(commandBar);
    gap->setFixedWidth(16);
    commandBar->addWidget(gap);

    addToolBarBreak();
    QToolBar* sideBar = addToolBar(QStringLiteral("Side"));
    sideBar->setMovable(false);
    // The group box has a fixed size and no layout, and the combo is placed inside it by
    // setGeometry. A change to the box's size means moving the combo by hand.
    auto* sideBox = new QGroupBox(QStringLiteral("Select Side"), sideBar);
    sideBox->setFixedSize(2895 / 15, 675 / 15);
    sideList = new QComboBox(sideBox);
    sideList->setGeometry(120 / 15, 240 / 15, 2655 / 15, 315 / 15 + 2);
    sideList->setEditable(false);
    sideBar->addWidget(sideBox);

    QToolBar* boxBar = addToolBar(QStringLiteral("Include and exclude"));
    boxBar->setMovable(false);
    includeButton = addButton(boxBar, c.include, {c.includeAll, c.includeShown});
    boxBar->addSeparator();
    excludeButton = addButton(boxBar, c.exclude, {c.excludeAll, c.excludeShown});
    boxBar->addSeparator();
    undoButton = addButton(boxBar, c.undo);
    redoButton = addButton(boxBar, c.redo);
}

// currentText is empty while no side is current, which is index -1 as reload leaves it. Callers
// treat an empty result as no side chosen.
std::string MainWindow::chosenSide() const { return to8bit(sideList->currentText()); }

// Index 0 is All and gives nullopt, as does -1 from an empty combo. Index 2 (Medium) gives
// kDifficulties[1]. setDifficulty maps the other way by adding 1 to the enum's value.
std::optional<profile::Difficulty> MainWindow::difficulty() const {
    const int chosen = difficultyList->currentIndex();
    if (chosen <= 0) return std::nullopt;
    return profile::kDifficulties[static_cast<std::size_t>(chosen - 1)];
}

void MainWindow::setDifficulty(std::optional<profile::Difficulty> difficulty) {
    difficultyList->setCurrentIndex(difficulty ? static_cast<int>(*difficulty) + 1 : 0);
}

// An empty text puts the caption back, so a caller can reset the panel by passing nothing.
void MainWindow::setSelectedUnitText(const QString& text) {
    selectedUnitPanel->setText(text.isEmpty() ? kSelectedUnitCaption : text);
}

void MainWindow::setUnitCount(int count) {
    unitCountPanel->setText(QStringLiteral("Units: ") + QString::number(count));
    // Every selection ends here: the grid says what to do when it shows nothing.
    updateHint();
}

// The checks run in order and the first that holds wins: no sides loaded, any unit shown (no
// hint), a search over every side, no side chosen, a search in one side, no category. Example: a
// side is chosen, the search is "xyz", the box is unticked and nothing is found, so the fifth
// branch names the side. With an AI word chosen and no units shown, none holds and the hint stays
// empty.
void MainWindow::updateHint() {
    QString hint;
    if (sideList->count() == 0) {
        hint = QStringLiteral("No units yet: press Load Units to extract the units from the game folder.");
    } else if (unitGrid_->unitCount() > 0) {
        hint.clear();
    } else if (!searchField->text().isEmpty() && searchesEverySide()) {
        hint = QStringLiteral("No unit of any side has \"%1\" in its name, unit key or description.")
                   .arg(searchField->text());
    } else if (chosenSide().empty()) {
        hint = QStringLiteral("Choose a side on the left");
    } else if (!searchField->text().isEmpty()) {
        hint = QStringLiteral(
                   "No unit of %1 has \"%2\" in its name, unit key or description. "
                   "Tick \"All sides\" to search every side.")
                   .arg(sideList->currentText(), searchField->text());
    } else if (categoryList->currentItem() == nullptr) {
        hint = QStringLiteral("Choose a category on the left");
    }
    unitGrid_->setHint(hint);
}

// Only the argument order changes: prompts_.message takes the text before the title.
void MainWindow::reportError(std::string_view title, const std::string& text) {
    prompts_.message(text, title);
}

void MainWindow::start() {
    // The grid made its drawing surface when it was created; without one no picture can show.
    if (!unitGrid_->surfaceReady()) {
        prompts_.message("The memory for the graphics window could not be initialized.", "Unit Pictures");
        endProgram();
        return;
    }
    // reload fills the side list first, because restoreView can only choose a side and category
    // the lists already hold.
    reload();
    restoreView();
}

// The order matters. Restoring the side refills the category list through onSideChosen, so the
// category must be restored after the side or its choice would be cleared.
std::vector<MainWindow::RememberedChoice> MainWindow::rememberedChoices() {
    return {
        {ProgramSettings::kDifficultyKey, [this] { return difficultyList->currentText(); },
         [this](const QString& difficulty) {
             // Case is ignored. A stored name that is not in the list leaves the current
             // difficulty as it is.
             const int index = difficultyList->findText(difficulty, Qt::MatchFixedString);
             if (index >= 0) difficultyList->setCurrentIndex(index);
         }},
        {ProgramSettings::kSideKey, [this] { return sideList->currentText(); },
         [this](const QString& side) { chooseSide(side); }},
        {ProgramSettings::kCategoryKey,
         [this] {
             return categoryList->currentItem() != nullptr ? categoryList->currentItem()->text() : QString();
         },
         [this](const QString& category) { chooseCategory(category); }},
    };
}

// Empty values are saved too, for example when no category is current. restoreView skips them, so
// the next start leaves that choice alone.
void MainWindow::rememberView() {
    using namespace ProgramSettings;
    save(kWindowSection, kGeometryKey, QString::fromLatin1(saveGeometry().toBase64()));
    for (const RememberedChoice& choice : rememberedChoices()) {
        save(kWindowSection, choice.key, choice.current());
    }
}

void MainWindow::restoreView() {
    for (const RememberedChoice& choice : rememberedChoices()) {
        const QString value = ProgramSettings::get(ProgramSettings::kWindowSection, choice.key, {});
        if (!value.isEmpty()) choice.restore(value);
    }
}

// An exact match is tried before a case-insensitive one. A disabled list (no usable store) is left
// as it is. onSideChosen is called here because setCurrentIndex does not emit activated.
void MainWindow::chooseSide(const QString& side) {
    int index = sideList->findText(side, Qt::MatchExactly);
    if (index < 0) index = sideList->findText(side, Qt::MatchFixedString);
    if (index < 0 || !sideList->isEnabled()) return;
    sideList->setCurrentIndex(index);
    onSideChosen();
}

// As in chooseSide, an exact match comes first. Of several matches the first in the list is taken,
// and no match leaves the current row unchanged.
void MainWindow::chooseCategory(const QString& category) {
    auto items = categoryList->findItems(category, Qt::MatchExactly);
    if (items.isEmpty()) items = categoryList->findItems(category, Qt::MatchFixedString);
    if (!items.isEmpty()) categoryList->setCurrentItem(items.front());  // shows it, as a click does
}

// The side and category lists and every AI text and profile command follow the store's usability.
// Refresh and the include and exclude commands follow the chosen side instead, in onSideChosen.
void MainWindow::setBrowsingEnabled(bool enabled) {
    sideList->setEnabled(enabled);
    categoryList->setEnabled(enabled);
    // Without a usable store there is no AI text and no profile to export or import.
    for (QAction* action :
         {commands_.saveAi, commands_.saveAiAs, commands_.exportProfile, commands_.importProfile,
          commands_.openAiText, commands_.saveIntoAiText, commands_.compareAiText, commands_.previewAi})
        action->setEnabled(enabled);
}

// Rebuilds everything shown from the disk. startUp reports the sides, whether the store is usable,
// and any problems. The index pointer is fetched again, the taken decisions are marked stale, and
// the side list is filled with no side chosen.
void MainWindow::reload() {
    sideList->clear();
    categoryList->clear();
    // The version stamp, the units folder and its index, the overrides and the side scan.
    core::FileList listing;
    const profile::StartupState state = profile::startUp(appFolder_, listing);
    units_ = &core::UnitIndex::of(appFolder_);
    takenChanged();
    setBrowsingEnabled(state.usable);
    for (const std::string& side : state.sides)
        sideList->addItem(toQt(side));
    // Adding to an empty combo makes its first item current, and -1 undoes that. No side shows
    // until the user or restoreView picks one, and onSideChosen meanwhile clears the grid and
    // disables the side commands.
    sideList->setCurrentIndex(-1);
    onSideChosen();
    // The notice shows only when sides exist but there is no game palette. With no sides, the hint
    // already asks the user to load units.
    noticePanel->setText(
        !state.sides.empty() && !unitGrid_->hasGamePalette()
            ? QStringLiteral("No game palette (palette.dat): pictures show their own colours. "
                             "Extract once with \"Original Units\" to get it.")
            : QString());
    // The record of the last extraction: a run in this window ends with the restart, so its
    // counts show here at the next start.
    const extract::UnitSources sources = extract::readUnitSources(appFolder_);
    sourcesPanel->setWholeText(sources.lastRun ? toQt(extract::runSummaryText(*sources.lastRun)) : QString());
    unitGrid_->setUnitSources(sources);
    // Only the first problem is shown, so one startup does not raise a chain of messages.
    if (!state.problems.empty()) reportError("Unit Data", state.problems.front().describe());
}

// Everything that depends on the side is made again: the grid is emptied, the caption reset, the
// category list refilled, and the AI category words read for the side (none without a side).
// setUnitCount then reports the emptied grid and picks the hint.
void MainWindow::onSideChosen() {
    Hourglass hourglass;
    unitGrid_->clear();
    selectedUnitPanel->setText(kSelectedUnitCaption);
    fillCategoryList(chosenSide());
    categoryLines->setWords(chosenSide().empty() ? std::vector<std::string>{}
                                                 : profile::aiCategoryWords(units(), chosenSide()));
    setUnitCount(unitGrid_->unitCount());
    const bool sideChosen = !chosenSide().empty();
    for (QAction* action :
         {commands_.refresh, commands_.include, commands_.includeAll, commands_.includeShown,
          commands_.exclude, commands_.excludeAll, commands_.excludeShown}) {
        action->setEnabled(sideChosen);
    }
    // A search under way goes on over the new side.
    if (sideChosen && !searchField->text().isEmpty()) showChosenUnits();
}

// The index is fetched once and cached. reload fetches the pointer again after startUp has run.
core::UnitIndex& MainWindow::units() {
    if (units_ == nullptr) units_ = &core::UnitIndex::of(appFolder_);
    return *units_;
}

void MainWindow::refreshUnits() {
    // Every unit file is read again, so that a change by hand or by another program shows even
    // where the file's stamp does not tell it.
    (void)units().rebuild();
    // After the rebuild, the taken decisions and the side's categories, AI words and units are
    // made again. The chosen category is lost, but a search goes on.
    takenChanged();
    onSideChosen();
}

void MainWindow::fillCategoryList(const std::string& side) {
    // Filling the list is no choice of the user's.
    const QSignalBlocker block(categoryList);
    categoryList->clear();
    for (const std::string& category : core::categoriesOf(units(), side)) {
        categoryList->addItem(toQt(category));
    }
}

// A row of -1 has no item and shows nothing. The search field's signals are blocked so clearing it
// does not run onSearchEdited and a second selection. showCategoryChoice then selects the item
// again, and showChosenUnits takes the category branch.
void MainWindow::onCategoryChosen() {
    if (categoryList->currentItem() == nullptr) return;
    // Choosing a category ends a search, and the choice of an AI text word.
    {
        const QSignalBlocker block(searchField);
        searchField->clear();
    }
    categoryLines->clearChoice();
    showCategoryChoice();
    showChosenUnits();
}

// The search and category are emptied with their signals blocked, so neither runs a selection of
// its own. showChosenUnits then finds only the chosen word and shows the units it reaches.
void MainWindow::onAiWordChosen() {
    {
        const QSignalBlocker blockSearch(searchField);
        searchField->clear();
        const QSignalBlocker blockCategories(categoryList);
        categoryList->setCurrentRow(-1);
    }
    showChosenUnits();
}

// Stores the weight, the limit or both that the sliders set for the chosen AI word. They apply to
// the difficulty shown or, under All, to every difficulty. Nothing happens without a word or with
// neither value given.
void MainWindow::setCategoryLines(const std::optional<std::string>& weight,
                                  const std::optional<std::string>& limit) {
    const std::string word = categoryLines->chosenWord();
    if (word.empty() || (!weight && !limit)) return;
    const auto shown = difficulty();
    if (!shown) {
        // Under All, values set per difficulty give way to one: said first.
        const core::ProfileFile store(appFolder_.path(core::kProfileStore));
        const auto lines = profile::storedCategoryLines(store);
        const auto line = std::ranges::find_if(
            lines, [&](const profile::AiBlanketValues& set) { return core::equalsNoCase(set.word, word); });
        QStringList differing;
        for (const auto& [keyword, value] :
             {std::pair{profile::AiKeyword::Weight, &weight}, std::pair{profile::AiKeyword::Limit, &limit}}) {
            // A keyword not given, or a word with no stored line, adds nothing to the question.
            // Example: Weight is given and the stored Easy, Medium and Hard weights are 5, 5 and
            // 8, so Weight is listed as differing.
            if (!*value || line == lines.end()) continue;
            const auto& easy = line->at(keyword, profile::Difficulty::Easy);
            if (easy != line->at(keyword, profile::Difficulty::Medium) ||
                easy != line->at(keyword, profile::Difficulty::Hard))
                differing << toQt(profile::keywordOf(keyword));
        }
        if (!differing.isEmpty() &&
            prompts_.question(
                to8bit(toQt(word) + QStringLiteral(" has a ") + differing.join(QStringLiteral(" and a ")) +
                       QStringLiteral(" line per difficulty. Set one for every difficulty?")),
                "All Difficulties") != core::Prompts::Answer::Yes) {
            // Declining redraws the sliders from the store, which moves them back to the values
            // they had.
            showCategoryLines();
            return;
        }
    }
    std::optional<Error> failure;
    // The writes form one undo step. Only the first error is kept, whether it comes from a line or
    // from the batch's commit, and it is reported after the step is recorded.
    recordStep(QStringLiteral("Lines of ") + toQt(word), [&] {
        core::ProfileBatch batch;
        for (const auto& [keyword, value] :
             {std::pair{profile::AiKeyword::Weight, &weight}, std::pair{profile::AiKeyword::Limit, &limit}}) {
            if (!*value) continue;
            // shown is nullopt under All, which sets the line for every difficulty.
            auto set = profile::setCategoryLine(appFolder_, word, keyword, **value, shown);
            if (!set && !failure) failure = set.error();
        }
        if (auto written = batch.commit(); !written && !failure) failure = written.error();
    });
    if (failure)
        reportError("Set Lines", "The lines of " + word + " could not be stored.\r\n" + failure->describe());
    showCategoryLines();
}

// The unit count is passed only while the grid shows the word's units, that is with a word chosen
// and no category or search. Otherwise 0 is passed.
void MainWindow::showCategoryLines() {
    const core::ProfileFile store(appFolder_.path(core::kProfileStore));
    const bool wordShown = !categoryLines->chosenWord().empty() && categoryList->currentItem() == nullptr &&
                           searchField->text().isEmpty();
    categoryLines->showLines(profile::storedCategoryLines(store), difficulty(),
                             wordShown ? static_cast<int>(unitGrid_->unitCount()) : 0);
}

// A search edit first deselects or reselects the category, then shows the matching units. Emptying
// the search shows the category again.
void MainWindow::onSearchEdited() {
    showCategoryChoice();
    showChosenUnits();
}

void MainWindow::showCategoryChoice() {
    // The category stays current, so that the end of the search comes back to it.
    QListWidgetItem* chosen = categoryList->currentItem();
    if (chosen == nullptr) return;
    const QSignalBlocker block(categoryList);
    // The item is selected only while the search text is empty. Signals are blocked so the
    // selection change runs nothing.
    chosen->setSelected(searchField->text().isEmpty());
}

// Undo and Redo keys are filtered out of the field's ShortcutOverride and left unaccepted, so the
// line edit never claims them and the window's actions run. Escape on a field with text empties
// it, which emits textChanged and runs a new search. On an empty field Escape passes on.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchField && event->type() == QEvent::ShortcutOverride) {
        // The field would take Ctrl+Z for its own text; the stored change is what undo means here.
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (QAction* action : {commands_.undo, commands_.redo}) {
            if (action->shortcuts().contains(pressed)) {
                event->ignore();
                return true;
            }
        }
    }
    if (watched == searchField && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !searchField->text().isEmpty()) {
        searchField->clear();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Exactly one branch runs, in priority order: a search over every side; a search in the chosen
// side, which ignores the category; the current category; the chosen AI word; otherwise an empty
// grid. A result of -1 means a newer selection took over, so the count is left to that one.
void MainWindow::showChosenUnits() {
    const std::string search = to8bit(searchField->text());
    QListWidgetItem* category = categoryList->currentItem();
    int created = 0;
    // Example: with the search "tank" and All sides ticked, every side is searched. Unticked with
    // a side chosen, only that side is searched and the category is ignored.
    if (!search.empty() && searchesEverySide()) {
        created = showUnitsOfEverySide(search);
    } else if (!search.empty() && !chosenSide().empty()) {
        created = showUnits(chosenSide(), {}, search);
    } else if (search.empty() && category != nullptr) {
        created = showUnits(chosenSide(), to8bit(category->text()));
    } else if (search.empty() && !categoryLines->chosenWord().empty()) {
        created = showUnits(chosenSide(), {}, {}, categoryLines->chosenWord());
    } else {
        unitGrid_->clear();
        selectedUnitPanel->setText(kSelectedUnitCaption);
    }
    if (created >= 0) setUnitCount(created);
    showCategoryLines();
}

// Row 0 is made current with signals blocked, so onCategoryChosen does not run a second selection,
// and the category is shown here instead. An empty list leaves the grid empty with a count of 0.
void MainWindow::showFirstCategory() {
    if (categoryList->count() > 0) {
        const QSignalBlocker block(categoryList);
        categoryList->setCurrentRow(0);
    }
    unitGrid_->clear();
    int created = 0;
    if (QListWidgetItem* item = categoryList->currentItem())
        created = showUnits(chosenSide(), to8bit(item->text()));
    if (created >= 0) setUnitCount(created);
}

// With no sides loaded the box is ignored.
bool MainWindow::searchesEverySide() const { return allSidesBox->isChecked() && sideList->count() > 0; }

// The side, category and search are passed to the core selection as given. A non-empty AI word
// then narrows the result to the units profile::unitsReachedBy keeps. Returns the count shown, or
// -1.
int MainWindow::showUnits(const std::string& side, const std::string& category, const std::string& search,
                          const std::string& aiWord) {
    auto selection = core::unitsMatching(core::selectUnits(appFolder_, units(), side, category), search);
    if (!aiWord.empty()) selection = profile::unitsReachedBy(units(), std::move(selection), aiWord);
    return showSelection(std::move(selection), false);
}

// Each side's units are collected without a category and merged by file name, keeping the first
// side's entry. The search filter then runs once over the merged list.
int MainWindow::showUnitsOfEverySide(const std::string& search) {
    std::vector<core::SelectedUnit> selection;
    std::set<std::string> seen;  // a unit without a side of its own is found under every side
    for (int i = 0; i < sideList->count(); ++i) {
        for (core::SelectedUnit& unit :
             core::selectUnits(appFolder_, units(), to8bit(sideList->itemText(i)), {})) {
            if (seen.insert(unit.fileName).second) selection.push_back(std::move(unit));
        }
    }
    return showSelection(core::unitsMatching(std::move(selection), search), true);
}

// Fills the grid with a selection read together with its stored profile values. Returns the count
// shown, or -1 when the read stopped because the grid's generation changed midway.
int MainWindow::showSelection(std::vector<core::SelectedUnit> selection, bool withSides) {
    unitGrid_->clear();
    selectedUnitPanel->setText(kSelectedUnitCaption);
    const int generation = unitGrid_->generation();
    // The bar runs up to the size of the whole index, not of this selection.
    selectionProgress_->setRange(0, static_cast<int>(units().count()));
    selectionProgress_->setValue(0);
    selectionProgress_->show();
    profile::ShownUnits shown;
    std::optional<Error> storeError;
    const bool read = shown.read(
        appFolder_, selection,
        [&](std::size_t done) {
            // Only every 32nd unit updates the bar and lets events run, and the other calls return
            // at once. Example: done = 64 updates the bar, done = 65 does not.
            if (done % 32 != 0) return true;
            selectionProgress_->setValue(static_cast<int>(done));
            // A click on another side or category meanwhile runs its own selection, which empties
            // the grid: that one owns it from then on.
            QCoreApplication::processEvents();
            return unitGrid_->generation() == generation;
        },
        storeError);
    // A read that stopped leaves the grid to the newer selection and returns without touching it.
    if (!read) return -1;
    // A store error is reported through the grid, and the units that were read are still shown.
    if (storeError) unitGrid_->reportStoreError(*storeError);
    const int count = static_cast<int>(shown.size());
    unitGrid_->setUnits(std::move(shown), withSides);
    selectionProgress_->setValue(0);
    selectionProgress_->hide();
    return count;
}

// The colour callback lets the grid show a new highlight colour while the dialog is still open.
// The side is rebuilt only when the dialog reports a change.
void MainWindow::openOptions() {
    OptionsDialog dialog(
        prompts_, [this](int color) { unitGrid_->setHighlightColor(color); }, this);
    dialog.exec();
    if (!dialog.changed()) return;
    // The cells are made afresh with the new maxima; the category shown stays in view (a search
    // under way is shown again by onSideChosen).
    const QListWidgetItem* shownCategory = categoryList->currentItem();
    const QString category = shownCategory != nullptr ? shownCategory->text() : QString();
    onSideChosen();
    if (!category.isEmpty()) chooseCategory(category);
}

void MainWindow::showAbout() {
    AboutDialog about(this);
    about.exec();
}

// include is true for IncludeFace and IncludeCurrent, and the status message and the step's name
// follow it.
void MainWindow::applyBoxCommand(profile::BoxCommand command) {
    const bool include =
        command == profile::BoxCommand::IncludeFace || command == profile::BoxCommand::IncludeCurrent;
    // With nothing shown there is nothing to act on: say what the command acts on instead.
    if (unitGrid_->unitCount() == 0) {
        statusBar()->showMessage((include ? QStringLiteral("Include") : QStringLiteral("Exclude")) +
                                     QStringLiteral(" acts on the units shown: choose a category or search "
                                                    "first, or take All Units under its arrow."),
                                 kStatusMessageTime);
        return;
    }
    // The commands act on every unit shown, in view or not.
    std::vector<profile::CellBox> boxes;
    for (int i = 0; i < unitGrid_->unitCount(); ++i) {
        // Each box holds the cell's enabled flag and its included state as 1 or 0. boxChanges
        // decides from the command which cells change and to what.
        boxes.push_back({unitGrid_->cellEnabled(i), unitGrid_->isIncluded(i) ? 1 : 0});
    }
    // The cell changes run inside one recorded step, so a single Undo takes them all back. A
    // failed commit of the batch is reported.
    recordStep(include ? QStringLiteral("Include") : QStringLiteral("Exclude"), [&] {
        core::ProfileBatch batch;
        for (const profile::BoxChange& change : profile::boxChanges(command, boxes)) {
            unitGrid_->setIncluded(static_cast<int>(change.cell), change.value == 1);
        }
        if (auto written = batch.commit(); !written)
            reportError(include ? "Include" : "Exclude", written.error().describe());
    });
}

// Counts only the index entries whose names are unit definitions, leaving out any other files the
// index holds.
int MainWindow::cachedUnitCount() {
    const core::UnitIndex& index = units();
    int count = 0;
    for (std::size_t i = 0; i < index.count(); ++i) {
        if (core::isUnitDefinitionName(index.name(i))) ++count;
    }
    return count;
}

void MainWindow::setEveryUnitIncluded(bool included) {
    // Both reset every unit's weight and limit, as the game's first profile had them.
    const int units = cachedUnitCount();
    const std::string verb = included ? "Include" : "Exclude";
    // The question states the count: for 1 unit it asks about "the one unit", and for 250 units it
    // asks about "all 250 units".
    const std::string question = units == 1 ? verb + " the one unit? Its weight and limit are set to 0."
                                            : verb + " all " + std::to_string(units) +
                                                  " units? Their weights and limits are set to 0.";
    if (prompts_.question(question, verb + " All Units") != core::Prompts::Answer::Yes) return;
    {
        // The hourglass scope ends before showFirstCategory, which shows its own progress bar.
        Hourglass hourglass;
        recordStep(included ? QStringLiteral("Include All Units") : QStringLiteral("Exclude All Units"), [&] {
            if (auto done = profile::setAllUnitsIncluded(appFolder_, included); !done) {
                reportError(verb + " All Units", done.error().describe());
            }
        });
    }
    // The first category is shown afresh, since the values of every unit have changed.
    showFirstCategory();
}

// remembered is the current row plus one, so no row (-1) becomes 0. Below, max(remembered, 1) - 1
// gives back the old index, or 0. Example: row 3 gives 4, which gives index 3 again.
void MainWindow::recategoriseUnit(const std::string& unitKey) {
    const int remembered = categoryList->currentRow() + 1;
    const std::string answer = prompts_.inputWithChoices(
        "Type in the new category name for " + core::bareValue(unitKey).value_or(unitKey), kRecategoriseTitle,
        core::categoriesOf(units(), chosenSide()));
    // An empty answer, such as a cancelled input, changes nothing.
    if (answer.empty()) return;
    bool recorded = false;
    recordStep(QStringLiteral("Category"), [&] {
        if (auto appended = profile::appendOverride(appFolder_, unitKey, answer); !appended) {
            reportError(kRecategoriseTitle, appended.error().describe());
            return;
        }
        // The step counts as recorded once the override is appended, even if applying the
        // overrides then fails. Only a recorded step rebuilds the list.
        recorded = true;
        if (auto applied = profile::applyCategoryOverrides(appFolder_); !applied)
            reportError(kRecategoriseTitle, applied.error().describe());
    });
    if (!recorded) return;

    fillCategoryList(chosenSide());
    // categoryAfterRecategorise picks a row from the old index and the new count. When it picks
    // none, no row is current and showChosenUnits falls to the search or an empty grid.
    if (const auto row =
            profile::categoryAfterRecategorise(static_cast<std::size_t>(std::max(remembered, 1) - 1),
                                               static_cast<std::size_t>(categoryList->count()))) {
        const QSignalBlocker block(categoryList);
        categoryList->setCurrentRow(static_cast<int>(*row));
    }
    // The category at the remembered place, or the search still under way.
    showCategoryChoice();
    showChosenUnits();
}

// The text and its check notes are made under the hourglass. A store error is reported, and the
// preview still opens with the text that was made.
void MainWindow::previewAiText() {
    profile::AiText ai;
    std::vector<std::string> notes;
    {
        Hourglass hourglass;
        ai = profile::generateAiText(appFolder_);
        notes = profile::aiTextNoteLines(profile::checkAiText(appFolder_));
    }
    if (ai.storeError) reportError("Preview AI", ai.storeError->describe());
    AiPreviewDialog preview(appFolder_, prompts_, this);
    preview.setText(toQt(ai.text));
    preview.setNotes(notes);
    preview.exec();
    // A save makes the text saved the working text.
    updateTitle();
    takenChanged();
}

// Without a working text, Save AI acts as Save As through the preview. With one, it merges into
// that file.
void MainWindow::saveAi() {
    const QString working = workingText();
    if (working.isEmpty()) {
        previewAiText();
    } else {
        saveInto(working);
    }
}

// The setting counts only while it names an existing regular file, so a moved or deleted file
// gives an empty result. The error_code overload keeps a failing check from throwing.
QString MainWindow::workingText() const {
    const QString file =
        ProgramSettings::get(ProgramSettings::kPathsSection, ProgramSettings::kAiTextKey, {});
    std::error_code ec;
    if (file.isEmpty() || !std::filesystem::is_regular_file(pathFromQt(file), ec)) return {};
    return file;
}

// Example: a working text named ai.txt gives the base title followed by " - ai.txt".
void MainWindow::updateTitle() {
    const QString working = workingText();
    setWindowTitle(working.isEmpty() ? kWindowTitle
                                     : kWindowTitle + QStringLiteral(" - ") + QFileInfo(working).fileName());
}

// Under All the note is hidden. Under Hard it reads "Changes apply to hard only".
void MainWindow::showDifficultyNote() {
    const auto chosen = difficulty();
    difficultyNote->setVisible(chosen.has_value());
    if (chosen) {
        difficultyNote->setText(
            QStringLiteral("Changes apply to %1 only").arg(difficultyList->currentText().toLower()));
    }
}

// Marks the taken decisions stale and queues one grid refresh for the next pass of the event loop.
// Further calls before that pass only mark them stale again.
void MainWindow::takenChanged() {
    takenStale_ = true;
    if (takenRefreshQueued_) return;
    // Made anew once the change is done, and once for the steps of a dragged slider that came
    // meanwhile: on a huge collection it takes a good part of a second. Until then the cells
    // show what was taken before.
    takenRefreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        takenRefreshQueued_ = false;
        unitGrid_->refreshTaken();
    });
}

// Returns the decision the AI text takes for a unit. It gives null for a key with no bare name, or
// for a name the text does not list as a unit. The rebuild is skipped while a refresh is queued,
// so cells drawn meanwhile get the old decisions; once the queued call has cleared its flag, the
// next call rebuilds.
const profile::AiUnitDecisions* MainWindow::taken(const std::string& unitKey) {
    if (!taken_ || (takenStale_ && !takenRefreshQueued_)) {
        takenStale_ = false;
        // A working text that cannot be read (gone, damaged) leaves the store's own text.
        auto made = profile::takenFromSave(appFolder_, pathFromQt(workingText()));
        // An empty path asks for the store's own text. If that fails too, the taken set is left
        // empty.
        if (!made) made = profile::takenFromSave(appFolder_, {});
        taken_ = made ? std::move(*made) : profile::AiTextTaken{};
        takenLines_ = profile::aiTextLines(taken_->text);
    }
    const auto name = core::bareValue(unitKey);
    if (!name) return nullptr;
    const profile::AiTextNames::Found found = taken_->units.names.find(*name);
    if (found.kind != profile::AiTextNames::Kind::Unit) return nullptr;
    // The pointer points into taken_ and stays valid only until the next rebuild replaces it.
    return &taken_->decisions[found.index];
}

// A cancelled dialog gives an empty name and nothing is done. Only an export that worked passes
// the file to rememberProfile and shows the status message.
void MainWindow::exportProfile() {
    const DialogStart start = profileStart(appFolder_);
    const FileDialogSetup setup{QStringLiteral("Export an AI Profile"), QStringLiteral("vel (*.vel)|*.vel"),
                                QStringLiteral("vel"), start.folder, start.name};
    const QString file = prompts_.saveFileName(setup);
    if (file.isEmpty()) return;
    if (auto copied = profile::exportProfile(appFolder_, pathFromQt(file)); !copied) {
        reportError("Export AI Profile",
                    "The profile could not be exported.\r\n" + copied.error().describe());
        return;
    }
    rememberProfile(file);
    statusBar()->showMessage(QStringLiteral("Exported to ") + QDir::toNativeSeparators(file),
                             kStatusMessageTime);
}

void MainWindow::importProfile() { importProfileFile({}); }

void MainWindow::importProfileFile(const QString& given) {
    // The command's enabled state, as setBrowsingEnabled sets it, is the test for a usable store.
    // A file given from elsewhere must pass this check too.
    if (!commands_.importProfile->isEnabled()) {
        reportError("Import AI Profile",
                    "The profile could not be imported.\r\nThe unit cache is empty: load the units first.");
        return;
    }
    // The question comes before the file dialog. A given file skips only the dialog, not the
    // question.
    if (prompts_.question("This will overwrite your current settings, are you sure you wish to continue?",
                          "Are you sure?") != core::Prompts::Answer::Yes) {
        return;
    }
    QString file = given;
    if (file.isEmpty()) {
        const DialogStart start = profileStart(appFolder_);
        const FileDialogSetup setup{QStringLiteral("Import an AI Profile"),
                                    QStringLiteral("vel (*.vel)|*.vel"), QStringLiteral("vel"), start.folder,
                                    start.name};
        file = prompts_.openFileName(setup);
    }
    if (file.isEmpty()) return;
    // Result needs a value before the import runs, so it starts as WrongVersion, and the import
    // inside recordReplacement sets it. The profile store is the file the step records, which lets
    // Undo put it back.
    Result<profile::ImportOutcome> imported = profile::ImportOutcome::WrongVersion;
    history_.recordReplacement("Import AI Profile", {appFolder_.path(core::kProfileStore)},
                               [&] { imported = profile::importProfile(appFolder_, pathFromQt(file)); });
    updateUndoCommands();
    takenChanged();
    if (!imported) {
        reportError("Import AI Profile",
                    "The profile could not be imported.\r\n" + imported.error().describe());
    } else if (*imported == profile::ImportOutcome::WrongVersion) {
        prompts_.message("Wrong version!", "Wrong VEL version");
    } else {
        // The cells shown read the imported values, as when their category (or search) is
        // chosen again.
        rememberProfile(file);
        // The cells shown read the imported values again. An empty grid stays empty.
        if (unitGrid_->unitCount() > 0) showChosenUnits();
        statusBar()->showMessage(QStringLiteral("Imported the unit profiles of ") +
                                     QDir::toNativeSeparators(file) +
                                     QStringLiteral("; Undo takes them back."),
                                 kStatusMessageTime);
    }
}

// Every change to the store goes through here. The history runs and records the command, passing
// mergeKey on, then the undo buttons update and the taken decisions are marked stale.
void MainWindow::recordStep(const QString& name, const std::function<void()>& command,
                            const std::string& mergeKey) {
    history_.record(name.toStdString(), command, mergeKey);
    updateUndoCommands();
    takenChanged();
}

void MainWindow::undo() { showStep(history_.undo(), "Undo", "The change could not be taken back."); }

void MainWindow::redo() { showStep(history_.redo(), "Redo", "The change could not be made again."); }

// Undo and Redo both end here, and the buttons and taken decisions update even on failure. A step
// that touched files other than the profile store changed categories, so the category list is
// rebuilt. Otherwise the grid and sliders only read the stored values again.
void MainWindow::showStep(const Result<const profile::EditStep*>& step, std::string_view title,
                          const char* failure) {
    updateUndoCommands();
    takenChanged();
    if (!step) reportError(title, std::string(failure) + "\r\n" + step.error().describe());
    if (step && (*step)->changesOtherThan(appFolder_.path(core::kProfileStore))) {
        // A category changed: the list is made again, the chosen category kept where it is left,
        // otherwise the one at its place, as after a re-categorising.
        const QString chosen =
            categoryList->currentItem() != nullptr ? categoryList->currentItem()->text() : QString();
        const int row = categoryList->currentRow();
        units().refresh();
        fillCategoryList(chosenSide());
        // The old category is found by name, ignoring case. Failing that,
        // categoryAfterRecategorise picks the row at its old place. When no row was current
        // before, none is set.
        const auto found = categoryList->findItems(chosen, Qt::MatchFixedString);
        const auto place = profile::categoryAfterRecategorise(
            static_cast<std::size_t>(std::max(row, 0)), static_cast<std::size_t>(categoryList->count()));
        if (row >= 0 && (!found.isEmpty() || place)) {
            const QSignalBlocker block(categoryList);
            categoryList->setCurrentRow(found.isEmpty() ? static_cast<int>(*place)
                                                        : categoryList->row(found.front()));
        }
        showCategoryChoice();
        showChosenUnits();
        return;
    }
    unitGrid_->rereadStored();
    showCategoryLines();
}

// Example: when the last step is named Include, the Undo tooltip reads "Undo Include". A step with
// no name gives just "Undo".
void MainWindow::updateUndoCommands() {
    const auto describe = [](const QString& verb, const std::string& name) {
        return name.empty() ? verb : verb + QLatin1Char(' ') + QString::fromStdString(name);
    };
    commands_.undo->setEnabled(history_.canUndo());
    commands_.undo->setToolTip(describe(QStringLiteral("Undo"), history_.undoName()));
    commands_.redo->setEnabled(history_.canRedo());
    commands_.redo->setToolTip(describe(QStringLiteral("Redo"), history_.redoName()));
}

void MainWindow::openAiText() { openAiTextFile({}); }

void MainWindow::openAiTextFile(const QString& file) {
    // As in importProfileFile, a disabled command means the store is not usable.
    if (!commands_.openAiText->isEnabled()) {
        reportError("Open AI Text",
                    "The AI text could not be opened.\r\nThe unit cache is empty: load the units first.");
        return;
    }
    // The dialog is modal: what the step records is the plan applied.
    // With a working text, the player chooses whether the new text starts afresh or is merged.
    const bool offerStart = !workingText().isEmpty();
    bool written = false;
    // The whole dialog runs inside the recorded step. The title is updated even when nothing was
    // written, and the grid reads the stored values again only after a write.
    recordStep(QStringLiteral("Open AI Text"),
               [&] { written = ui::openAiText(this, appFolder_, prompts_, offerStart, file); });
    updateTitle();
    takenChanged();
    if (!written) return;
    unitGrid_->rereadStored();
    statusBar()->showMessage(QStringLiteral("The AI text's Weight and Limit lines were taken into the unit "
                                            "profiles; Undo takes them back."),
                             kStatusMessageTime);
}

// The user picks an existing file, since the profiles are merged into it.
void MainWindow::saveIntoAiText() {
    const DialogStart start = aiTextStart(appFolder_, prompts_, false);
    const QString file =
        prompts_.openFileName({QStringLiteral("Save Into AI Text"), QStringLiteral("Text (*.txt)|*.txt"),
                               QString(), start.folder, start.name});
    if (file.isEmpty()) return;
    saveInto(file);
}

void MainWindow::saveInto(const QString& file) {
    // The placeholder failure is always replaced by the merge's result inside the hourglass scope.
    Result<profile::AiTextSaveInto> merged = fail(ErrorKind::Usage, "");
    {
        Hourglass hourglass;
        merged = profile::mergeStoreIntoAiText(appFolder_, pathFromQt(file));
    }
    if (!merged) {
        prompts_.message("The AI text could not be opened.\r\n" + merged.error().describe(),
                         "Save Into AI Text");
        return;
    }
    // The preview shows the merged text and saving happens in the dialog. Afterwards the title and
    // taken decisions follow the working text.
    AiPreviewDialog preview(appFolder_, prompts_, this);
    preview.setSaveInto(std::move(*merged));
    preview.exec();
    updateTitle();
    takenChanged();
}

// Reads the chosen text and the user's own, which is the working text or the store's text when
// there is none, and shows where the game takes different values. A failure to read either ends
// with a message.
void MainWindow::compareAiText() {
    const DialogStart start = aiTextStart(appFolder_, prompts_, false);
    const QString file =
        prompts_.openFileName({QStringLiteral("Compare With AI Text"), QStringLiteral("Text (*.txt)|*.txt"),
                               QString(), start.folder});
    if (file.isEmpty()) return;
    Result<profile::AiTextTaken> other = fail(ErrorKind::Usage, "");
    Result<profile::AiTextTaken> mine = fail(ErrorKind::Usage, "");
    {
        Hourglass hourglass;
        other = profile::takenFromAiTextFile(appFolder_, pathFromQt(file));
        mine = profile::takenFromSave(appFolder_, pathFromQt(workingText()));
    }
    for (const auto* read : {&other, &mine}) {
        if (!*read) {
            prompts_.message("The AI text could not be read.\r\n" + read->error().describe(),
                             "Compare With AI Text");
            return;
        }
    }
    const QString working = workingText();
    AiCompareDialog compare(*mine, working.isEmpty() ? QString() : QFileInfo(working).fileName(), *other,
                            QFileInfo(file).fileName(), this);
    compare.exec();
}

// The callback runs after a run that needs a restart. The view is saved before the grid is
// emptied, a new copy starts if startAgain_ is set, and then this one ends.
void MainWindow::openLoadUnits() {
    // After a run that asks for the restart, the grid is emptied and the program ends at once;
    // it starts itself again, so the new units show without a second command.
    // What the window shows is kept before the new copy starts, so that it comes back to it.
    LoadUnitsDialog dialog(
        appFolder_, prompts_,
        [this] {
            rememberView();
            unitGrid_->clear();
            if (startAgain_) startAgain_();
            endProgram();
        },
        foundGames(), this);
    dialog.exec();
}

// arguments().mid(1) drops the program's own path. The return value says whether the new process
// started.
bool MainWindow::startProgramAgain() {
    // The same program with the same arguments in the same folder, on its own.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                   QCoreApplication::arguments().mid(1), QDir::currentPath());
}

// A single help window is kept as a child and shown again, rather than a new one made for each
// press.
void MainWindow::showHelp() {
    auto* help = findChild<HelpWindow*>();
    if (help == nullptr) help = new HelpWindow(this);
    help->show();
    help->raise();
}

// Exit, closing the window and a failed start all end here, so the view is saved each time. The
// grid's surface is released before the event loop exits with code 0.
void MainWindow::endProgram() {
    core::flushDeferred();  // a drag the program ends in the middle of
    rememberView();
    unitGrid_->releaseSurface();
    QCoreApplication::exit(0);
}

// The base class handles the event first. When a modal dialog closes or the window is activated,
// tool buttons can still hold a hover state from before, and dropStaleHover clears it.
bool MainWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowUnblocked || event->type() == QEvent::WindowActivate) dropStaleHover();
    return handled;
}

// Any tool button that holds the hover flag while the pointer is outside its rectangle has the
// flag cleared and is sent a Leave, so its raised look goes away. The grid then checks its own
// highlight.
void MainWindow::dropStaleHover() {
    const QPoint pointer = QCursor::pos();
    for (QToolButton* button : findChildren<QToolButton*>()) {
        if (!button->underMouse() || button->rect().contains(button->mapFromGlobal(pointer))) continue;
        // What Qt would have set had it sent the button its Leave.
        button->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
        button->update();
    }
    unitGrid_->checkHighlight();
}

// The close is accepted, and endProgram saves the view and leaves the event loop.
void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    endProgram();
}

}  // namespace velmora::ui
