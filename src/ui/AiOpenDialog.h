// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppFolder.h"
#include "profile/AiTextReading.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace velmora::ui {

class UiPrompts;

/// Shows what opening an AI text changes before anything is written: one row per unit that
/// changes (unit key; weight, limit and "Include This Unit" as before → after, with the values of
/// difficulties that differ; and the values as the text writes them), and below, the lines for
/// whole categories, the names of nothing cached, the units whose category line comes first, the
/// lines an earlier one overrules and the damaged lines, at most profile::kNotesPerKind of each.
/// "Apply" (only when some unit changes) accepts, "Cancel" rejects.
class AiOpenDialog : public QDialog {
    Q_OBJECT

public:
    /// `file` is named in the title line.
    AiOpenDialog(const profile::AiTextPlan& plan, const QString& file, QWidget* parent = nullptr);

    QLabel* summaryLabel = nullptr;
    QTableWidget* changesTable = nullptr;
    QPlainTextEdit* notesText = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

/// "Open AI Text": asks for the file (opening in aiTextStart), reads it, plans it against the
/// unit cache and shows the plan; on "Apply" the plan is applied (profile::applyAiTextPlan) in
/// one write of the store. A file that cannot be read is one message through `prompts`. True when the store
/// was written; a failure of the write is one message through `prompts`, and the store on disk is then
/// unchanged.
bool openAiText(QWidget* parent, const core::AppFolder& appFolder, UiPrompts& prompts);

}  // namespace velmora::ui
