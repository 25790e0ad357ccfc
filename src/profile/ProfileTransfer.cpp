// SPDX-License-Identifier: GPL-3.0-or-later
#include "profile/ProfileTransfer.h"

#include "core/FileIo.h"
#include "core/KeptFiles.h"
#include "core/ProfileFile.h"
#include "core/UnitDefinition.h"
#include "profile/UnitProfile.h"

#include <system_error>

namespace velmora::profile {
namespace fs = std::filesystem;

Result<void> exportProfile(const core::AppFolder& app, const fs::path& destination) {
    // keptFileAt tells which kept file, if any, the destination is; any such file is refused
    // before anything is written.
    if (const auto kept = core::keptFileAt(app, destination)) {
        // Writing the store onto itself gets a message of its own; every other kept file gets the
        // refusal text that core::keptFileRefusal builds.
        if (*kept == core::KeptFile::ProfileStore) {
            return fail(ErrorKind::Usage, "the profile cannot be exported onto the store itself",
                        destination.string());
        }
        return fail(core::keptFileRefusal(*kept, destination, "the profile"));
    }
    return core::copyFileAtomically(app.path(core::kProfileStore), destination);
}

Result<ImportOutcome> importProfile(const core::AppFolder& app, const fs::path& source) {
    const fs::path staging = app.path(core::kProfileStaging);
    if (auto copied = core::copyFileAtomically(source, staging); !copied) return fail(copied.error());
    core::ProfileFile::forget(staging);  // an earlier staging copy may still be cached

    // The staging copy is read only for its stamp and dropped from the cache at once, so neither
    // it nor a later staging copy is served stale.
    const bool rightVersion = core::ProfileFile(staging).value(kInfoSection, kVersionKey) == kStoreVersion;
    core::ProfileFile::forget(staging);

    std::error_code ec;
    if (!rightVersion) {
        // The removal's own failure is ignored: the store is untouched either way.
        fs::remove(staging, ec);
        return ImportOutcome::WrongVersion;
    }
    const fs::path store = app.path(core::kProfileStore);
    {
        // A write of the store under way elsewhere finishes first; later writes read the import.
        const core::FolderLock lock(store.parent_path());
        fs::rename(staging, store, ec);
    }
    if (ec) {
        // The message is taken before the removal below, which reuses ec and would overwrite it.
        const std::string reason = ec.message();
        fs::remove(staging, ec);
        return fail(ErrorKind::Io, "the store cannot be replaced: " + reason, store.string());
    }
    // Dropping the cached store makes every later ProfileFile read the imported bytes.
    core::ProfileFile::forget(store);
    return ImportOutcome::Imported;
}

std::string wrongVersionReason(const fs::path& source) {
    const std::string version = core::ProfileFile(source).value(kInfoSection, kVersionKey);
    // Forgotten at once, so that the file the user picked is not kept in the cache.
    core::ProfileFile::forget(source);
    if (version.empty()) {
        return "not a profile file: it has no Version in an [Info] section, as every profile file that "
               "export (Export AI Profile) writes has";
    }
    return std::string(kWrongVersionMessage) + " The profile file is of version " + version +
           "; this program reads version " + std::string(kStoreVersion) + " only";
}

}  // namespace velmora::profile
