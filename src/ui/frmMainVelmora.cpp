/*
 * Runs the program's main window: a commands toolbar, a second row with the side combo box and the
 * include and exclude buttons, a category pane with a progress bar, the frmUnitScroll grid and two
 * status panels. Form_Load checks the grid's drawing surface, then LoadForm runs the start-up scan
 * and fills the side list. Choosing a side rebuilds the category list and empties the grid.
 * Choosing a category runs ChooseRace, which adds one grid cell per selected unit. Toolbar faces
 * are dispatched by index and their drop-down items by string key; several commands reload
 * afterwards through list1_Click or ChooseRace, and all of these paths share File1 and appFolder_.
 */
#include "ui/frmMainVelmora.h"

#include "core/Catalogue.h"
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "profile/AiText.h"
#include "profile/CategoryOverrides.h"
#include "profile/ProfileTransfer.h"
#include "profile/Startup.h"
#include "profile/UnitProfile.h"
#include "ui/Icons.h"
#include "ui/Text8.h"
#include "ui/UiPrompts.h"
#include "ui/frmAIPreview.h"
#include "ui/frmAbout.h"
#include "ui/frmColor.h"
#include "ui/frmUnitExtract.h"
#include "ui/frmUnitScroll.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace velmora::ui {
namespace {

struct MenuItem {
    const char* text;
    const char* key;  // nullptr: a separator line
};

// Builds one toolbar button whose face runs onFace. When items are given, it also gets a drop-down
// menu whose actions pass their key to onItem. Every connection uses the toolbar as its context,
// so the connections end when the toolbar is destroyed.
QToolButton* addButton(QToolBar* bar, const QString& caption, const QString& tooltip, const QIcon& icon,
                       const std::vector<MenuItem>& items, const std::function<void()>& onFace,
                       const std::function<void(const QString&)>& onItem) {
    auto* button = new QToolButton(bar);
    button->setText(caption);
    button->setToolTip(tooltip);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, bar, onFace);
    if (!items.empty()) {
        // The face runs the button's command; the arrow shows the items.
        auto* menu = new QMenu(button);
        for (const MenuItem& item : items) {
            if (item.key == nullptr) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromLatin1(item.text));
            const QString key = QString::fromLatin1(item.key);
            action->setData(key);
            // onItem and key are captured by value because the caller's function object and the
            // loop's item are gone by the time the action fires.
            QObject::connect(action, &QAction::triggered, bar, [onItem, key] { onItem(key); });
        }
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    bar->addWidget(button);
    return button;
}

// The hourglass for as long as it lives.
struct Hourglass {
    // Qt keeps override cursors on a stack, so each Hourglass pops only the entry it pushed, and
    // nested ones unwind in order.
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

}  // namespace

frmMainVelmora::frmMainVelmora(core::AppFolder appFolder, UiPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), appFolder_(std::move(appFolder)), prompts_(prompts) {
    setWindowTitle(QStringLiteral("Total Annihilation Velmora -  v2.0"));
    setWindowIcon(programIcon());
    // Sizes given in twips are divided by 15 to get pixels: 9390 × 7245 twips make a 626 × 483
    // window, and the category pane below is 3045 / 15 = 203 pixels wide.
    resize(9390 / 15, 7245 / 15);
    buildToolbars();

    auto* client = new QWidget(this);
    auto* clientLayout = new QHBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);

    picUnitCat = new QWidget(client);
    picUnitCat->setFixedWidth(3045 / 15);
    auto* pane = new QVBoxLayout(picUnitCat);
    pane->setContentsMargins(8, 8, 8, 8);
    Label1 = new QLabel(QStringLiteral("Unit Categories"), picUnitCat);
    Label1->setAlignment(Qt::AlignCenter);
    ListView1 = new QListWidget(picUnitCat);
    ProgressBar1 = new QProgressBar(picUnitCat);
    ProgressBar1->setFixedHeight(13);
    ProgressBar1->setTextVisible(false);
    // The bar stays hidden until ChooseRace shows it while cells are being created.
    ProgressBar1->hide();
    pane->addWidget(Label1);
    pane->addWidget(ListView1, 1);
    pane->addWidget(ProgressBar1);
    clientLayout->addWidget(picUnitCat);

    unitScroll_ = new frmUnitScroll(*this, appFolder_, prompts_, client);
    clientLayout->addWidget(unitScroll_, 1);
    setCentralWidget(client);

    statusPanels[0] = new QLabel(QStringLiteral("Selected Unit"), this);
    statusPanels[0]->setMinimumWidth(1440 / 15);
    statusPanels[1] = new QLabel(this);
    statusPanels[1]->setMinimumWidth(1440 / 15);
    statusBar()->addWidget(statusPanels[0], 0);
    // Panel 0 names the selected unit and panel 1 holds the unit count; only panel 1 stretches.
    statusBar()->addWidget(statusPanels[1], 1);

    // list1 was created by buildToolbars above. activated fires only on a user's choice, so code
    // that changes the side itself must call list1_Click directly, as LoadForm does.
    connect(list1, &QComboBox::activated, this, [this] { list1_Click(); });
    connect(ListView1, &QListWidget::itemClicked, this, [this] { ListView1_ItemClick(); });
}

frmMainVelmora::~frmMainVelmora() = default;

void frmMainVelmora::buildToolbars() {
    Toolbar2 = addToolBar(QStringLiteral("Commands"));
    Toolbar2->setMovable(false);
    // face2 makes one closure per index, so a single switch in Toolbar2_ButtonClick serves every
    // face. Buttons take the odd slots of toolbar2Buttons; the separators between them are never
    // stored.
    const auto face2 = [this](int index) { return [this, index] { Toolbar2_ButtonClick(index); }; };
    const auto item2 = [this](const QString& key) { Toolbar2_ButtonMenuClick(key); };
    toolbar2Buttons[1] = addButton(Toolbar2, QStringLiteral("Load Units"), QStringLiteral("Load TA unit data"),
                                   toolIcon(ToolIcon::LoadUnits), {{"Options", "options"}}, face2(1), item2);
    Toolbar2->addSeparator();
    toolbar2Buttons[3] = addButton(Toolbar2, QStringLiteral("Refresh"), QStringLiteral("Refresh unit data"),
                                   toolIcon(ToolIcon::Refresh), {}, face2(3), item2);
    Toolbar2->addSeparator();
    toolbar2Buttons[5] = addButton(Toolbar2, QStringLiteral("Save AI"), QStringLiteral("Save the A.I. for use in TA"),
                                   toolIcon(ToolIcon::SaveAI),
                                   {{"Export AI Profile", "export"},
                                    {"Import AI Profile", "import"},
                                    {"-", nullptr},
                                    {"Preview AI", "preview"}},
                                   face2(5), item2);
    Toolbar2->addSeparator();
    toolbar2Buttons[7] = addButton(Toolbar2, QStringLiteral("Help"), QString(), toolIcon(ToolIcon::Help), {},
                                   face2(7), item2);
    Toolbar2->addSeparator();
    toolbar2Buttons[9] = addButton(Toolbar2, QStringLiteral("Exit"), QStringLiteral("Exit the program"),
                                   toolIcon(ToolIcon::Exit), {{"About Velmora", "about"}}, face2(9), item2);
    auto* gap = new QWidget(Toolbar2);
    gap->setFixedWidth(16);
    Toolbar2->addWidget(gap);

    // The break starts a second toolbar row for the side box and the include and exclude buttons.
    addToolBarBreak();
    Toolbar1 = addToolBar(QStringLiteral("Side"));
    Toolbar1->setMovable(false);
    Frame1 = new QGroupBox(QStringLiteral("Select Side"), Toolbar1);
    Frame1->setFixedSize(2895 / 15, 675 / 15);
    list1 = new QComboBox(Frame1);
    // Twips are again divided by 15: the box sits at 8,16 inside its 193 × 45 group and is 177 ×
    // 23 pixels, two more than 315 / 15.
    list1->setGeometry(120 / 15, 240 / 15, 2655 / 15, 315 / 15 + 2);
    list1->setEditable(false);
    Toolbar1->addWidget(Frame1);

    Toolbar3 = addToolBar(QStringLiteral("Include and exclude"));
    Toolbar3->setMovable(false);
    const auto face3 = [this](int index) { return [this, index] { Toolbar3_ButtonClick(index); }; };
    const auto item3 = [this](const QString& key) { Toolbar3_ButtonMenuClick(key); };
    toolbar3Buttons[1] = addButton(Toolbar3, QStringLiteral("Include"),
                                   QStringLiteral("Include all  or currently displayed units "),
                                   toolIcon(ToolIcon::Include, false),
                                   {{"All Units", "iall"}, {"Currently Displayed", "icurrent"}}, face3(1), item3);
    Toolbar3->addSeparator();
    toolbar3Buttons[3] = addButton(Toolbar3, QStringLiteral("Exclude"),
                                   QStringLiteral("Exclude all or currently displayed units "),
                                   toolIcon(ToolIcon::Exclude, false),
                                   {{"All Units", "eall"}, {"Currently Displayed", "ecurrent"}}, face3(3), item3);
    Toolbar3->addSeparator();
}

// currentText is empty while no row is chosen, which is how the other methods tell that no side is
// selected.
std::string frmMainVelmora::chosenSide() const { return to8bit(list1->currentText()); }

void frmMainVelmora::setSelectedUnitText(const QString& text) { statusPanels[0]->setText(text); }

void frmMainVelmora::setUnitCount(int count) {
    statusPanels[1]->setText(QStringLiteral("Units: ") + QString::number(count));
}

void frmMainVelmora::reportError(const std::string& text) { prompts_.message(text, "Velmora"); }

void frmMainVelmora::Form_Load() {
    // The grid made its drawing surface when it was created; without one no picture can show.
    if (!unitScroll_->surfaceReady()) {
        prompts_.message("The memory for the graphics window could not be initialized.", "");
        // endProgram only asks the event loop to stop, so the return is needed to keep LoadForm
        // from running.
        endProgram();
        return;
    }
    LoadForm();
}

void frmMainVelmora::setBrowsingEnabled(bool enabled) {
    list1->setEnabled(enabled);
    ListView1->setEnabled(enabled);
    // Slot 5 is Save AI, which is enabled along with browsing only when the start-up state is
    // usable.
    toolbar2Buttons[5]->setEnabled(enabled);
}

void frmMainVelmora::LoadForm() {
    list1->clear();
    ListView1->clear();
    // The version stamp, the units folder, the overrides and the side scan.
    const profile::StartupState state = profile::startUp(appFolder_, File1);
    setBrowsingEnabled(state.usable);
    for (const std::string& side : state.sides) list1->addItem(toQt(side));
    // Index -1 leaves no side chosen. Setting it does not emit activated, so list1_Click is called
    // by hand to show the empty state and disable the buttons that need a side.
    list1->setCurrentIndex(-1);
    unitScroll_->show();
    list1_Click();
    // Only the first start-up problem is reported.
    if (!state.problems.empty()) reportError(state.problems.front().describe());
}

void frmMainVelmora::list1_Click() {
    ListView1->clear();
    Hourglass hourglass;
    unitScroll_->UnloadFrames();
    GenerateCategoryList(chosenSide());
    // The count is taken after UnloadFrames, so it describes the emptied grid; visibleCellCount
    // leaves out the hidden first cell that the grid keeps.
    setUnitCount(unitScroll_->visibleCellCount());
    unitScroll_->Shape1->hide();
    // Refresh and both include and exclude buttons need a side; Refresh simply reruns this method.
    const bool sideChosen = !chosenSide().empty();
    toolbar2Buttons[3]->setEnabled(sideChosen);
    toolbar3Buttons[1]->setEnabled(sideChosen);
    toolbar3Buttons[3]->setEnabled(sideChosen);
}

void frmMainVelmora::GenerateCategoryList(const std::string& race) {
    ListView1->clear();
    for (const std::string& category : core::GenerateCategoryList(File1, race)) {
        ListView1->addItem(toQt(category));
    }
}

void frmMainVelmora::ListView1_ItemClick() {
    QListWidgetItem* item = ListView1->currentItem();
    // A click on blank space leaves no current item.
    if (item == nullptr) return;
    unitScroll_->UnloadFrames();
    unitScroll_->Shape1->hide();
    const int created = ChooseRace(chosenSide(), to8bit(item->text()));
    // -1 means another selection took the grid over and has set its own count, so the count is
    // left alone.
    if (created >= 0) setUnitCount(created);
}

void frmMainVelmora::ResetBuildMe() {
    // The first category is selected and loaded; with no categories, created stays 0 and the count
    // shows 0.
    if (ListView1->count() > 0) ListView1->setCurrentRow(0);
    unitScroll_->UnloadFrames();
    unitScroll_->Shape1->hide();
    int created = 0;
    if (QListWidgetItem* item = ListView1->currentItem()) created = ChooseRace(chosenSide(), to8bit(item->text()));
    if (created >= 0) setUnitCount(created);
}

int frmMainVelmora::ChooseRace(const std::string& racename, const std::string& CatName) {
    ProgressBar1->setValue(0);
    unitScroll_->hide();
    unitScroll_->clearFirstCell();
    unitScroll_->UnloadFrames();
    // The range is the whole file count, which is an upper bound on the cells; the selection can
    // be shorter, so the bar is filled to its maximum after the loop. With 40 files and 12 units,
    // the bar stops at 12, then jumps to 40, and is then reset and hidden.
    ProgressBar1->setRange(0, static_cast<int>(File1.count()));
    ProgressBar1->show();
    const auto selection = core::ChooseRace(appFolder_, File1, racename, CatName);
    int index = 0;
    for (const core::SelectedUnit& unit : selection) {
        // A click on another side or category while cells are created runs its own selection,
        // which empties the grid: that one owns it from then on.
        if (!unitScroll_->CreateThumbs(unit, index)) return -1;
        ++index;
        ProgressBar1->setValue(index);
    }
    ProgressBar1->setValue(ProgressBar1->maximum());
    // The grid was hidden while cells were added, and Form_Resize lays it out once after it is
    // shown.
    unitScroll_->show();
    unitScroll_->Form_Resize();
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    return index;
}

void frmMainVelmora::Toolbar2_ButtonClick(int index) {
    // The indexes match the slots filled in buildToolbars; the Save AI face and its Preview item
    // both run ExportAI(true).
    switch (index) {
        case 1: openExtraction(); break;
        case 3: list1_Click(); break;
        case 5: ExportAI(true); break;
        case 7: ShowHelp(); break;
        case 9: endProgram(); break;
        default: break;
    }
}

void frmMainVelmora::Toolbar2_ButtonMenuClick(const QString& key) {
    if (key == QLatin1String("options")) {
        // The callback lets the dialog recolour the grid's highlight at once. A stored change of a
        // maximum reruns list1_Click, which rebuilds the categories and empties the grid.
        frmColor dialog(prompts_, [this](int color) { unitScroll_->setHighlightColor(color); }, this);
        dialog.exec();
        if (dialog.changed()) list1_Click();
    } else if (key == QLatin1String("export")) {
        exportProfile();
    } else if (key == QLatin1String("import")) {
        importProfile();
    } else if (key == QLatin1String("preview")) {
        ExportAI(true);
    } else if (key == QLatin1String("about")) {
        frmAbout about(this);
        about.exec();
    }
}

void frmMainVelmora::applyBoxCommand(profile::BoxCommand command) {
    // An empty grid still has its hidden first cell, holding the last unit it showed: the
    // commands act on the units shown, so they leave that one alone.
    if (unitScroll_->visibleCellCount() == 0) return;
    std::vector<profile::CellBox> boxes;
    // Every cell, hidden ones included, is described by whether it is enabled and whether its box
    // is pressed (1) or not (0); boxChanges decides which cells change.
    for (int i = 0; i < unitScroll_->cellCount(); ++i) {
        boxes.push_back({unitScroll_->cellEnabled(i), unitScroll_->cell(i).chkBuildThisUnit->isChecked() ? 1 : 0});
    }
    // The batch lives across every setBox call below and is committed once after them; a failed
    // commit is reported, and the boxes stay as set.
    core::ProfileBatch batch;
    for (const profile::BoxChange& change : profile::boxChanges(command, boxes)) {
        // A value of 1 presses the box; any other value releases it.
        unitScroll_->setBox(static_cast<int>(change.cell), change.value == 1);
    }
    if (auto written = batch.commit(); !written) reportError(written.error().describe());
}

void frmMainVelmora::Toolbar3_ButtonClick(int index) {
    // Index 1 is Include; the only other connected index, 3, is Exclude.
    applyBoxCommand(index == 1 ? profile::BoxCommand::IncludeFace : profile::BoxCommand::ExcludeFace);
}

void frmMainVelmora::Toolbar3_ButtonMenuClick(const QString& key) {
    if (key == QLatin1String("iall") || key == QLatin1String("eall")) {
        {
            // The hourglass is scoped to this block, so it also covers a failure message but is
            // gone before ResetBuildMe loads the first category.
            Hourglass hourglass;
            const auto done = profile::EnableAllUnits(appFolder_, key == QLatin1String("iall"));
            // File1 is pointed back at the units folder whether or not the change succeeded.
            File1.setPath(appFolder_.path(core::kUnitsFolder));
            if (!done) reportError(done.error().describe());
        }
        ResetBuildMe();
    } else if (key == QLatin1String("icurrent")) {
        applyBoxCommand(profile::BoxCommand::IncludeCurrent);
    } else if (key == QLatin1String("ecurrent")) {
        applyBoxCommand(profile::BoxCommand::ExcludeCurrent);
    }
}

void frmMainVelmora::recategoriseUnit(const std::string& unitKey) {
    // currentRow is -1 when nothing is selected, so remembered is 0 in that case. Below,
    // max(remembered, 1) - 1 turns it back into a row: row 3 gives 4 here and 3 again there, and
    // no selection gives row 0.
    const int remembered = ListView1->currentRow() + 1;
    const std::string answer =
        prompts_.input("Type in the new category name for this unit", "Assign Unit a New Category", "");
    // An empty answer changes nothing.
    if (answer.empty()) return;
    // A failure to record the override stops here. A failed ReplaceFubarUnits is only reported,
    // and the lists are still rebuilt.
    if (auto recorded = profile::appendOverride(appFolder_, unitKey, answer); !recorded) {
        reportError(recorded.error().describe());
        return;
    }
    if (auto applied = profile::ReplaceFubarUnits(appFolder_); !applied) reportError(applied.error().describe());

    const std::string side = chosenSide();
    GenerateCategoryList(side);
    unitScroll_->UnloadFrames();
    unitScroll_->Shape1->hide();
    int created = 0;
    // categoryAfterRecategorise picks the row to reopen from the remembered row and the new
    // category count; with no row, the grid stays empty and the count shows 0.
    if (const auto row = profile::categoryAfterRecategorise(static_cast<std::size_t>(std::max(remembered, 1) - 1),
                                                            static_cast<std::size_t>(ListView1->count()))) {
        ListView1->setCurrentRow(static_cast<int>(*row));
        created = ChooseRace(side, to8bit(ListView1->currentItem()->text()));
    }
    if (created >= 0) setUnitCount(created);
}

void frmMainVelmora::ExportAI(bool /*Preview*/) {
    profile::AiText ai;
    {
        Hourglass hourglass;
        // The text is built under an hourglass that ends before any message or dialog appears,
        // with numbers written using the locale's decimal separator. A storage error is reported,
        // and the preview still opens with the text that was built.
        ai = profile::ExportAIText(appFolder_, localeDecimalSeparator());
    }
    if (ai.storeError) reportError(ai.storeError->describe());
    frmAIPreview preview(appFolder_, prompts_, this);
    preview.setText(toQt(ai.text));
    preview.exec();
}

void frmMainVelmora::exportProfile() {
    // The filter is written as description|pattern, with vel as the default extension and the
    // program's root folder as the start; an empty name means no file was picked.
    const FileDialogSetup setup{QStringLiteral("Export an AI Profile"), QStringLiteral("vel (*.vel)|*.vel"),
                                QStringLiteral("vel"), QString::fromStdString(appFolder_.root().string())};
    const QString file = prompts_.saveFileName(setup);
    if (file.isEmpty()) return;
    if (auto copied = profile::exportProfile(appFolder_, file.toStdString()); !copied) {
        reportError("The profile could not be exported.\r\n" + copied.error().describe());
    }
}

void frmMainVelmora::importProfile() {
    // Any answer but Yes stops before a file is asked for.
    if (prompts_.question("This will overwrite your current settings, are you sure you wish to continue ?",
                          "Are you sure ?") != core::Prompts::Answer::Yes) {
        return;
    }
    const FileDialogSetup setup{QStringLiteral("Import an AI Profile"), QStringLiteral("vel (*.vel)|*.vel"),
                                QStringLiteral("vel"), QString::fromStdString(appFolder_.root().string())};
    const QString file = prompts_.openFileName(setup);
    if (file.isEmpty()) return;
    const auto imported = profile::importProfile(appFolder_, file.toStdString());
    if (!imported) {
        reportError("The profile could not be imported.\r\n" + imported.error().describe());
    } else if (*imported == profile::ImportOutcome::WrongVersion) {
        prompts_.message("Wrong version!", "Wrong VEL version");
    }
}

void frmMainVelmora::openExtraction() {
    // After a run that asks for the restart, the grid is emptied and the program ends at once:
    // the new units reach the catalogue at the next start.
    frmUnitExtract dialog(appFolder_, prompts_, [this] {
        unitScroll_->UnloadFrames();
        endProgram();
    }, this);
    dialog.exec();
}

void frmMainVelmora::ShowHelp() {
    // An existing help window child is reused rather than a second one being made; raise brings it
    // to the front.
    auto* help = findChild<HelpWindow*>();
    if (help == nullptr) help = new HelpWindow(this);
    help->show();
    help->raise();
}

void frmMainVelmora::endProgram() {
    // The grid's surface is released first. exit only tells the event loop to return 0 once
    // control gets back to it, so code after a call to endProgram still runs.
    unitScroll_->releaseSurface();
    QCoreApplication::exit(0);
}

void frmMainVelmora::closeEvent(QCloseEvent* event) {
    // The close is accepted and the whole program ends, not just this window.
    event->accept();
    endProgram();
}

}  // namespace velmora::ui
