// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "core/Catalogue.h"
#include "profile/UnitProfile.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::profile {

/// One unit of the grid's selection and what its cell shows of the store.
struct ShownUnit {
    core::SelectedUnit unit;  ///< file, title, picture, unit key and description as read
    /// The stored values as the profile step read them; nullopt when the unit has no profile or
    /// the stored text is not a number.
    std::optional<int> weight;
    std::optional<int> limit;
    std::optional<int> buildMe;
    /// The stored texts of Weight and Limit, with the values of difficulties that differ; empty
    /// for a unit without a profile.
    StoredValue storedWeight;
    StoredValue storedLimit;

    /// The stored text of Weight or Limit that counts in `difficulty` (nullopt: the unit's own).
    [[nodiscard]] const std::string& storedAt(std::string_view key,
                                              std::optional<Difficulty> difficulty) const;
    /// Where the slider of Weight or Limit stands in `difficulty`: the stored text rounded (halves to
    /// even); nullopt when it is no number ("default" among them).
    [[nodiscard]] std::optional<int> sliderAt(std::string_view key,
                                              std::optional<Difficulty> difficulty) const;
    /// True when Weight or Limit differs by difficulty.
    [[nodiscard]] bool differsByDifficulty() const { return storedWeight.differs() || storedLimit.differs(); }
};

/// The units the grid shows, in selection order, with their stored values. Every change goes
/// to the store at once (writeThrough) and is kept here when it was stored.
class ShownUnits {
public:
    /// Called before each unit's profile step with the number of units done so far; returning
    /// false stops the reading (a newer selection took over).
    using Progress = std::function<bool(std::size_t done)>;

    /// Runs the profile step of every unit of `selection` (0 stored for every missing value,
    /// all in one write of the store) and keeps the units. Returns false, keeping nothing,
    /// when `progress` stopped it. `storeError` receives a failed write of the zeros.
    bool read(const core::AppFolder& app, std::span<const core::SelectedUnit> selection,
              const Progress& progress, std::optional<Error>& storeError);
    void clear() { units_.clear(); }
    /// Reads every unit's stored values again (after an undo changed them); writes nothing.
    void rereadStored(const core::AppFolder& app);

    [[nodiscard]] std::size_t size() const { return units_.size(); }
    [[nodiscard]] bool empty() const { return units_.empty(); }
    [[nodiscard]] const ShownUnit& operator[](std::size_t i) const { return units_[i]; }

    /// Stores `value` for unit `i` under "Weight", "Limit" or "BuildMe" (writeThrough), for
    /// `difficulty` or (nullopt) every difficulty, and keeps it; on failure the kept value stays
    /// as it was.
    Result<void> set(const core::AppFolder& app, std::size_t i, std::string_view key, int value,
                     std::optional<Difficulty> difficulty = std::nullopt);

private:
    std::vector<ShownUnit> units_;
};

}  // namespace velmora::profile
