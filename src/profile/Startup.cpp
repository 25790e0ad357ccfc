// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/Startup.h"

#include "core/Catalogue.h"
#include "core/FileIo.h"
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "profile/CategoryOverrides.h"
#include "profile/UnitProfile.h"

#include <system_error>

namespace velmora::profile {
namespace fs = std::filesystem;

StartupState startUp(const core::AppFolder& app, core::FileList& units) {
    StartupState state;
    // A process killed while writing leaves its temporary file; nobody else will remove it.
    core::removeStaleTemporaries(app.root());
    core::removeStaleTemporaries(app.path(core::kUnitsFolder));
    core::removeStaleTemporaries(app.path(core::kUnitPicturesFolder));

    core::ProfileFile store(app.path(core::kProfileStore));
    if (auto stamped = store.set(kInfoSection, kVersionKey, kStoreVersion); !stamped) {
        state.problems.push_back(stamped.error());
    }

    const fs::path folder = app.path(core::kUnitsFolder);
    std::error_code ec;
    fs::create_directories(folder.parent_path(), ec);  // the path ends with a separator
    if (ec) {
        state.problems.push_back(
            Error{ErrorKind::Io, "the units folder cannot be created: " + ec.message(), folder.string(), {}, -1, -1,
                  ec.value()});
    }
    units.setPath(folder);

    state.usable = units.count() > 0;
    if (state.usable) {
        if (auto applied = applyCategoryOverrides(app); !applied) state.problems.push_back(applied.error());
    }
    state.sides = core::scanSides(units);
    return state;
}

}  // namespace velmora::profile
