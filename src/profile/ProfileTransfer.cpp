#include "profile/ProfileTransfer.h"

#include "core/FileIo.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "core/UnitDefinition.h"
#include "profile/UnitProfile.h"

#include <system_error>

namespace velmora::profile {
namespace fs = std::filesystem;

namespace {

bool isSameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// True when `destination` names the store: the same file, or a name that the program's
// case-blind lookup would take for the store.
bool namesTheStore(const core::AppFolder& app, const fs::path& store, const fs::path& destination) {
    if (isSameFile(store, destination)) return true;
    std::error_code ec;
    const fs::path folder = fs::absolute(destination, ec).parent_path();
    return !ec && isSameFile(folder, app.root()) &&
           core::equalsNoCase(destination.filename().native(), store.filename().native());
}

}  // namespace

Result<void> exportProfile(const core::AppFolder& app, const fs::path& destination) {
    const fs::path store = app.path(core::kProfileStore);
    if (namesTheStore(app, store, destination)) {
        return fail(ErrorKind::Usage, "the profile cannot be exported onto the store itself", destination.string());
    }
    return core::copyFileAtomically(store, destination);
}

Result<ImportOutcome> importProfile(const core::AppFolder& app, const fs::path& source) {
    const fs::path staging = app.path(core::kProfileStaging);
    if (auto copied = core::copyFileAtomically(source, staging); !copied) return fail(copied.error());
    core::ProfileFile::forget(staging);  // an earlier staging copy may still be cached

    core::ProfileFile check;
    check.setPath(staging);
    check.setSection(kInfoSection);
    check.setKey(kVersionKey);
    const bool rightVersion = check.value() == kStoreVersion;
    check = core::ProfileFile();
    core::ProfileFile::forget(staging);

    std::error_code ec;
    if (!rightVersion) {
        fs::remove(staging, ec);
        return ImportOutcome::WrongVersion;
    }
    const fs::path store = app.path(core::kProfileStore);
    fs::rename(staging, store, ec);
    if (ec) {
        const std::string reason = ec.message();
        fs::remove(staging, ec);
        return fail(ErrorKind::Io, "the store cannot be replaced: " + reason, store.string());
    }
    core::ProfileFile::forget(store);
    return ImportOutcome::Imported;
}

}  // namespace velmora::profile
