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
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <string>
#include <utility>

namespace velmora::ui {
namespace {

constexpr std::string_view kTitle = "Open AI Text";

// A stored text as a cell shows it: "none" when nothing is stored; a weight in units (the
// store keeps tenths), a box as Yes or No.
QString shownWeight(const std::string& stored) {
    if (stored.empty()) return QStringLiteral("none");
    const auto tenths = core::parseNumber(stored);
    if (!tenths) return toQt(stored);
    return toQt(core::formatGeneral(*tenths * 0.1, localeDecimalSeparator()));
}

QString shownValue(const std::string& stored) { return stored.empty() ? QStringLiteral("none") : toQt(stored); }

QString shownBox(const std::string& stored) {
    if (stored == "1") return QStringLiteral("Yes");
    if (stored == "0") return QStringLiteral("No");
    return shownValue(stored);
}

QString change(const QString& before, const QString& after) { return before + QStringLiteral(" \u2192 ") + after; }

// The heading each kind of note stands under.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kNoteHeadings = {{
    {profile::kNoteUnknown, "Names that are no cached unit (left out):"},
    {profile::kNoteCategory, "Names of sides and categories (blanket weights, left out):"},
    {profile::kNoteReplaced, "Lines given again further down (the later line counts):"},
    {profile::kNoteDamaged, "Lines that could not be read (left out):"},
    {profile::kNotePlan, "Plan sections (left out; only the lines before the first plan are taken):"},
}};

std::string notesOfPlan(const profile::AiTextPlan& plan) {
    std::string text;
    std::string_view kind;
    for (const profile::AiTextNote& note : profile::notesOf(plan)) {
        if (note.kind != kind) {
            kind = note.kind;
            if (!text.empty()) text += '\n';
            for (const auto& [noteKind, heading] : kNoteHeadings) {
                if (noteKind == kind) text += std::string(heading) + '\n';
            }
        }
        text += "  line " + std::to_string(note.line) + ": " + note.text + '\n';
    }
    return text.empty() ? std::string("Every line before the first plan line was taken.") : text;
}

}  // namespace

AiOpenDialog::AiOpenDialog(const profile::AiTextPlan& plan, const QString& file, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(toQt(kTitle) + QStringLiteral(" - ") + QFileInfo(file).fileName());
    const std::size_t changed = plan.changeCount();
    summaryLabel = new QLabel(this);
    summaryLabel->setWordWrap(true);
    summaryLabel->setText(
        changed == 0 ? QStringLiteral("The text changes no unit profile (%1 cached units named).").arg(plan.units.size())
                     : QStringLiteral("%1 of the %2 cached units named change; each is included. Other units stay "
                                      "as they are.")
                           .arg(changed)
                           .arg(plan.units.size()));

    changesTable = new QTableWidget(static_cast<int>(changed), 4, this);
    changesTable->setHorizontalHeaderLabels(
        {QStringLiteral("Unit"), QStringLiteral("Weight"), QStringLiteral("Limit"), QStringLiteral("Include")});
    changesTable->verticalHeader()->hide();
    changesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    changesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    int row = 0;
    for (const profile::AiUnitChange& unit : plan.units) {
        if (!unit.changes()) continue;
        const QString texts[] = {
            toQt(core::bareValue(unit.unitKey).value_or(std::string())),
            change(shownWeight(unit.oldWeight), shownWeight(std::to_string(unit.weight))),
            change(shownValue(unit.oldLimit), QString::number(unit.limit)),
            change(shownBox(unit.oldBuildMe), shownBox(std::to_string(unit.buildMe))),
        };
        for (int column = 0; column < 4; ++column) changesTable->setItem(row, column, new QTableWidgetItem(texts[column]));
        ++row;
    }
    changesTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    changesTable->resizeColumnsToContents();

    notesText = new QPlainTextEdit(this);
    notesText->setReadOnly(true);
    notesText->setLineWrapMode(QPlainTextEdit::NoWrap);
    notesText->setPlainText(toQt(notesOfPlan(plan)));

    applyButton = new QPushButton(QStringLiteral("Apply"), this);
    applyButton->setEnabled(changed > 0);
    applyButton->setDefault(changed > 0);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    connect(applyButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summaryLabel);
    layout->addWidget(changesTable, 3);
    layout->addWidget(notesText, 2);
    layout->addLayout(buttons);
    resize(640, 520);
}

namespace {

// "Open AI Text" up to the user's choice: the plan when "Apply" was pressed; nullopt when the
// file choice or the dialog was cancelled or the file could not be read. Writes nothing.
std::optional<profile::AiTextPlan> chooseAiTextPlan(QWidget* parent, const core::AppFolder& appFolder,
                                                    UiPrompts& prompts) {
    const AiTextStart start = aiTextStart(appFolder, prompts, false);
    const QString file = prompts.openFileName(
        {toQt(kTitle), QStringLiteral("Text (*.txt)|*.txt"), QString(), start.folder, start.name});
    if (file.isEmpty()) return std::nullopt;
    auto plan = profile::planAiTextFile(appFolder, file.toStdString());
    if (!plan) {
        prompts.message("The AI text could not be opened.\r\n" + plan.error().describe(), kTitle);
        return std::nullopt;
    }
    rememberAiText(file);
    AiOpenDialog dialog(*plan, QDir::toNativeSeparators(file), parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::move(*plan);
}

}  // namespace

bool openAiText(QWidget* parent, const core::AppFolder& appFolder, UiPrompts& prompts) {
    const auto plan = chooseAiTextPlan(parent, appFolder, prompts);
    if (!plan || plan->changeCount() == 0) return false;
    if (auto applied = profile::applyAiTextPlan(appFolder, *plan); !applied) {
        prompts.message("The AI text could not be taken into the unit profiles.\r\n" + applied.error().describe(),
                        kTitle);
        return false;
    }
    return true;
}

}  // namespace velmora::ui
