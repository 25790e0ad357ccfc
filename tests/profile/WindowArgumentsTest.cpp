// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's arguments, as left once Qt has taken its own options out.
#include "app/WindowArguments.h"
#include "support/NamedCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::app {
namespace {

using Action = WindowRequest::Action;

// One row: the arguments left after Qt's options, and the expected action, file kind, file name
// and message. The kind is None and the file empty unless a file is run.
struct ArgumentsCase {
    const char* name;
    std::vector<std::string> args;
    Action action;
    WindowFile kind;
    const char* file;
    const char* message;  // for Action::Error
    friend void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }
};

class WindowArguments : public testing::TestWithParam<ArgumentsCase> {};

// Every field of the request is compared, so a Run or Help row also checks that the message stays
// empty.
TEST_P(WindowArguments, SayWhatTheProgramDoes) {
    const ArgumentsCase& c = GetParam();
    // The list holds only arguments, with no program name in front: {"mine.vel"} alone names the
    // file.
    const WindowRequest request = parseWindowArguments(c.args);
    EXPECT_EQ(request.action, c.action);
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.file, c.file);
    EXPECT_EQ(request.message, c.message);
    // Error messages must also start with "velmora: " and fit on one line.
    if (request.action == Action::Error) {
        EXPECT_TRUE(request.message.starts_with("velmora: ")) << request.message;
        EXPECT_EQ(request.message.find('\n'), std::string::npos) << "one line";
    }
}

// Short name for the many rows that open no file.
constexpr WindowFile kNone = WindowFile::None;

// The kind comes from the extension whatever its case: .vel is a profile, .txt an AI text. After
// "--" every argument is a file, so "-odd.txt" runs and "--help" fails as an unknown kind. Two
// files, an unknown option or an empty name each give an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowArguments,
    testing::Values(
        ArgumentsCase{"Nothing", {}, Action::Run, kNone, "", ""},
        ArgumentsCase{"AProfile", {"mine.vel"}, Action::Run, WindowFile::Profile, "mine.vel", ""},
        ArgumentsCase{"AProfileInCapitals",
                      {"C:\\TA\\MINE.VEL"},
                      Action::Run,
                      WindowFile::Profile,
                      "C:\\TA\\MINE.VEL",
                      ""},
        ArgumentsCase{"AnAiText", {"ai/pack.txt"}, Action::Run, WindowFile::AiText, "ai/pack.txt", ""},
        ArgumentsCase{
            "AFileAfterTheEndOfOptions", {"--", "-odd.txt"}, Action::Run, WindowFile::AiText, "-odd.txt", ""},
        ArgumentsCase{"Help", {"--help"}, Action::Help, kNone, "", ""},
        ArgumentsCase{"ShortHelp", {"-h"}, Action::Help, kNone, "", ""},
        ArgumentsCase{"Version", {"--version"}, Action::Version, kNone, "", ""},
        // Before Qt has taken its options, "-platform offscreen" is still there: help still wins.
        ArgumentsCase{
            "HelpAmongQtOptions", {"-platform", "offscreen", "--help"}, Action::Help, kNone, "", ""},
        ArgumentsCase{"HelpAfterTheEndOfOptionsIsAFile",
                      {"--", "--help"},
                      Action::Error,
                      kNone,
                      "",
                      "velmora: \"--help\" is neither a profile file (.vel) nor an AI text (.txt)"},
        ArgumentsCase{"AnUnknownOption",
                      {"--bogus"},
                      Action::Error,
                      kNone,
                      "",
                      "velmora: unknown option \"--bogus\" (velmora --help lists the options)"},
        ArgumentsCase{"AFileOfAnotherKind",
                      {"units.fbi"},
                      Action::Error,
                      kNone,
                      "",
                      "velmora: \"units.fbi\" is neither a profile file (.vel) nor an AI text (.txt)"},
        ArgumentsCase{"TwoFiles",
                      {"a.vel", "b.txt"},
                      Action::Error,
                      kNone,
                      "",
                      "velmora: one file at a time: \"a.vel\" and \"b.txt\""},
        ArgumentsCase{"AnEmptyName", {""}, Action::Error, kNone, "", "velmora: an empty file name"}),
    test::CaseName());

}  // namespace
}  // namespace velmora::app
