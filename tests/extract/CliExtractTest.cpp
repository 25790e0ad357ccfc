// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Cli.h"
#include "support/CliRun.h"
#include "support/HpiWriter.h"
#include "support/NamedCases.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::app {
namespace {
namespace fs = std::filesystem;
using test::HpiWriter;
using test::TempFolder;

using test::CliRun;

// Runs the command-line program with `appFolder` as its application folder. The returned CliRun
// carries the exit code and both output streams, which every test here compares as whole texts, or
// searches in where the text varies.
CliRun cli(const fs::path& appFolder, const std::vector<std::string>& args) {
    return test::runCliCapturing(appFolder, args);
}

// Every "{ta}" in `text` replaced by the TA directory.
std::string withTa(std::string text, const fs::path& ta) {
    // Each pass swaps the four characters of one "{ta}" for the full path. The next search starts
    // from that same position, so every placeholder in an expected message is filled in.
    for (std::size_t at = text.find("{ta}"); at != std::string::npos; at = text.find("{ta}", at)) {
        text.replace(at, 4, ta.string());
        // A file of the folder follows as the system writes it ("{ta}/x.hpi" on Linux).
        if (at + ta.string().size() < text.size() && text[at + ta.string().size()] == '/') {
            // Only the one character right after the inserted path is changed. Separators further
            // on in the text stay as written, so an entry path such as "units\\A.FBI" inside a
            // message keeps its backslash.
            text[at + ta.string().size()] = static_cast<char>(fs::path::preferred_separator);
        }
    }
    return text;
}

// The restart line comes just before the summary, and only in runs that wrote files. The cases
// that wrote nothing (exit 1, summary(0, 0)) leave it out.
const std::string kRestart = "Restart Needed: The program must be restarted to load the new units\n";
// The line that ends every run on standard error: archives with one unit file each.
std::string summary(int unitFiles, int archives) {
    // For example, summary(1, 1) gives "Last extraction: 1 unit file and 0 pictures from 1
    // archive\n" and summary(5, 5) gives "5 unit files ... from 5 archives". The picture count is
    // fixed at 0 because the archives these cases build hold no pictures.
    return "Last extraction: " + std::to_string(unitFiles) + (unitFiles == 1 ? " unit file" : " unit files") +
           " and 0 pictures from " + std::to_string(archives) + (archives == 1 ? " archive" : " archives") +
           "\n";
}

// With no archive option, the options are named and the usage follows.
const std::string kNoArchiveChosen =
    "velmora-cli: extract: no archive chosen; --original, --cc, --others and --patch choose the game's "
    "archives as Load Units does, --advanced NAME ... archives by name\n"
    "usage: velmora-cli [--app-folder DIR] extract TADIR [--delete] [--original] [--cc] [--others] [--patch] "
    "[--advanced NAME ...]\n";

// The folder as it lists: the three game archives and two third-party ones. The cases below show
// that the order of processing is not this order.
const std::vector<std::string> kExampleFolder = {"ccdata.ccx", "rev31.gp3", "totala1.hpi", "x.ufo", "y.hpi"};

// One command-line run: what the TA folder holds, the arguments after "extract {ta}", and the
// exact exit code and the two streams expected.
struct ExtractCase {
    const char* name;
    bool gameFolder;  // holds totala.exe
    std::vector<std::string> archives;
    std::vector<std::string> args;  // after "extract {ta}"
    // 0 when files were extracted; 1 when the run failed or wrote nothing; 2 when the arguments
    // were wrong, as the cases and the usage test show.
    int code;
    std::string out;
    // May hold "{ta}", which withTa replaces with the temporary TA folder before comparing.
    std::string err;
    // Gives gtest the case name to print, so a failing case is reported by name rather than as a
    // dump of its fields.
    friend void PrintTo(const ExtractCase& c, std::ostream* os) { *os << c.name; }
};

class CliExtract : public testing::TestWithParam<ExtractCase> {};

// Builds the TA folder for the case in a fresh temporary folder, puts the TA path first after
// "extract", appends the case's options and compares all three results.
TEST_P(CliExtract, RunsLikeTheDialog) {
    const ExtractCase& c = GetParam();
    TempFolder ta;
    TempFolder app;
    // Without totala.exe the folder is refused as a TA directory (the NotTheTaDirectory case).
    if (c.gameFolder) ta.write("totala.exe", "game");
    for (const auto& name : c.archives)
        ta.write(name, HpiWriter().addFile("units\\" + name + ".FBI", name).build());
    std::vector<std::string> args = {"extract", ta.path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = cli(app.path(), args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    // Only standard error names the folder, so only it passes through withTa.
    EXPECT_EQ(run.err, withTa(c.err, ta.path()));
}

// Standard output lists the archives in processing order: the main archive, then Core Contingency,
// then the other archives in folder order, and the patch last, whatever order the options came in.
// The main archive's line has a blank before its comma. With --advanced, the names are taken in
// folder order too ("y.hpi totala1.hpi" runs totala1.hpi first), and they must match the folder's
// spelling: "Y.HPI" is refused with exit 1. "--advanced" with no name exits 2 even beside
// --original.
INSTANTIATE_TEST_SUITE_P(
    Runs, CliExtract,
    testing::Values(
        ExtractCase{"AllOptions",
                    true,
                    kExampleFolder,
                    {"--patch", "--others", "--cc", "--original"},
                    0,
                    "Extracting Data from totala1.hpi , please wait...\n"
                    "Extracting Data from ccdata.ccx, please wait...\n"
                    "Extracting Data from x.ufo, please wait...\n"
                    "Extracting Data from y.hpi, please wait...\n"
                    "Extracting Data from rev31.gp3, please wait...\n",
                    kRestart + summary(5, 5)},
        ExtractCase{"NotTheTaDirectory",
                    false,
                    kExampleFolder,
                    {"--original"},
                    1,
                    "",
                    "TA Directory not found : Please choose the TA directory before extracting!\n"
                    "velmora-cli: {ta}: no totala.exe in this folder\n"},
        ExtractCase{"MissingMainArchive",
                    true,
                    {"x.ufo"},
                    {"--original"},
                    1,
                    "Extracting Data from totala1.hpi , please wait...\n",
                    "Archives Not Extracted: totala1.hpi, the game's own units, is not in {ta}: it is not "
                    "installed there, and nothing of it was extracted.\nNothing was extracted.\n" +
                        summary(0, 0)},
        // A missing ticked archive is a warning when the others' units were extracted.
        ExtractCase{
            "MissingExpansionArchive",
            true,
            {"totala1.hpi", "rev31.gp3"},
            {"--original", "--cc", "--patch"},
            0,
            "Extracting Data from totala1.hpi , please wait...\n"
            "Extracting Data from ccdata.ccx, please wait...\n"
            "Extracting Data from rev31.gp3, please wait...\n",
            "Archives Not Extracted: ccdata.ccx, the Core Contingency units, is not in {ta}: it is not "
            "installed there, and nothing of it was extracted.\nThe rest was extracted.\n" +
                kRestart + summary(2, 2)},
        ExtractCase{"NoOption", true, kExampleFolder, {}, 2, "", kNoArchiveChosen},
        ExtractCase{"AdvancedNamesInListOrder",
                    true,
                    kExampleFolder,
                    {"--advanced", "y.hpi", "totala1.hpi"},
                    0,
                    "Extracting Data from totala1.hpi, please wait...\nExtracting Data from y.hpi, please "
                    "wait...\n",
                    kRestart + summary(2, 2)},
        ExtractCase{"AdvancedNothingChecked",
                    true,
                    kExampleFolder,
                    {"--original", "--advanced"},
                    2,
                    "",
                    kNoArchiveChosen},
        ExtractCase{"AdvancedNameNotListed",
                    true,
                    kExampleFolder,
                    {"--advanced", "Y.HPI"},
                    1,
                    "",
                    "velmora-cli: Y.HPI: no archive of this name in {ta}\n"}),
    test::CaseName());

// A TA path that does not exist gets the dialog's message, then a line of the command-line program
// naming the path, and exit 1.
TEST(CliExtract, AMissingFolderIsNamedUnderTheMessage) {
    TempFolder temp;
    const fs::path missing = temp.path() / "no-such-ta";
    const CliRun run = cli(temp.path() / "app", {"extract", missing.string(), "--original"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    // The expected text is built from missing.string() directly, because this path is not one of
    // the case table's "{ta}" texts.
    EXPECT_EQ(run.err, "TA Directory not found : Please choose the TA directory before extracting!\nvelmora-cli: " +
                           missing.string() + ": no such folder\n");
    // The run must not create the folder it was given.
    EXPECT_FALSE(fs::exists(missing));
}

// "--delete" with no archive option is accepted, unlike the NoOption case, which exits 2. The
// deletion goes ahead without a question, and then nothing is extracted.
TEST(CliExtractDelete, AnswersYesToTheDeletionQuestion) {
    TempFolder ta;
    TempFolder app;
    ta.write("totala.exe", "game");
    app.write("units/OLD.FBI", "old");
    app.write("unitpics/OLD.PCX", "old");
    app.write("UnitInfo.dat", "[OLD;]\r\n");
    // Exit 1 and summary(0, 0) with no restart line: deleting alone writes no unit file.
    const CliRun run = cli(app.path(), {"extract", ta.path().string(), "--delete"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, summary(0, 0));
    // The units and unitpics folders stay after the deletion, emptied of their files.
    EXPECT_TRUE(fs::is_empty(app.path() / "units"));
    EXPECT_TRUE(fs::is_empty(app.path() / "unitpics"));
    // The unit information store is removed, not emptied.
    EXPECT_FALSE(fs::exists(app.path() / "UnitInfo.dat"));
}

// A plain file named "units" stands where the cache folder must go, so the first unit file of
// totala1.hpi cannot be written.
TEST(CliExtractDestination, AFolderThatRefusesTheFilesFailsTheRunOnce) {
    TempFolder ta;
    TempFolder app;
    ta.write("totala.exe", "game");
    HpiWriter original;
    for (const char* name : {"A", "B", "C"})
        original.addFile(std::string("units\\") + name + ".FBI", name);
    ta.write("totala1.hpi", original.build());
    ta.write("rev31.gp3", HpiWriter().addFile("units\\P.FBI", "p").build());
    app.write("units", "a file where the folder must be");
    // Both --original and --patch are chosen, yet only the main archive's status line appears. The
    // refused write ends the run before rev31.gp3 starts, and the three unit files of totala1.hpi
    // produce a single message.
    const CliRun run = cli(app.path(), {"extract", ta.path().string(), "--original", "--patch"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "Extracting Data from totala1.hpi , please wait...\n");
    // The message names the folder and the system's reason, and none of A, B or C is counted in
    // the summary.
    EXPECT_EQ(run.err, "Extraction Stopped: Velmora cannot write into " + (app.path() / "units").string() +
                           ": Not a directory.\nThe extraction stopped there; extract again once the folder "
                           "can take the files.\n" +
                           summary(0, 0));
}

// A run that wrote nothing (its one archive holds only a unit file too large to be one) asks for
// no restart and exits 1, as a run that found no archive does.
TEST(CliExtractDestination, NothingWrittenMeansNoRestart) {
    TempFolder ta;
    TempFolder app;
    ta.write("totala.exe", "game");
    // (1U << 20) + 1 is 1,048,577 bytes, one byte over the 1 MiB that EDGE.FBI in the
    // ExtractionRun tests shows is still taken as a unit file.
    ta.write("big.ufo", HpiWriter().addFilledFile("units\\BIG.FBI", (1U << 20) + 1).build());
    // --others alone picks big.ufo, since its name is none of the game archives'.
    const CliRun run = cli(app.path(), {"extract", ta.path().string(), "--others"});
    EXPECT_EQ(run.code, 1);
    // The status line still appears: the archive was opened and read, and only its one entry was
    // refused.
    EXPECT_EQ(run.out, "Extracting Data from big.ufo, please wait...\n");
    EXPECT_EQ(
        run.err,
        "Files Skipped: 1 file was too large to be a unit file or picture and was skipped: units\\BIG.FBI "
        "(big.ufo).\n" +
            summary(0, 0));
}

// The argument lists: no TADIR; an unknown option; a second positional argument; and "--cc"
// standing where TADIR must be. Each must exit 2 with the usage line.
TEST(CliExtractUsage, WrongArgumentsExitTwo) {
    TempFolder app;
    for (const auto& args : std::vector<std::vector<std::string>>{{"extract"},
                                                                  {"extract", "ta", "--everything"},
                                                                  {"extract", "ta", "other"},
                                                                  {"extract", "--cc"}}) {
        const CliRun run = cli(app.path(), args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
        // Searched for rather than compared, because the line before the usage differs from case
        // to case; streaming run.err shows the whole text on failure.
        EXPECT_NE(run.err.find("usage: velmora-cli [--app-folder DIR] extract TADIR"), std::string::npos)
            << run.err;
    }
}

// A minimal unit file with CRLF line ends. UnitName is the unit key that "sources" and "ai-text"
// look up, so two files with the same UnitName share a key whatever the files are called.
std::string unitFile(const std::string& name, const std::string& side) {
    return "[UNITINFO]\r\n{\r\n\tUnitName=" + name + ";\r\n\tside=" + side + ";\r\n\ttedclass=TANK;\r\n}\r\n";
}

// The game's archives, the patch that replaces two unit files and a third-party archive that
// adds a second unit file with the unit key CORCV.
TEST(CliSources, NameTheArchiveOfEachCachedFile) {
    TempFolder ta;
    TempFolder app;
    ta.write("totala.exe", "game");
    // The main archive: three unit files and pictures for only two of them (CORAK has none).
    ta.write("totala1.hpi", HpiWriter()
                                .addFile("units\\ARMCV.FBI", unitFile("ARMCV", "ARM"))
                                .addFile("units\\CORCV.FBI", unitFile("CORCV", "CORE"))
                                .addFile("units\\CORAK.FBI", unitFile("CORAK", "CORE"))
                                .addFile("unitpics\\ARMCV.PCX", "armcv")
                                .addFile("unitpics\\CORCV.PCX", "corcv")
                                .build());
    // The file is named CORCV2.FBI, but its UnitName is CORCV, so the cache ends with two files
    // for the key CORCV.
    ta.write("x.ufo", HpiWriter().addFile("units\\CORCV2.FBI", unitFile("CORCV", "CORE")).build());
    // The patch rewrites ARMCV.FBI and CORAK.FBI, which gives "2 files replaced by a later
    // archive".
    ta.write("rev31.gp3", HpiWriter()
                              .addFile("units\\ARMCV.FBI", unitFile("ARMCV", "ARM"))
                              .addFile("units\\CORAK.FBI", unitFile("CORAK", "CORE"))
                              .build());
    // The counts are of files in the cache, not of entries written. Six unit file entries come out
    // of the archives, but the cache holds four (ARMCV, CORCV, CORAK, CORCV2), because the patch
    // writes over two of them.
    const CliRun run = cli(app.path(), {"extract", ta.path().string(), "--original", "--others", "--patch"});
    EXPECT_EQ(run.code, 0);
    // Standard output stays the status texts alone; the counts follow the messages.
    EXPECT_EQ(run.out,
              "Extracting Data from totala1.hpi , please wait...\n"
              "Extracting Data from x.ufo, please wait...\n"
              "Extracting Data from rev31.gp3, please wait...\n");
    // No "loose files" part appears in the summary although --others is chosen: this TA folder has
    // no loose units or unitpics.
    EXPECT_EQ(run.err,
              kRestart +
                  "Last extraction: 4 unit files and 2 pictures from 3 archives; 2 files replaced by a "
                  "later archive\n");

    // Written after the run, so the record has no line for it.
    app.write("units/HAND.FBI", unitFile("HAND", "ARM"));  // placed by hand: no record
    // With no key, "sources" lists every cached file as FILE, ARCHIVE, ENTRY and REPLACED
    // ARCHIVES, separated by TABs. Unit files come before pictures, each group in name order. The
    // file placed by hand has its three fields empty.
    const CliRun all = cli(app.path(), {"sources"});
    EXPECT_EQ(all.code, 0);
    EXPECT_EQ(all.err, "");
    EXPECT_EQ(all.out,
              "units/ARMCV.FBI\trev31.gp3\tunits\\ARMCV.FBI\ttotala1.hpi\n"
              "units/CORAK.FBI\trev31.gp3\tunits\\CORAK.FBI\ttotala1.hpi\n"
              "units/CORCV.FBI\ttotala1.hpi\tunits\\CORCV.FBI\t\n"
              "units/CORCV2.FBI\tx.ufo\tunits\\CORCV2.FBI\t\n"
              "units/HAND.FBI\t\t\t\n"
              "unitpics/ARMCV.PCX\ttotala1.hpi\tunitpics\\ARMCV.PCX\t\n"
              "unitpics/CORCV.PCX\ttotala1.hpi\tunitpics\\CORCV.PCX\t\n");

    // Each unit file of the key, with its picture after it; the key with or without ";".
    const std::string corcv =
        "units/CORCV.FBI\ttotala1.hpi\tunits\\CORCV.FBI\t\n"
        "unitpics/CORCV.PCX\ttotala1.hpi\tunitpics\\CORCV.PCX\t\n"
        "units/CORCV2.FBI\tx.ufo\tunits\\CORCV2.FBI\t\n";
    // The key is matched in any case and with or without its ";". A key's unit files are listed
    // each with its own picture after it; CORCV2.FBI has no CORCV2.PCX, so nothing follows it.
    for (const char* key : {"CORCV", "corcv;"}) {
        const CliRun one = cli(app.path(), {"sources", key});
        EXPECT_EQ(one.code, 0) << key;
        EXPECT_EQ(one.out, corcv) << key;
    }
    // An unknown key writes nothing to standard output and exits 1.
    const CliRun none = cli(app.path(), {"sources", "NOSUCH"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "velmora-cli: no cached unit has the unit key \"NOSUCH\"\n");
    // More than one key is a usage error.
    EXPECT_EQ(cli(app.path(), {"sources", "A", "B"}).code, 2);

    // The AI text's own lines stay as they are; the notes go to standard error.
    ASSERT_EQ(cli(app.path(), {"include-all"}).code, 0);
    // The run reached this line only if "include-all" succeeded; the notes below speak of units
    // being included.
    const CliRun checked = cli(app.path(), {"ai-text", "--check"});
    EXPECT_EQ(checked.code, 0);
    // --check leaves standard output the same as the plain command, byte for byte.
    EXPECT_EQ(checked.out, cli(app.path(), {"ai-text"}).out);
    // Both unit files of the key CORCV give a Weight line under that one key.
    EXPECT_NE(checked.out.find("Weight CORCV 0\r\nWeight CORCV 0\r\n"), std::string::npos);
    // A picture is matched by the unit file's name, not by its key. CORCV (CORCV.FBI) has a
    // picture, while CORCV (CORCV2.FBI) is reported as having none.
    EXPECT_EQ(checked.err,
              "CORCV is the unit key of 2 unit files: CORCV.FBI, CORCV2.FBI\n"
              "CORAK (CORAK.FBI) is included but has no picture\n"
              "CORCV (CORCV2.FBI) is included but has no picture\n"
              "HAND (HAND.FBI) is included but has no picture\n");
}

// The game prefers a loose file to any archive's copy: with --others the folder's loose units
// and unitpics come after every archive, the patch too, and the record says "loose file".
TEST(CliExtractLooseFiles, TakesTheLooseOnesLast) {
    // The TA folder holds loose copies below "Units" and "unitpics" beside the archives.
    TempFolder ta;
    TempFolder app;
    ta.write("totala.exe", "game");
    ta.write("totala1.hpi", HpiWriter()
                                .addFile("units\\ARMCV.FBI", unitFile("ARMCV", "ARM"))
                                .addFile("unitpics\\ARMCV.PCX", "armcv")
                                .build());
    ta.write("rev31.gp3", HpiWriter().addFile("units\\ARMCV.FBI", unitFile("ARMCV", "CORE")).build());
    // A loose copy of ARMCV in another case than the archives' "units\\ARMCV.FBI". It must still
    // reach units/ARMCV.FBI in the cache.
    ta.write("Units/armcv.fbi", unitFile("ARMCV", "LOOSE"));
    ta.write("Units/ARMVP.FBI", unitFile("ARMVP", "ARM"));
    ta.write("unitpics/ARMVP.pcx", "armvp");
    // The loose files' status comes after the patch's, so the loose copies are written last.
    const CliRun run = cli(app.path(), {"extract", ta.path().string(), "--original", "--others", "--patch"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out,
              "Extracting Data from totala1.hpi , please wait...\n"
              "Extracting Data from rev31.gp3, please wait...\n"
              "Extracting the loose files of units and unitpics, please wait...\n");
    // The loose files are counted apart from the archives: 2 unit files (ARMCV, ARMVP) and 2
    // pictures (ARMCV.PCX, ARMVP.pcx) from 2 archives and 3 loose files. ARMCV.FBI counts as one
    // replaced file although it was written over twice.
    EXPECT_EQ(run.err,
              kRestart +
                  "Last extraction: 2 unit files and 2 pictures from 2 archives and 3 loose files; 1 file "
                  "replaced by a later archive\n");
    // The loose copy wins over both the main archive and the patch.
    EXPECT_EQ(test::readBytes(app.path() / "units" / "ARMCV.FBI"), unitFile("ARMCV", "LOOSE"));
    // The picture keeps the loose file's own spelling "ARMVP.pcx".
    EXPECT_EQ(test::readBytes(app.path() / "unitpics" / "ARMVP.pcx"), "armvp");
    const CliRun sources = cli(app.path(), {"sources"});
    EXPECT_EQ(sources.code, 0);
    // The ENTRY field holds the loose file's path below the TA folder, with backslashes and its
    // own case. The replaced archives run oldest first, separated by ";".
    EXPECT_EQ(sources.out,
              "units/ARMCV.FBI\tloose file\tUnits\\armcv.fbi\ttotala1.hpi;rev31.gp3\n"
              "units/ARMVP.FBI\tloose file\tUnits\\ARMVP.FBI\t\n"
              "unitpics/ARMCV.PCX\ttotala1.hpi\tunitpics\\ARMCV.PCX\t\n"
              "unitpics/ARMVP.pcx\tloose file\tunitpics\\ARMVP.pcx\t\n");
    // Without --others the loose files stay where they are.
    TempFolder other;
    // A fresh application folder and --original alone, over the same TA folder.
    const CliRun without = cli(other.path(), {"extract", ta.path().string(), "--original"});
    EXPECT_EQ(without.code, 0);
    // The loose ARMVP.FBI, which no archive holds, is absent from this cache.
    EXPECT_FALSE(fs::exists(other.path() / "units" / "ARMVP.FBI"));
}

// A run of earlier archives over what later ones wrote goes on from a script, with the files it
// takes back named as a warning.
TEST(CliExtractTakeBack, WarnsAndGoesOn) {
    TempFolder ta;
    TempFolder app;
    ta.write("totala.exe", "game");
    ta.write("totala1.hpi", HpiWriter().addFile("units\\ARMDRILL.FBI", unitFile("ARMDRILL", "ARM")).build());
    ta.write("rev31.gp3", HpiWriter().addFile("units\\ARMDRILL.FBI", unitFile("ARMDRILL", "CORE")).build());
    // The first run leaves the patch's copy of ARMDRILL.FBI in the cache.
    ASSERT_EQ(cli(app.path(), {"extract", ta.path().string(), "--original", "--patch"}).code, 0);
    // With the main archive alone, the command-line run goes on without asking. It writes the
    // warning before the restart line and exits 0.
    const CliRun run = cli(app.path(), {"extract", ta.path().string(), "--original"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(
        run.err,
        "warning: Extracting the archives chosen takes these files back to the copies of earlier archives:\n"
        "1 file of rev31.gp3: units/ARMDRILL.FBI.\n" +
            kRestart +
            "Last extraction: 1 unit file and 0 pictures from 1 archive; 1 file replaced by an earlier "
            "archive\n");
    // The main archive's copy (side ARM) is back in place of the patch's (side CORE).
    EXPECT_EQ(test::readBytes(app.path() / "units" / "ARMDRILL.FBI"), unitFile("ARMDRILL", "ARM"));
}

}  // namespace
}  // namespace velmora::app
