// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "profile/ShownUnits.h"

#include <QAbstractListModel>

namespace velmora::ui {

/// The units the grid shows, as a Qt list model over profile::ShownUnits. Setting a weight,
/// limit or box stores it at once; a failed write leaves the model as it was and is reported by
/// storeFailed.
class UnitListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        TitleRole = Qt::DisplayRole,
        DescriptionRole = Qt::ToolTipRole,  ///< as read, ";" included
        UnitKeyRole = Qt::UserRole + 1,     ///< as read, ";" included
        PicturePathRole,
        WeightRole,    ///< int in the difficulty shown, or invalid when the store holds no number
        LimitRole,     ///< int in the difficulty shown, or invalid
        IncludedRole,  ///< int 1 or 0, or invalid when the store holds neither
    };

    UnitListModel(const core::AppFolder& appFolder, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    /// Stores an int for WeightRole, LimitRole (in the difficulty shown) or IncludedRole (1 or 0).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// Shows `units` instead of what was shown.
    void reset(profile::ShownUnits units);
    [[nodiscard]] const profile::ShownUnits& units() const { return units_; }
    /// Reads every unit's stored values again (after an undo changed them).
    void rereadStored();
    /// The difficulty whose weights and limits are shown and set; nullopt: the units' own, for
    /// every difficulty.
    void setDifficulty(std::optional<profile::Difficulty> difficulty);
    [[nodiscard]] std::optional<profile::Difficulty> difficulty() const { return difficulty_; }

signals:
    void storeFailed(const velmora::Error& error);

private:
    const core::AppFolder& appFolder_;
    profile::ShownUnits units_;
    std::optional<profile::Difficulty> difficulty_;
};

}  // namespace velmora::ui
