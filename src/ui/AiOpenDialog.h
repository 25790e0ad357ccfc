// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppFolder.h"
#include "profile/AiTextReading.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace velmora::ui {

class UiPrompts;

/// Shows what opening an AI text changes before anything is written: one row per unit that
/// changes (unit key; weight, limit and "Include This Unit" as before → after, with the values of
/// difficulties that differ; and the values as the text writes them), and below, the lines for
/// whole categories, the names with no unit file in the cache, the units whose category line comes
/// first, the lines an earlier one overrules and the damaged lines, at most profile::kNotesPerKind of
/// each. With a plan that starts from the text, the player first chooses between starting from it
/// and merging it (the rows follow the choice). "Apply" accepts, "Cancel" rejects.
class AiOpenDialog : public QDialog {
    Q_OBJECT

public:
    /// `file` is named in the title line; `startFrom` offers starting from the text.
    AiOpenDialog(profile::AiTextPlan merge, std::optional<profile::AiTextPlan> startFrom, const QString& file,
                 QWidget* parent = nullptr);

    /// The plan chosen: merging without a choice to make; nullptr while the player has not chosen.
    [[nodiscard]] const profile::AiTextPlan* chosenPlan() const;

    QLabel* summaryLabel = nullptr;
    QRadioButton* startFromButton = nullptr;  ///< only with a choice
    QRadioButton* mergeButton = nullptr;
    QTableWidget* changesTable = nullptr;
    QPlainTextEdit* notesText = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void showPlan();

    profile::AiTextPlan merge_;
    std::optional<profile::AiTextPlan> startFrom_;
};

/// "Open AI Text": asks for the file (opening in aiTextStart), reads it, plans it against the
/// unit cache and shows the plan (with `offerStart`, the choice of starting from it); on "Apply"
/// the text becomes the working text and the plan chosen is applied (profile::applyAiTextPlan) in
/// one write of the store. A file that cannot be read is one message through `prompts`. True when
/// the store was written; a failure of the write is one message through `prompts`, and the store
/// on disk is then unchanged. A `file` given is opened without asking for one.
bool openAiText(QWidget* parent, const core::AppFolder& appFolder, UiPrompts& prompts,
                bool offerStart = false, const QString& file = {});

}  // namespace velmora::ui
