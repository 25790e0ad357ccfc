// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/Startup.h"

#include "core/Catalogue.h"
#include "core/FileIo.h"
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "core/UnitIndex.h"
#include "profile/CategoryOverrides.h"
#include "profile/UnitProfile.h"

#include <system_error>
#include <thread>

namespace velmora::profile {
namespace fs = std::filesystem;

StartupState startUp(const core::AppFolder& app, core::FileList& units) {
    StartupState state;
    // A process killed while writing leaves its temporary file; nobody else will remove it.
    // Looking through the two big folders for them takes a while of its own, so it runs beside
    // the rest of the start, which waits for it at its end: their temporaries are hidden names,
    // which no listing of the unit index holds, and the thread is given paths, not the
    // application folder's listing cache.
    core::removeStaleTemporaries(app.root());
    std::jthread sweep(
        [units = app.path(core::kUnitsFolder), pictures = app.path(core::kUnitPicturesFolder)] {
            core::removeStaleTemporaries(units);
            core::removeStaleTemporaries(pictures);
        });

    core::ProfileFile store(app.path(core::kProfileStore));
    // A store that holds the stamp already would be written as it is: a big store is not made
    // ready for an edit for nothing.
    if (store.value(kInfoSection, kVersionKey) != kStoreVersion) {
        if (auto stamped = store.set(kInfoSection, kVersionKey, kStoreVersion); !stamped) {
            state.problems.push_back(stamped.error());
        }
    }

    const fs::path folder = app.path(core::kUnitsFolder);
    std::error_code ec;
    fs::create_directories(folder.parent_path(), ec);  // the path ends with a separator
    if (ec) {
        state.problems.push_back(Error{ErrorKind::Io,
                                       "the units folder cannot be created: " + ec.message(),
                                       folder.string(),
                                       {},
                                       -1,
                                       -1,
                                       ec.value()});
    }
    // The unit files are read once, into the unit index: at a start with an unchanged cache
    // only its listing is taken, and the index holds what the files say.
    core::UnitIndex& index = core::UnitIndex::refreshed(app);
    std::vector<std::string> names;
    names.reserve(index.count());
    for (std::size_t i = 0; i < index.count(); ++i)
        names.emplace_back(index.name(i));
    units.take(index.path(), std::move(names));

    state.usable = units.count() > 0;
    if (state.usable) {
        if (auto applied = applyCategoryOverrides(app); !applied) state.problems.push_back(applied.error());
    }
    state.sides = core::scanSides(index);
    // What the overrides changed is kept for the next start too; the index file is the
    // program's own, so a folder that refuses it only costs the next start a reading.
    (void)index.save();
    return state;
}

}  // namespace velmora::profile
