// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CategoryLinesPane.h"

#include "profile/UnitProfile.h"
#include "ui/Text8.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <algorithm>

namespace velmora::ui {
namespace {

using profile::AiKeyword;
using profile::Difficulty;

// What the note says of one keyword: "0.25 in every difficulty", "no line (the game's default)",
// "as the AI text has it", or each difficulty's ("easy 0.2, medium as the text has it, hard 0.3").
QString describe(const profile::AiBlanketValues* line, AiKeyword keyword) {
    // Chooses the wording for one value: nullopt means the AI text keeps its own line, and an
    // empty string means no line. `alone` picks the longer wording, used when this one value
    // stands for the whole note.
    const auto valueText = [](const std::optional<std::string>& value, bool alone) {
        if (!value)
            return alone ? QStringLiteral("as the AI text has it") : QStringLiteral("as the text has it");
        if (value->empty())
            return alone ? QStringLiteral("no line (the game's default)") : QStringLiteral("no line");
        return toQt(*value);
    };
    // With no stored lines for the word, the note reads "as the AI text has it".
    if (line == nullptr) return valueText(std::nullopt, true);
    const auto& easy = line->at(keyword, Difficulty::Easy);
    // One phrase covers all three difficulties when their optionals are equal, whether all nullopt
    // or all the same string. For example, "0.25" in each gives "0.25 in every difficulty", and
    // nullopt in each gives "as the AI text has it".
    if (easy == line->at(keyword, Difficulty::Medium) && easy == line->at(keyword, Difficulty::Hard)) {
        return easy && !easy->empty() ? toQt(*easy) + QStringLiteral(" in every difficulty")
                                      : valueText(easy, true);
    }
    // Otherwise each difficulty is given in kDifficulties order as its name, a space and its short
    // wording, and the parts are joined by ", ".
    QStringList each;
    for (const Difficulty d : profile::kDifficulties)
        each << toQt(profile::difficultyName(d)) + QLatin1Char(' ') + valueText(line->at(keyword, d), false);
    return each.join(QStringLiteral(", "));
}

}  // namespace

CategoryLinesPane::CategoryLinesPane(QWidget* parent) : QWidget(parent) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("AI Text Category Words"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setToolTip(
        QStringLiteral("The words an AI text's lines for whole categories name (Weight ENERGY 0.25): the "
                       "units' Category words, the sides and ALL. They are not the unit categories above."));
    wordList = new QListWidget(this);
    // It takes the room left over, at least four words' worth.
    wordList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    wordList->setMinimumHeight(wordList->fontMetrics().lineSpacing() * 4);
    weightField = new QLineEdit(this);
    limitField = new QLineEdit(this);
    weightField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), weightField));
    limitField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), limitField));
    for (QLineEdit* field : {weightField, limitField}) {
        field->setPlaceholderText(QStringLiteral("no line"));
        field->setToolTip(
            QStringLiteral("As the AI text writes it (a weight 0.25, a limit 2); empty: no line, the "
                           "game's default"));
    }
    auto* weightLabel = new QLabel(QStringLiteral("&Weight"), this);
    weightLabel->setBuddy(weightField);
    auto* limitLabel = new QLabel(QStringLiteral("&Limit"), this);
    limitLabel->setBuddy(limitField);
    setButton = new QPushButton(QStringLiteral("Set Lines"), this);
    setButton->setToolTip(QStringLiteral("Stores the lines of the chosen word for the difficulty shown"));
    linesNote = new QLabel(this);
    linesNote->setWordWrap(true);
    linesNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the longest note, so that the list does not move as the note changes.
    linesNote->setMinimumHeight(linesNote->fontMetrics().lineSpacing() * 6);
    layout->addWidget(title, 0, 0, 1, 2);
    layout->addWidget(wordList, 1, 0, 1, 2);
    layout->addWidget(weightLabel, 2, 0);
    layout->addWidget(weightField, 2, 1);
    layout->addWidget(limitLabel, 3, 0);
    layout->addWidget(limitField, 3, 1);
    layout->addWidget(setButton, 4, 0, 1, 2);
    layout->addWidget(linesNote, 5, 0, 1, 2);
    layout->setRowStretch(1, 1);

    // currentRowChanged also fires when the row becomes -1. The null check keeps onChosen for real
    // choices. setWords and clearChoice block the list's signals, so they never reach this.
    connect(wordList, &QListWidget::currentRowChanged, this, [this] {
        if (wordList->currentItem() != nullptr && onChosen) onChosen();
    });
    connect(setButton, &QPushButton::clicked, this, [this] { set(); });
    // Enter in either field does what Set Lines does.
    for (QLineEdit* field : {weightField, limitField})
        connect(field, &QLineEdit::returnPressed, this, [this] { set(); });
    // Starts with no word chosen, which disables the fields and the button.
    showLines({}, std::nullopt, 0);
}

void CategoryLinesPane::setWords(const std::vector<std::string>& words) {
    // Without the blocker, clearing and refilling the list would fire currentRowChanged and so
    // onChosen. The list ends with no word chosen.
    const QSignalBlocker block(wordList);
    wordList->clear();
    for (const std::string& word : words)
        wordList->addItem(toQt(word));
    showLines({}, std::nullopt, 0);
}

std::string CategoryLinesPane::chosenWord() const {
    return wordList->currentItem() != nullptr ? to8bit(wordList->currentItem()->text()) : std::string();
}

bool CategoryLinesPane::chooseWord(const QString& word) {
    // MatchFixedString matches the whole text without regard to case, and the first match is
    // taken. Signals are not blocked here, so onChosen runs as for a click, though only when the
    // current row actually changes.
    const auto found = wordList->findItems(word, Qt::MatchFixedString);
    if (found.isEmpty()) return false;
    wordList->setCurrentItem(found.front());
    return true;
}

void CategoryLinesPane::clearChoice() {
    const QSignalBlocker block(wordList);
    wordList->setCurrentRow(-1);
    showLines({}, std::nullopt, 0);
}

void CategoryLinesPane::showLines(const std::vector<profile::AiBlanketValues>& lines,
                                  std::optional<Difficulty> difficulty, int reached) {
    const std::string word = chosenWord();
    // Every control that edits lines depends on a chosen word.
    for (QWidget* control : std::initializer_list<QWidget*>{weightField, limitField, setButton})
        control->setEnabled(!word.empty());
    if (word.empty()) {
        weightField->clear();
        limitField->clear();
        linesNote->setText(QStringLiteral("Choose a word to see the units its lines reach and set them."));
        return;
    }
    // Finds the stored lines for the chosen word, compared without regard to case. The first match
    // wins.
    const auto line = std::ranges::find_if(lines, [&](const profile::AiBlanketValues& set) {
        return toQt(set.word).compare(toQt(word), Qt::CaseInsensitive) == 0;
    });
    const profile::AiBlanketValues* found = line == lines.end() ? nullptr : &*line;
    // With a difficulty given, the field shows that difficulty's value. With none (every
    // difficulty), it shows Medium's value only when Easy and Hard hold the same. A mixed, missing
    // or empty value leaves the field empty. setModified(false) lets set() tell untouched fields
    // from edited ones.
    const auto fill = [&](QLineEdit* field, AiKeyword keyword) {
        QString text;
        if (found != nullptr) {
            const auto& value = found->at(keyword, difficulty.value_or(Difficulty::Medium));
            const bool same = difficulty || (found->at(keyword, Difficulty::Easy) == value &&
                                             found->at(keyword, Difficulty::Hard) == value);
            if (same && value) text = toQt(*value);
        }
        field->setText(text);
        field->setModified(false);
    };
    fill(weightField, AiKeyword::Weight);
    fill(limitField, AiKeyword::Limit);
    const QString where = difficulty ? QStringLiteral("in ") + toQt(profile::difficultyName(*difficulty))
                                     : QStringLiteral("in every difficulty");
    // For example, word ALL, reached 1 and Hard give "ALL reaches 1 unit shown. … Set Lines stores
    // them in " followed by Hard's name.
    linesNote->setText(
        QStringLiteral("%1 reaches %2 %3 shown. Weight: %4. Limit: %5. Set Lines stores them %6.")
            .arg(toQt(word))
            .arg(reached)
            .arg(reached == 1 ? QStringLiteral("unit") : QStringLiteral("units"))
            .arg(describe(found, AiKeyword::Weight), describe(found, AiKeyword::Limit), where));
}

void CategoryLinesPane::set() {
    // Nothing is sent without a chosen word or a handler.
    if (chosenWord().empty() || !onSet) return;
    // A field the user has not typed in since showLines yields nullopt, so it is left as it was. A
    // field cleared by the user yields profile::kGameDefault, which asks for the line to be taken
    // away.
    const auto edited = [](QLineEdit* field) -> std::optional<std::string> {
        if (!field->isModified()) return std::nullopt;
        const std::string text = to8bit(field->text());
        return text.empty() ? std::string(profile::kGameDefault) : text;
    };
    onSet(edited(weightField), edited(limitField));
}

}  // namespace velmora::ui
