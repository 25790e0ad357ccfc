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

CliRun cli(const fs::path& appFolder, const std::vector<std::string>& args) {
    return test::runCliCapturing(appFolder, args);
}

// Every "{ta}" in `text` replaced by the TA directory.
std::string withTa(std::string text, const fs::path& ta) {
    for (std::size_t at = text.find("{ta}"); at != std::string::npos; at = text.find("{ta}", at)) {
        text.replace(at, 4, ta.string());
        // A file of the folder follows as the system writes it ("{ta}/x.hpi" on Linux).
        if (at + ta.string().size() < text.size() && text[at + ta.string().size()] == '/') {
            text[at + ta.string().size()] = static_cast<char>(fs::path::preferred_separator);
        }
    }
    return text;
}

const std::string kRestart = "TA Velmora: The program must be restarted to load the new units\n";
const std::vector<std::string> kExampleFolder = {"ccdata.ccx", "rev31.gp3", "totala1.hpi", "x.ufo", "y.hpi"};

struct ExtractCase {
    const char* name;
    bool gameFolder;  // holds totala.exe
    std::vector<std::string> archives;
    std::vector<std::string> args;  // after "extract {ta}"
    int code;
    std::string out;
    std::string err;
    friend void PrintTo(const ExtractCase& c, std::ostream* os) { *os << c.name; }
};

class CliExtract : public testing::TestWithParam<ExtractCase> {};

TEST_P(CliExtract, RunsLikeTheDialog) {
    const ExtractCase& c = GetParam();
    TempFolder ta;
    TempFolder app;
    if (c.gameFolder) ta.write("totala.exe", "game");
    for (const auto& name : c.archives)
        ta.write(name, HpiWriter().addFile("units\\" + name + ".FBI", name).build());
    std::vector<std::string> args = {"extract", ta.path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = cli(app.path(), args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, withTa(c.err, ta.path()));
}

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
                    "Extracting Data from x.ufo, please wait...\n\n"
                    "Extracting Data from y.hpi, please wait...\n\n"
                    "Extracting Data from rev31.gp3, please wait...\n"
                    "           \n",
                    kRestart},
        ExtractCase{"NotTheTaDirectory",
                    false,
                    kExampleFolder,
                    {"--original"},
                    1,
                    "",
                    "TA Directory not found : Please choose the TA directory before extracting!\n"},
        ExtractCase{"MissingMainArchive",
                    true,
                    {"x.ufo"},
                    {"--original"},
                    1,
                    "Extracting Data from totala1.hpi , please wait...\n           \n",
                    "Error: Error opening {ta}/totala1.hpi\n"},
        ExtractCase{"NoOption", true, kExampleFolder, {}, 1, "           \n", ""},
        ExtractCase{"AdvancedNamesInListOrder",
                    true,
                    kExampleFolder,
                    {"--advanced", "y.hpi", "totala1.hpi"},
                    0,
                    "Extracting Data from totala1.hpi, please wait...\n\nExtracting Data from y.hpi, please "
                    "wait...\n\n",
                    kRestart},
        ExtractCase{"AdvancedNothingChecked", true, kExampleFolder, {"--original", "--advanced"}, 1, "", ""},
        ExtractCase{"AdvancedNameNotListed",
                    true,
                    kExampleFolder,
                    {"--advanced", "Y.HPI"},
                    1,
                    "",
                    "Y.HPI: no archive of this name in {ta}\n"}),
    test::CaseName());

TEST(CliExtractDelete, AnswersYesToTheDeletionQuestion) {
    TempFolder ta;
    TempFolder app;
    ta.write("totala.exe", "game");
    app.write("units/OLD.FBI", "old");
    app.write("unitpics/OLD.PCX", "old");
    app.write("UnitInfo.dat", "[OLD;]\r\n");
    const CliRun run = cli(app.path(), {"extract", ta.path().string(), "--delete"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "           \n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_empty(app.path() / "units"));
    EXPECT_TRUE(fs::is_empty(app.path() / "unitpics"));
    EXPECT_FALSE(fs::exists(app.path() / "UnitInfo.dat"));
}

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
    const CliRun run = cli(app.path(), {"extract", ta.path().string(), "--original", "--patch"});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "Extracting Data from totala1.hpi , please wait...\n           \n");
    EXPECT_EQ(run.err, "Error: Velmora cannot write into " + (app.path() / "units").string() +
                           ": Not a directory.\nThe extraction stopped there; extract again once the folder "
                           "can take the files.\n");
}

TEST(CliExtractUsage, WrongArgumentsExitTwo) {
    TempFolder app;
    for (const auto& args : std::vector<std::vector<std::string>>{{"extract"},
                                                                  {"extract", "ta", "--everything"},
                                                                  {"extract", "ta", "other"},
                                                                  {"extract", "--cc"}}) {
        const CliRun run = cli(app.path(), args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage: velmora-cli [--app-folder DIR] extract TADIR"), std::string::npos)
            << run.err;
    }
}

}  // namespace
}  // namespace velmora::app
