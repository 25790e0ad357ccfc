// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Cli.h"
#include "core/AppFolderChoice.h"
#include "support/NamedCases.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace velmora::core {
namespace {
namespace fs = std::filesystem;
using test::readBytes;
using test::TempFolder;

// Tests run as root in CI, where permissions do not stop a write: "cannot be written" comes
// from an injected check, or from a folder below a file, which nobody can create.
bool neverWritable(const fs::path&) { return false; }

// No write check is passed here, so the executable's folder is tested for real. The temporary bin
// folder exists and can be written, so it is chosen and the per-user folder is never created.
TEST(AppFolderChoice, WritableExecutableFolderIsTheApplicationFolder) {
    TempFolder temp;
    const fs::path bin = temp.path() / "bin";
    fs::create_directories(bin);
    const auto chosen = chooseApplicationFolder(bin, temp.path() / "user");
    ASSERT_TRUE(chosen.has_value()) << chosen.error().describe();
    EXPECT_EQ(*chosen, bin);
    EXPECT_FALSE(fs::exists(temp.path() / "user"));
    // The write check leaves nothing behind.
    EXPECT_TRUE(fs::is_empty(bin));
}

// The injected check rejects bin, so the per-user folder is created, with its missing parents home
// and share. The palette found beside the executable is then copied into it.
TEST(AppFolderChoice, UnwritableExecutableFolderGivesTheCreatedUserFolderWithThePalette) {
    TempFolder temp;
    const fs::path bin = temp.path() / "bin";
    temp.write("bin/palette.dat", std::string(768, '\x2A'));
    const fs::path user = temp.path() / "home" / "share" / "TA Velmora 2.0";

    const auto chosen = chooseApplicationFolder(bin, user, neverWritable);
    ASSERT_TRUE(chosen.has_value()) << chosen.error().describe();
    EXPECT_EQ(*chosen, user);
    EXPECT_TRUE(fs::is_directory(user));
    // The copy is compared over all 768 bytes, so a truncated or empty file of the right name
    // would fail.
    EXPECT_EQ(readBytes(user / "palette.dat"), std::string(768, '\x2A'));
    // No unit cache or store is made here: startup does that in whichever folder was chosen.
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);
}

// Palette names are matched without regard to case. The user's Palette.dat counts as the palette,
// so its contents stay as they were and no second spelling is written beside it. hasExactName
// checks the spelling itself, which a plain exists() cannot do on a file system that ignores case.
TEST(AppFolderChoice, APaletteAlreadyInTheUserFolderIsKept) {
    TempFolder temp;
    temp.write("bin/PALETTE.DAT", std::string(768, '\x01'));
    temp.write("user/Palette.dat", std::string(768, '\x02'));
    const auto chosen = chooseApplicationFolder(temp.path() / "bin", temp.path() / "user", neverWritable);
    ASSERT_TRUE(chosen.has_value()) << chosen.error().describe();
    EXPECT_EQ(readBytes(temp.path() / "user" / "Palette.dat"), std::string(768, '\x02'));
    EXPECT_FALSE(test::hasExactName(temp.path() / "user" / "palette.dat"));
}

// With no palette beside the executable, the per-user folder is still created but left empty.
TEST(AppFolderChoice, WithoutAnInstalledPaletteNothingIsCopied) {
    TempFolder temp;
    const auto chosen = chooseApplicationFolder(temp.path() / "bin", temp.path() / "user", neverWritable);
    ASSERT_TRUE(chosen.has_value()) << chosen.error().describe();
    EXPECT_TRUE(fs::is_directory(temp.path() / "user"));
    EXPECT_TRUE(fs::is_empty(temp.path() / "user"));
}

// canCreateFilesIn answers false for a folder below a regular file, for the file itself and for a
// folder that does not exist. It answers true for an existing folder. These hold even for root, so
// the real check can be used below.
TEST(AppFolderChoice, AFolderBelowAFileCannotBeWritten) {
    TempFolder temp;
    const fs::path blocker = temp.write("blocker", "a file, not a folder");
    EXPECT_FALSE(canCreateFilesIn(blocker / "bin"));
    EXPECT_FALSE(canCreateFilesIn(blocker));
    EXPECT_FALSE(canCreateFilesIn(temp.path() / "missing"));
    EXPECT_TRUE(canCreateFilesIn(temp.path()));

    // With the real check: the executable's folder cannot exist, so the user folder is used.
    const auto chosen = chooseApplicationFolder(blocker / "bin", temp.path() / "user");
    ASSERT_TRUE(chosen.has_value()) << chosen.error().describe();
    // bin cannot exist below a file, so the real check rejects it and the user folder wins.
    EXPECT_EQ(*chosen, temp.path() / "user");
}

// A regular file named Portable beside the executable overrides the write check, so bin is
// returned even though the check rejects it. The per-user folder is never made, so the palette is
// not copied anywhere.
TEST(AppFolderChoice, APortableFileKeepsTheExecutableFolderEvenWhenItCannotBeWritten) {
    TempFolder temp;
    temp.write("bin/Portable", "");
    temp.write("bin/palette.dat", std::string(768, '\x03'));
    const auto chosen = chooseApplicationFolder(temp.path() / "bin", temp.path() / "user", neverWritable);
    ASSERT_TRUE(chosen.has_value()) << chosen.error().describe();
    EXPECT_EQ(*chosen, temp.path() / "bin");
    EXPECT_FALSE(fs::exists(temp.path() / "user"));
}

// A directory named portable is not taken as the portable mark. The outcome is the same as with no
// mark: the rejected bin gives way to the user folder.
TEST(AppFolderChoice, AFolderNamedPortableDoesNotCount) {
    TempFolder temp;
    fs::create_directories(temp.path() / "bin" / "portable");
    const auto chosen = chooseApplicationFolder(temp.path() / "bin", temp.path() / "user", neverWritable);
    ASSERT_TRUE(chosen.has_value()) << chosen.error().describe();
    EXPECT_EQ(*chosen, temp.path() / "user");
}

// The user folder would lie below a regular file, so creating it fails. There is no further
// fallback: the error is Io, and its file is the folder that could not be made.
TEST(AppFolderChoice, AUserFolderThatCannotBeCreatedIsAnIoError) {
    TempFolder temp;
    const fs::path blocker = temp.write("blocker", "");
    const auto chosen = chooseApplicationFolder(temp.path() / "bin", blocker / "user", neverWritable);
    ASSERT_FALSE(chosen.has_value());
    EXPECT_EQ(chosen.error().kind, ErrorKind::Io);
    EXPECT_EQ(chosen.error().file, (blocker / "user").string());
}

// An empty per-user path is reported as a Usage error, not as an Io error from trying to create
// it.
TEST(AppFolderChoice, NoUserFolderAtAllIsAUsageError) {
    TempFolder temp;
    const auto chosen = chooseApplicationFolder(temp.path() / "bin", fs::path(), neverWritable);
    ASSERT_FALSE(chosen.has_value());
    EXPECT_EQ(chosen.error().kind, ErrorKind::Usage);
}

// Where each kind of copy keeps its files. Files are created below a temporary folder; "MARKER"
// stands for the file an installation puts beside the programs' data, found from the
// executable's folder.
struct LayoutCase {
    std::string name;
    std::string executableFolder;
    // Each entry is a path relative to the temporary folder, or "MARKER" for the installed marker
    // as found from the executable folder.
    std::vector<std::string> files;
    // This is the answer the injected write check gives for every path it is asked about.
    bool writable;
    bool executableFolderChosen;  // else the per-user folder
};

class FolderLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(FolderLayout, ChoosesTheFolderOfItsKind) {
    const LayoutCase& c = GetParam();
    TempFolder temp;
    const fs::path executable = temp.path() / c.executableFolder;
    fs::create_directories(executable);
    for (const std::string& file : c.files) {
        // installedMarker() is relative and climbs out of the executable folder. With usr/bin,
        // normalizing turns usr/bin/../share/velmora/installed into usr/share/velmora/installed.
        const fs::path path = file == "MARKER" ? (executable / fs::path(installedMarker())).lexically_normal()
                                               : temp.path() / file;
        // temp.write takes a path relative to the temporary folder, so the absolute path is made
        // relative again.
        temp.write(fs::relative(path, temp.path()), "");
    }
    const fs::path user = temp.path() / "home" / "TA Velmora 2.0";
    const auto chosen =
        chooseApplicationFolder(executable, user, [&](const fs::path&) { return c.writable; });
    ASSERT_TRUE(chosen.has_value()) << chosen.error().describe();
    EXPECT_EQ(*chosen, c.executableFolderChosen ? executable : user);
    // The user folder exists exactly when it was chosen, so choosing the executable folder creates
    // nothing else.
    EXPECT_EQ(fs::exists(user), !c.executableFolderChosen);
}

// Traced cases. InstalledAndWritable finds the marker and takes the user folder although bin can
// be written. InstalledAndPortable lets the portable file win over the marker. PortableBuildTree
// shows that PORTABLE in capitals also counts. TheMarkerOfAnotherFolder resolves usr/local/bin to
// usr/local/share/velmora/installed, which is absent, so the writable executable folder is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderLayout,
    testing::Values(
        LayoutCase{"BuildTree", "build/release/src/app", {}, true, true},
        LayoutCase{"UnpackedZip",
                   "velmora-cli-2.0-windows-x64",
                   {"velmora-cli-2.0-windows-x64/velmora-cli.exe"},
                   true,
                   true},
        LayoutCase{"UnpackedZipThatCannotBeWritten", "zip", {}, false, false},
        LayoutCase{"InstalledAndWritable", "usr/bin", {"MARKER"}, true, false},
        LayoutCase{"InstalledAndNotWritable", "usr/bin", {"MARKER"}, false, false},
        LayoutCase{"InstalledBelowAPrefix",
                   "opt/velmora/bin",
                   {"MARKER", "opt/velmora/bin/velmora-cli"},
                   true,
                   false},
        LayoutCase{"InstalledAndPortable", "usr/bin", {"MARKER", "usr/bin/portable"}, false, true},
        LayoutCase{"PortableBuildTree", "build", {"build/PORTABLE"}, false, true},
        LayoutCase{"TheMarkerOfAnotherFolder", "usr/local/bin", {"usr/share/velmora/installed"}, true, true}),
    test::CaseName());

TEST(AppFolderChoice, TheInstalledMarkerLiesInTheDataFolderBesideBin) {
    // The marker path is relative to the executable's folder, not absolute.
    EXPECT_EQ(fs::path(installedMarker()), fs::path("../share/velmora/installed"));
}

// The marker makes the user folder the choice even though the real check passes. FolderUse::Read
// only names that folder, creating nothing, while FolderUse::Write creates it and copies the
// palette.
TEST(AppFolderChoice, ReadingCreatesNoFolderAndCopiesNoPalette) {
    TempFolder temp;
    temp.write("usr/bin/palette.dat", std::string(768, '\x04'));
    temp.write("usr/share/velmora/installed", "");
    const fs::path user = temp.path() / "home" / "TA Velmora 2.0";
    const auto read =
        chooseApplicationFolder(temp.path() / "usr" / "bin", user, canCreateFilesIn, FolderUse::Read);
    ASSERT_TRUE(read.has_value()) << read.error().describe();
    EXPECT_EQ(*read, user);
    EXPECT_FALSE(fs::exists(temp.path() / "home"));

    const auto written =
        chooseApplicationFolder(temp.path() / "usr" / "bin", user, canCreateFilesIn, FolderUse::Write);
    ASSERT_TRUE(written.has_value()) << written.error().describe();
    EXPECT_EQ(readBytes(user / "palette.dat"), std::string(768, '\x04'));
}

TEST(AppFolderChoice, ARelativeExecutableFolderComesBackAbsolute) {
    // "." resolves against the current directory. "/nowhere" is never touched because the
    // executable folder is accepted.
    const auto chosen = chooseApplicationFolder(".", "/nowhere", [](const fs::path&) { return true; });
    ASSERT_TRUE(chosen.has_value()) << chosen.error().describe();
    EXPECT_EQ(*chosen, fs::current_path());
}

using test::ScopedVariable;

struct UserFolderCase {
    std::string name;
    // A nullopt value leaves the variable unset for the case, while a set value can be empty.
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::string expected;
};

class UserDataFolder : public testing::TestWithParam<UserFolderCase> {};

TEST_P(UserDataFolder, FollowsTheXdgDataHome) {
    if (platform::kWindows) GTEST_SKIP() << "Windows keeps per-user data in %APPDATA% (WindowsUserDataFolder)";
    const UserFolderCase& c = GetParam();
    // The ScopedVariable objects set or unset each variable for this test's lifetime only.
    const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
    const ScopedVariable home("HOME", c.home);
    // An XDG_DATA_HOME that is unset or empty falls back to HOME/.local/share. With HOME unset
    // too, the prefix is empty, which gives /.local/share.
    EXPECT_EQ(userDataFolder(), fs::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserDataFolder,
    testing::Values(UserFolderCase{"DataHomeSet", "/data/me", "/home/me", "/data/me/TA Velmora 2.0"},
                    UserFolderCase{"DataHomeUnset", std::nullopt, "/home/me",
                                   "/home/me/.local/share/TA Velmora 2.0"},
                    UserFolderCase{"DataHomeEmpty", "", "/home/me", "/home/me/.local/share/TA Velmora 2.0"},
                    UserFolderCase{"NoHome", std::nullopt, std::nullopt, "/.local/share/TA Velmora 2.0"}),
    test::CaseName());

TEST(WindowsUserDataFolder, IsInAppData) {
    if (!platform::kWindows) GTEST_SKIP() << "the XDG rule holds here (Cases/UserDataFolder)";
    const ScopedVariable appData("APPDATA", std::string("C:\\Users\\me\\AppData\\Roaming"));
    EXPECT_EQ(userDataFolder(), fs::path("C:\\Users\\me\\AppData\\Roaming\\TA Velmora 2.0"));
}

struct CliRun {
    int code;
    std::string out;
    std::string err;
    // asked counts how many times runCli called the folder callback.
    int asked;
};

// The callback returns defaultFolder on every call and records each FolderUse it is asked for.
// Callers pass either a path or fail(...) as the Result.
CliRun cli(std::vector<std::string> args, const Result<fs::path>& defaultFolder,
           std::vector<FolderUse>* uses = nullptr) {
    std::ostringstream out;
    std::ostringstream err;
    int asked = 0;
    const int code = app::runCli(
        args,
        [&](FolderUse use) {
            ++asked;
            if (uses != nullptr) uses->push_back(use);
            return defaultFolder;
        },
        out, err);
    return {code, out.str(), err.str(), asked};
}

// sides reads the unit file found under the chosen folder and prints its Side value. The folder is
// asked for once, and UnitInfo.dat is written into that folder.
TEST(CliAppFolder, TheChosenFolderServesTheCommands) {
    TempFolder temp;
    temp.write("chosen/units/A.FBI", "[UNITINFO]\r\n{\r\n\tUnitName=A;\r\n\tSide=ARM;\r\n}\r\n");
    const auto run = cli({"sides"}, temp.path() / "chosen");
    EXPECT_EQ(run.code, app::kExitOk) << run.err;
    EXPECT_EQ(run.out, "ARM\n");
    EXPECT_EQ(run.asked, 1);
    EXPECT_TRUE(fs::exists(temp.path() / "chosen" / "UnitInfo.dat"));
}

// The commands that store nothing in the application folder ask for it to read, so an installed
// velmora-cli makes no per-user folder for them (nor does the completion, which asks "sides").
TEST(CliAppFolder, ReadingCommandsCreateNoFolderAndStoringOnesDo) {
    TempFolder temp;
    const fs::path folder = temp.path() / "new" / "app";
    std::vector<FolderUse> uses;
    // The parent new does not exist, so any attempt to create the folder would show up as
    // temp/new. Each of the five reading commands asks with Read and leaves it absent.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"sides"}, {"categories", "ARM"}, {"units", "ARM"}, {"sources"}, {"games"}}) {
        const auto run = cli(args, folder, &uses);
        EXPECT_FALSE(fs::exists(temp.path() / "new")) << args.front() << ": " << run.err;
    }
    EXPECT_EQ(uses, std::vector<FolderUse>(5, FolderUse::Read));

    uses.clear();
    // include-all asks with Write, which is enough for the folder and its UnitInfo.dat to appear.
    const auto run = cli({"include-all"}, folder, &uses);
    EXPECT_EQ(run.code, app::kExitOk) << run.err;
    EXPECT_EQ(uses, std::vector<FolderUse>{FolderUse::Write});
    EXPECT_TRUE(fs::exists(folder / "UnitInfo.dat"));
}

TEST(CliAppFolder, AppFolderOptionWinsAndNothingIsChosen) {
    TempFolder temp;
    const auto run =
        cli({"--app-folder", temp.path().string(), "sides"}, fail(ErrorKind::Io, "must not be asked"));
    EXPECT_EQ(run.code, app::kExitOk) << run.err;
    EXPECT_EQ(run.asked, 0);
}

TEST(CliAppFolder, AFailedChoiceIsReportedAndFails) {
    const auto run =
        cli({"sides"}, fail(ErrorKind::Io, "the per-user data folder cannot be created", "/x/y"));
    EXPECT_EQ(run.code, app::kExitFailed);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("/x/y: the per-user data folder cannot be created"), std::string::npos) << run.err;
}

TEST(CliAppFolder, AUsageErrorChoosesNothing) {
    // An unknown command is rejected before any folder is asked for.
    const auto run = cli({"no-such-command"}, fail(ErrorKind::Io, "must not be asked"));
    EXPECT_EQ(run.code, app::kExitUsage);
    EXPECT_EQ(run.asked, 0);
}

}  // namespace
}  // namespace velmora::core
