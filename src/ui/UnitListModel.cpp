// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UnitListModel.h"

#include "ui/Text8.h"

namespace velmora::ui {
namespace {

// An empty optional becomes an invalid QVariant, which is how WeightRole, LimitRole and
// IncludedRole say that the store holds no number.
QVariant optionalInt(const std::optional<int>& value) { return value ? QVariant(*value) : QVariant(); }

}  // namespace

UnitListModel::UnitListModel(const core::AppFolder& appFolder, QObject* parent)
    : QAbstractListModel(parent), appFolder_(appFolder) {}

// A flat list: only the invisible root has rows, so any valid parent reports none and views never
// look for children.
int UnitListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(units_.size());
}

QVariant UnitListModel::data(const QModelIndex& index, int role) const {
    // A row past the end gives an invalid QVariant instead of reading beyond units_.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const profile::ShownUnit& shown = units_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case TitleRole: return toQt(shown.unit.title);
        case DescriptionRole: return toQt(shown.unit.description);
        case UnitKeyRole: return toQt(shown.unit.unitKey);
        case PicturePathRole:
            return pathToQt(core::picturePath(appFolder_, shown.unit));
        case WeightRole:
            // Weight and limit are read for difficulty_; with nullopt ("All") sliderAt gets no
            // difficulty to pick.
            return optionalInt(shown.sliderAt(profile::kWeightKey, difficulty_));
        case LimitRole:
            return optionalInt(shown.sliderAt(profile::kLimitKey, difficulty_));
        case IncludedRole: return optionalInt(shown.buildMe);
        default: return {};
    }
}

bool UnitListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount()) return false;
    std::string_view key;
    switch (role) {
        case WeightRole: key = profile::kWeightKey; break;
        case LimitRole: key = profile::kLimitKey; break;
        case IncludedRole: key = profile::kBuildMeKey; break;
        default: return false;
    }
    // The box is passed no difficulty, so it is stored without one; weights and limits go to the
    // difficulty shown.
    const auto difficulty = role == IncludedRole ? std::nullopt : difficulty_;
    // The value is stored first: on failure storeFailed carries the error, no dataChanged is sent
    // and the caller gets false.
    if (auto stored =
            units_.set(appFolder_, static_cast<std::size_t>(index.row()), key, value.toInt(), difficulty);
        !stored) {
        emit storeFailed(stored.error());
        return false;
    }
    // Only the one changed role of the one row is announced.
    emit dataChanged(index, index, {role});
    return true;
}

QHash<int, QByteArray> UnitListModel::roleNames() const {
    return {{TitleRole, "title"},         {DescriptionRole, "description"}, {UnitKeyRole, "unitKey"},
            {PicturePathRole, "picture"}, {WeightRole, "weight"},           {LimitRole, "limit"},
            {IncludedRole, "included"}};
}

void UnitListModel::rereadStored() {
    units_.rereadStored(appFolder_);
    // An undo may have changed any row, so every row's stored roles are announced; an empty list
    // sends nothing, as index(0) would be invalid.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {WeightRole, LimitRole, IncludedRole});
}

void UnitListModel::setDifficulty(std::optional<profile::Difficulty> difficulty) {
    difficulty_ = difficulty;
    // Only weight and limit depend on the difficulty, so IncludedRole is not announced again.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {WeightRole, LimitRole});
}

void UnitListModel::reset(profile::ShownUnits units) {
    // The swap is bracketed so attached views drop every row and ask rowCount and data afresh
    // afterwards.
    beginResetModel();
    units_ = std::move(units);
    endResetModel();
}

}  // namespace velmora::ui
