// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profile/AiTextFormat.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmora::ui {

/// Under the unit categories: the words an AI text names for whole categories (the units'
/// Category words, the sides and ALL) and, for the word chosen, its Weight and Limit lines in the
/// difficulty shown, to set, change or take away (an empty field: no line, the game's default).
class CategoryLinesPane : public QWidget {
public:
    explicit CategoryLinesPane(QWidget* parent = nullptr);

    /// Fills the list, with no word chosen.
    void setWords(const std::vector<std::string>& words);
    [[nodiscard]] std::string chosenWord() const;
    /// Chooses `word` (in any case) as a click does; false when the list lacks it.
    bool chooseWord(const QString& word);
    /// Leaves no word chosen (a unit category or a search is shown instead); no onChosen.
    void clearChoice();
    /// Shows what `lines` set for the chosen word, in `difficulty` (nullopt: every difficulty), and
    /// how many units shown it reaches.
    void showLines(const std::vector<profile::AiBlanketValues>& lines,
                   std::optional<profile::Difficulty> difficulty, int reached);

    /// A word was chosen.
    std::function<void()> onChosen;
    /// Set was pressed: the new Weight and Limit of the chosen word as the AI text writes them,
    /// "default" for no line; nullopt for a field left as it was.
    std::function<void(std::optional<std::string> weight, std::optional<std::string> limit)> onSet;

    QListWidget* wordList;
    QLineEdit* weightField;
    QLineEdit* limitField;
    QPushButton* setButton;
    QLabel* linesNote;

private:
    void set();
};

}  // namespace velmora::ui
