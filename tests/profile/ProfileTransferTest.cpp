// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProfileFile.h"
#include "profile/ProfileTransfer.h"
#include "profile/UnitProfile.h"
#include "support/NamedCases.h"
#include "support/UnitFolder.h"

#include <gtest/gtest.h>

namespace velmora::profile {
namespace {
namespace fs = std::filesystem;
using test::UnitFolder;

// Used as the store, the export and the expected result, so byte-for-byte comparisons show that
// nothing was rewritten along the way.
const std::string kStore = "[Info]\r\nVersion=2.0\r\n[TANK1;]\r\nWeight=37\r\nLimit=5\r\nBuildMe=1\r\n";

TEST(ProfileTransfer, ExportThenImportBringsTheStoreBack) {
    UnitFolder folder;
    folder.write("UnitInfo.dat", kStore);
    test::TempFolder elsewhere;
    // A file already at the target, which the export replaces whole.
    const fs::path exported = elsewhere.write("mine.vel", "an older profile, replaced without a question");
    ASSERT_TRUE(exportProfile(folder.app(), exported).has_value());
    EXPECT_EQ(test::readBytes(exported), kStore);

    // An instance that keeps addressing the store, as the unit grid's does.
    const core::ProfileFile aidat(folder.root() / "UnitInfo.dat");
    ASSERT_TRUE(writeThrough(folder.app(), "TANK1;", "Weight", 90).has_value());
    // PLANE2 is a new section, which the import must drop, since it replaces the whole store.
    ASSERT_TRUE(writeThrough(folder.app(), "PLANE2;", "Limit", 1).has_value());
    EXPECT_EQ(aidat.value("TANK1;", "Weight"), "90");

    const auto imported = importProfile(folder.app(), exported);
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(*imported, ImportOutcome::Imported);
    EXPECT_EQ(folder.store(), kStore);
    // The instance made before the import reads the imported value, so the import leaves a store
    // at the same path that held instances still read.
    EXPECT_EQ(aidat.value("TANK1;", "Weight"), "37");
    // The staging copy used during an import is gone after it.
    EXPECT_FALSE(fs::exists(folder.root() / "UnitInfo.tmp"));
    EXPECT_EQ(test::readBytes(exported), kStore);
}

struct VersionCase {
    const char* name;
    const char* profile;
    ImportOutcome outcome;
    friend void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }
};

class ImportVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(ImportVersion, OnlyExactlyTwoPointZeroReplacesTheStore) {
    UnitFolder folder;
    folder.write("UnitInfo.dat", kStore);
    const fs::path chosen = folder.write("chosen.vel", GetParam().profile);
    const auto imported = importProfile(folder.app(), chosen);
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(*imported, GetParam().outcome);
    // Only an Imported outcome replaces the store, byte for byte with the chosen file; any other
    // outcome leaves kStore as it was.
    EXPECT_EQ(folder.store(), GetParam().outcome == ImportOutcome::Imported ? GetParam().profile : kStore);
    EXPECT_FALSE(fs::exists(folder.root() / "UnitInfo.tmp"));
}

// Section and key names match in any case and [info] may come after other sections, but the
// version text must be exactly 2.0: "2" and "2.00" are refused, as are a file with no Info section
// and an empty file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportVersion,
    testing::Values(
        VersionCase{"TwoPointZero", "[PLANE2;]\r\nBuildMe=1\r\n[info]\r\nversion=2.0\r\n", ImportOutcome::Imported},
        VersionCase{"OnePointZero", "[Info]\r\nVersion=1.0\r\n[TANK1;]\r\nBuildMe=0\r\n", ImportOutcome::WrongVersion},
        VersionCase{"TwoWithoutDecimals", "[Info]\r\nVersion=2\r\n", ImportOutcome::WrongVersion},
        VersionCase{"TwoPointZeroZero", "[Info]\r\nVersion=2.00\r\n", ImportOutcome::WrongVersion},
        VersionCase{"NoInfoSection", "[TANK1;]\r\nBuildMe=1\r\n", ImportOutcome::WrongVersion},
        VersionCase{"EmptyFile", "", ImportOutcome::WrongVersion},
        VersionCase{"NotAProfile", "\x89PNG\r\n\x1A\n", ImportOutcome::WrongVersion}),
    test::CaseName());

TEST(ProfileTransfer, AnImportAfterAnotherSeesTheNewStagingCopy) {
    UnitFolder folder;
    folder.write("UnitInfo.dat", kStore);
    // Same size, and the staging name is reused: the second check must not see the first copy.
    const fs::path wrong = folder.write("a.vel", "[Info]\r\nVersion=1.0\r\n");
    const fs::path right = folder.write("b.vel", "[Info]\r\nVersion=2.0\r\n");
    // Dereferenced without a check, so a failed import here would end the test rather than report
    // a mismatch.
    EXPECT_EQ(*importProfile(folder.app(), wrong), ImportOutcome::WrongVersion);
    EXPECT_EQ(*importProfile(folder.app(), right), ImportOutcome::Imported);
    EXPECT_EQ(folder.store(), "[Info]\r\nVersion=2.0\r\n");
}

TEST(ProfileTransfer, FailedCopiesLeaveEverythingAsItWas) {
    UnitFolder folder;
    // With no store to copy, export fails as NotFound and creates no output file.
    const auto missingStore = exportProfile(folder.app(), folder.root() / "out.vel");
    ASSERT_FALSE(missingStore);
    EXPECT_EQ(missingStore.error().kind, ErrorKind::NotFound);
    EXPECT_FALSE(fs::exists(folder.root() / "out.vel"));

    folder.write("UnitInfo.dat", kStore);
    const auto missingSource = importProfile(folder.app(), folder.root() / "nowhere.vel");
    ASSERT_FALSE(missingSource);
    EXPECT_EQ(missingSource.error().kind, ErrorKind::NotFound);
    EXPECT_EQ(folder.store(), kStore);

    // A target whose folder does not exist fails without touching the store.
    EXPECT_FALSE(exportProfile(folder.app(), folder.root() / "no-folder" / "out.vel"));
    EXPECT_EQ(folder.store(), kStore);
}

TEST(ProfileTransfer, ExportingOntoTheStoreItselfIsRefused) {
    UnitFolder folder;
    folder.write("UnitInfo.dat", kStore);
    for (const fs::path& target :
         {folder.root() / "UnitInfo.dat", folder.root() / "UNITINFO.DAT", folder.root() / "units" / ".." / "unitinfo.dat"}) {
        const auto result = exportProfile(folder.app(), target);
        ASSERT_FALSE(result) << target;
        EXPECT_EQ(result.error().kind, ErrorKind::Usage);
    }
    EXPECT_EQ(folder.store(), kStore);
    // No file named exactly UNITINFO.DAT was created by a refused export.
    EXPECT_FALSE(test::hasExactName(folder.root() / "UNITINFO.DAT"));
}

}  // namespace
}  // namespace velmora::profile
