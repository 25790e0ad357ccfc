// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AiCompareDialog.h"

#include "core/Text.h"
#include "ui/Text8.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>

namespace velmora::ui {
namespace {

// A value the game takes and its deciding line: "0.2 (line 2: Weight ARM 0.2)", or "game default".
QString decidedBy(const profile::AiDecision& decision, std::span<const std::string_view> lines) {
    // A line of 0 means no line of the text decides this value, so neither a value nor a line is
    // shown.
    if (decision.line == 0) return QStringLiteral("game default");
    std::string text = decision.value + " (line " + std::to_string(decision.line);
    if (decision.line <= lines.size()) text += ": " + std::string(core::trimBlanks(lines[decision.line - 1]));
    return toQt(text + ')');
}

}  // namespace

AiCompareDialog::AiCompareDialog(const profile::AiTextTaken& mine, const QString& mineName,
                                 const profile::AiTextTaken& other, const QString& otherName, QWidget* parent)
    : QDialog(parent) {
    // An empty name stands for a text not yet saved. mineTitle is used both in the window title
    // and as the fourth column's heading, so the two always agree.
    const QString mineTitle = mineName.isEmpty() ? QStringLiteral("New text") : mineName;
    setWindowTitle(QStringLiteral("Compare With AI Text - ") + mineTitle + QStringLiteral(" and ") +
                   otherName);
    // Only the entries where the two texts decide differently come back. An empty list gives the
    // "same" message and a table with no rows.
    const std::vector<profile::AiTakenDifference> differences = profile::takenDifferences(mine, other);
    summaryLabel = new QLabel(this);
    summaryLabel->setWordWrap(true);
    summaryLabel->setText(
        differences.empty()
            ? QStringLiteral(
                  "The game takes the same weights and limits from both texts, in every difficulty.")
            : QStringLiteral("Where the game takes another value from %1 than from %2 (what Save AI writes), "
                             "%3 in all; a value is followed by the line that decides it.")
                  .arg(otherName, mineTitle)
                  .arg(differences.size()));

    // Each text is split into lines once here, so decidedBy can quote a deciding line by its
    // number for every row without splitting again.
    const std::vector<std::string_view> mineLines = profile::aiTextLines(mine.text);
    const std::vector<std::string_view> otherLines = profile::aiTextLines(other.text);
    // The row count is fixed in advance to the number of differences, and row advances once per
    // difference, so every row is filled exactly once.
    differencesTable = new QTableWidget(static_cast<int>(differences.size()), 5, this);
    differencesTable->setHorizontalHeaderLabels({QStringLiteral("Unit"), QStringLiteral("Difficulty"),
                                                 QStringLiteral("Keyword"), mineTitle, otherName});
    differencesTable->verticalHeader()->hide();
    differencesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    differencesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    int row = 0;
    for (const profile::AiTakenDifference& at : differences) {
        // The unit's name is looked up in mine's unit names only. Both value columns read the same
        // unit, keyword and difficulty from each text's own decisions.
        const QString texts[] = {
            toQt(mine.units.names.unitName(at.unit)),
            toQt(std::string(profile::difficultyName(at.difficulty))),
            toQt(std::string(profile::keywordOf(at.keyword))),
            decidedBy(mine.decisions[at.unit].at(at.keyword, at.difficulty), mineLines),
            decidedBy(other.decisions[at.unit].at(at.keyword, at.difficulty), otherLines),
        };
        for (int column = 0; column < 5; ++column)
            differencesTable->setItem(row, column, new QTableWidgetItem(texts[column]));
        ++row;
    }
    // Columns are first sized to their contents, then the last one stretches, so the other text's
    // column takes whatever width is left.
    differencesTable->resizeColumnsToContents();
    differencesTable->horizontalHeader()->setStretchLastSection(true);

    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summaryLabel);
    layout->addWidget(differencesTable, 1);
    layout->addLayout(buttons);
    resize(820, 520);
}

}  // namespace velmora::ui
