// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AiOpenDialog.h"

#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "ui/AiPreviewDialog.h"
#include "ui/GameFolders.h"
#include "ui/Text8.h"
#include "ui/UiPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace velmora::ui {
namespace {

constexpr std::string_view kTitle = "Open AI Text";

// A stored weight (tenths) or limit as the grid shows it: "none" when nothing is stored (the only
// meaning "none" has here), "game default" for no line; a weight in units, exactly.
std::string shownStored(const std::string& stored, bool weight) {
    // Empty and the game-default marker are checked before anything numeric. A limit, or a weight
    // that does not parse as a number, is shown as stored. Only a numeric weight goes through
    // weightOfTenths and shownDecimal.
    if (stored.empty()) return "none";
    if (stored == profile::kGameDefault) return "game default";
    if (!weight || !core::parseNumber(stored)) return stored;
    return shownDecimal(profile::weightOfTenths(stored));
}

// A stored Weight or Limit with the values of difficulties that differ: "0.5 (easy: 0.3, hard: 1)".
std::string shownStored(const profile::StoredValue& value, bool weight) {
    // The shared value comes first. Each difficulty that stores a value of its own is appended in
    // kDifficulties order. An empty per-difficulty slot means that difficulty follows the shared
    // value and is left out.
    std::string text = shownStored(value.own, weight);
    std::string differing;
    for (const profile::Difficulty d : profile::kDifficulties) {
        const std::string& own = value.perDifficulty[static_cast<std::size_t>(d)];
        if (own.empty()) continue;
        if (!differing.empty()) differing += ", ";
        differing += std::string(profile::difficultyName(d)) + ": " + shownStored(own, weight);
    }
    return differing.empty() ? text : text + " (" + differing + ')';
}

QString shownBox(const std::string& stored) {
    // The include flag is shown as Yes for "1" and No for "0". Any other non-empty text is shown
    // as it stands.
    if (stored == "1") return QStringLiteral("Yes");
    if (stored == "0") return QStringLiteral("No");
    return stored.empty() ? QStringLiteral("none") : toQt(stored);
}

// Joins before and after with an arrow, e.g. "none → 0.5".
QString change(const std::string& before, const std::string& after) {
    return toQt(before) + QStringLiteral(" \u2192 ") + toQt(after);
}

// What the text itself gives a unit, value words as written: "Weight 0.250, Limit easy 2,
// medium 5, hard game default".
std::string givenByText(const profile::AiUnitLines& lines) {
    std::string text;
    // Difficulties are compared by their deciding line number, not by value. When every difficulty
    // is decided by the same line, one value stands for all of them.
    for (const profile::AiKeyword keyword : {profile::AiKeyword::Weight, profile::AiKeyword::Limit}) {
        const auto& easy = lines.at(keyword, profile::Difficulty::Easy);
        const bool same = std::ranges::all_of(profile::kDifficulties, [&](profile::Difficulty d) {
            return lines.at(keyword, d).line == easy.line;
        });
        if (same && easy.line == 0) continue;
        if (!text.empty()) text += ", ";
        text += profile::keywordOf(keyword);
        if (same) {
            text += ' ' + easy.value;
            continue;
        }
        // Otherwise every difficulty is listed, the first after a space and the rest after commas,
        // with "game default" where no line decides it.
        for (const profile::Difficulty d : profile::kDifficulties) {
            const auto& value = lines.at(keyword, d);
            text += std::string(d == profile::Difficulty::Easy ? " " : ", ") +
                    std::string(profile::difficultyName(d)) + ' ' +
                    (value.line == 0 ? std::string("game default") : value.value);
        }
    }
    return text;
}

// The heading each kind of note stands under.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kNoteHeadings = {{
    {profile::kNoteBlanket,
     "Lines for whole categories (taken in as yours to set under AI Text Category Words):"},
    {profile::kNoteUnknown,
     "Names with no unit file in the cache (the game uses such a line when it has that unit; Velmora keeps "
     "it in the file):"},
    {profile::kNoteBlanketFirst,
     "Units whose category line comes first (the game takes the category's value; the cell shows it, "
     "marked *):"},
    {profile::kNoteOverruled, "Lines an earlier line for the same unit overrules (the game ignores them):"},
    {profile::kNoteDamaged, "Lines that could not be read (left out):"},
}};

// A heading is written each time a note's kind differs from the previous note's. Notes of one kind
// therefore share a heading only when they come one after another; a blank line separates the
// groups.
std::string notesOfPlan(const profile::AiTextPlan& plan) {
    std::string text;
    std::string_view kind;
    for (const profile::AiTextNote& note : profile::notesOf(plan)) {
        if (note.kind != kind) {
            kind = note.kind;
            if (!text.empty()) text += '\n';
            // A kind missing from kNoteHeadings gets no heading line, but its notes are still
            // listed.
            for (const auto& [noteKind, heading] : kNoteHeadings) {
                if (noteKind == kind) text += std::string(heading) + '\n';
            }
        }
        text += note.line > 0 ? "  line " + std::to_string(note.line) + ": " + note.text + '\n'
                              : "  " + note.text + '\n';
    }
    return text.empty() ? std::string("Every line of the text is taken.") : text;
}

}  // namespace

AiOpenDialog::AiOpenDialog(profile::AiTextPlan merge, std::optional<profile::AiTextPlan> startFrom,
                           const QString& file, QWidget* parent)
    : QDialog(parent), merge_(std::move(merge)), startFrom_(std::move(startFrom)) {
    // Only the file's name appears in the title, not its folder.
    setWindowTitle(toQt(kTitle) + QStringLiteral(" - ") + QFileInfo(file).fileName());
    summaryLabel = new QLabel(this);
    summaryLabel->setWordWrap(true);

    // The table starts with no rows. showPlan sets the count each time the plan shown changes.
    changesTable = new QTableWidget(0, 5, this);
    changesTable->setHorizontalHeaderLabels({QStringLiteral("Unit"), QStringLiteral("Weight"),
                                             QStringLiteral("Limit"), QStringLiteral("Include"),
                                             QStringLiteral("In the text")});
    changesTable->verticalHeader()->hide();
    changesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    changesTable->setSelectionBehavior(QAbstractItemView::SelectRows);

    notesText = new QPlainTextEdit(this);
    notesText->setReadOnly(true);
    notesText->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The notes are built from merge_ only and set once. Switching between the radio buttons
    // changes the summary and rows but never this text.
    notesText->setPlainText(toQt(notesOfPlan(merge_)));

    applyButton = new QPushButton(QStringLiteral("Apply"), this);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    connect(applyButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summaryLabel);
    // Both radio buttons start unchecked, so chosenPlan returns nullptr and Apply stays disabled
    // until the player picks one. Without startFrom_ the buttons are never created and stay
    // nullptr.
    if (startFrom_) {
        // A second text: the player says what becomes of the units it does not name.
        startFromButton = new QRadioButton(
            QStringLiteral("Start from this text: the units it does not name go back to not included, weight "
                           "and limit 0"),
            this);
        mergeButton = new QRadioButton(
            QStringLiteral("Merge it into your current choices: the units it does not name stay as they are"),
            this);
        for (QRadioButton* choice : {startFromButton, mergeButton}) {
            layout->addWidget(choice);
            // Switching fires toggled for the button turned off and for the one turned on. Only
            // the call with on redraws, so each switch redraws once.
            connect(choice, &QRadioButton::toggled, this, [this](bool on) {
                if (on) showPlan();
            });
        }
    }
    layout->addWidget(changesTable, 3);
    layout->addWidget(notesText, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    // This runs after applyButton exists, since showPlan enables and disables it.
    showPlan();
    resize(760, 560);
}

const profile::AiTextPlan* AiOpenDialog::chosenPlan() const {
    // With no second plan there is nothing to choose, so merging applies at once. The radio
    // buttons are dereferenced only when startFrom_ exists, which is exactly when they were
    // created.
    if (!startFrom_) return &merge_;
    if (startFromButton->isChecked()) return &*startFrom_;
    if (mergeButton->isChecked()) return &merge_;
    return nullptr;
}

void AiOpenDialog::showPlan() {
    const profile::AiTextPlan* chosen = chosenPlan();
    // Before a choice is made, the merge plan's rows fill the table as a preview.
    const profile::AiTextPlan& plan = chosen != nullptr ? *chosen : merge_;
    // named counts units that the text names, whether or not they change. changed is the number of
    // rows the table gets.
    const std::size_t named = static_cast<std::size_t>(std::ranges::count_if(
        plan.units, [](const profile::AiUnitChange& unit) { return unit.lines.named(); }));
    const std::size_t changed = plan.changeCount();
    QString summary;
    // Four cases are checked in order: no choice yet, nothing changes, merging, then starting from
    // the text.
    if (chosen == nullptr) {
        summary = QStringLiteral("Choose how to take the text in: it names %1 cached units.").arg(named);
    } else if (changed == 0) {
        summary = QStringLiteral(
                      "The text changes no unit profile (%1 cached units named); Apply makes it the "
                      "text you work on.")
                      .arg(named);
    } else if (chosen == &merge_) {
        summary = QStringLiteral(
                      "%1 of the %2 cached units named change; each is included. Other units stay as "
                      "they are.")
                      .arg(changed)
                      .arg(named);
    } else {
        summary = QStringLiteral(
                      "%1 units change: the %2 cached units named are included with the text's "
                      "values, every other unit goes back to not included, weight and limit 0.")
                      .arg(changed)
                      .arg(named);
    }
    // This sentence is added to whichever summary was chosen when the plan counts lines from the
    // text's plan sections.
    if (plan.planLines > 0) {
        summary += QStringLiteral(
            " Values that differ by difficulty (the text's plan sections) are kept per "
            "difficulty.");
    }
    summaryLabel->setText(summary);

    // Rows are sized by changeCount and then filled for each unit whose changes() holds. The two
    // counts must agree, or rows are left empty or added past the end.
    changesTable->setRowCount(static_cast<int>(changed));
    int row = 0;
    for (const profile::AiUnitChange& unit : plan.units) {
        if (!unit.changes()) continue;
        const QString texts[] = {
            toQt(core::bareValue(unit.unitKey).value_or(std::string())),
            change(shownStored(unit.oldWeight, true), shownStored(unit.weight, true)),
            change(shownStored(unit.oldLimit, false), shownStored(unit.limit, false)),
            shownBox(unit.oldBuildMe) + QStringLiteral(" \u2192 ") + shownBox(unit.buildMe),
            toQt(givenByText(unit.lines)),
        };
        for (int column = 0; column < 5; ++column)
            changesTable->setItem(row, column, new QTableWidgetItem(texts[column]));
        ++row;
    }
    changesTable->resizeColumnsToContents();
    changesTable->horizontalHeader()->setStretchLastSection(true);
    // Until a plan is chosen, Apply is disabled and is not the default button, so Enter cannot
    // accept the dialog.
    applyButton->setEnabled(chosen != nullptr);
    applyButton->setDefault(chosen != nullptr);
}

bool openAiText(QWidget* parent, const core::AppFolder& appFolder, UiPrompts& prompts, bool offerStart,
                const QString& given) {
    // A given file skips the file prompt.
    QString file = given;
    if (file.isEmpty()) {
        const DialogStart start = aiTextStart(appFolder, prompts, false);
        file = prompts.openFileName(
            {toQt(kTitle), QStringLiteral("Text (*.txt)|*.txt"), QString(), start.folder, start.name});
    }
    // An empty name from the prompt means the player cancelled; nothing is read.
    if (file.isEmpty()) return false;
    auto plan = profile::planAiTextFile(appFolder, pathFromQt(file));
    std::optional<profile::AiTextPlan> startFrom;
    // The start-from plan is built only when the merge plan succeeded and starting is offered. If
    // building it fails, the dialog simply offers no choice.
    if (plan && offerStart) {
        auto fresh = profile::planAiTextFile(appFolder, pathFromQt(file), profile::AiOpenMode::StartFrom);
        if (fresh) startFrom = std::move(*fresh);
    }
    // Only a failure of the merge plan is reported, as one message.
    if (!plan) {
        prompts.message("The AI text could not be opened.\r\n" + plan.error().describe(), kTitle);
        return false;
    }
    AiOpenDialog dialog(std::move(*plan), std::move(startFrom), QDir::toNativeSeparators(file), parent);
    // Cancel, or accepting without a choice, returns false: nothing is remembered or written.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenPlan() == nullptr) return false;
    // This runs before the change count is checked, so even a text that changes nothing becomes
    // the working text, as that case's summary promises.
    rememberAiText(file);  // the text opened is the one the player works on from now on
    const profile::AiTextPlan& chosen = *dialog.chosenPlan();
    // With no unit to change there is nothing to write, and the store stays as it was.
    if (chosen.changeCount() == 0) return false;
    // A failed apply is reported and returns false, but the file stays remembered as the working
    // text.
    if (auto applied = profile::applyAiTextPlan(appFolder, chosen); !applied) {
        prompts.message(
            "The AI text could not be taken into the unit profiles.\r\n" + applied.error().describe(),
            kTitle);
        return false;
    }
    return true;
}

}  // namespace velmora::ui
