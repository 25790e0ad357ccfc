// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profile/AiText.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace velmora::ui {

/// "Compare With AI Text": per unit and difficulty, where the game takes another weight or limit
/// from another AI text than from the text that Save AI writes, with the deciding line of each;
/// only where they differ.
class AiCompareDialog : public QDialog {
    Q_OBJECT

public:
    /// `mine` is what Save AI writes (into the working text `mineName`, or a new text when it is
    /// empty); `other` the text of the file `otherName`.
    AiCompareDialog(const profile::AiTextTaken& mine, const QString& mineName,
                    const profile::AiTextTaken& other, const QString& otherName, QWidget* parent = nullptr);

    QLabel* summaryLabel = nullptr;
    QTableWidget* differencesTable = nullptr;  ///< unit, difficulty, keyword, then each text's value
    QPushButton* closeButton = nullptr;
};

}  // namespace velmora::ui
