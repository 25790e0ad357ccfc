// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-make-demo DIR: writes the demo game folder (invented units in the game's archive
// formats, an empty totala.exe) into DIR, for trying Velmora without the game.
#include "app/ProgramOutput.h"
#include "app/Usage.h"
#include "make_demo_ta/DemoFolder.h"

#include <string_view>

int main(int argc, char** argv) {
    using velmora::app::ProgramStream;
    ProgramStream out(velmora::app::descriptorSink(1));
    ProgramStream err(velmora::app::descriptorSink(2));
    const auto finish = [&](int code) {
        return velmora::app::finishProgram("velmora-make-demo", out, err, code);
    };
    const std::string_view argument = argc == 2 ? std::string_view(argv[1]) : std::string_view();
    if (argument == "--help" || argument == "-h") {
        out.stream() << velmora::app::helpText(velmora::app::demoProgramUsage());
        return finish(0);
    }
    if (argument == "--version") {
        out.stream() << velmora::app::versionText("velmora-make-demo");
        return finish(0);
    }
    if (argc != 2 || argument.empty() || argument.starts_with('-')) {
        err.stream() << "usage: velmora-make-demo " << velmora::app::demoProgramUsage().synopsis
                     << "\n(velmora-make-demo --help says more)\n";
        return finish(2);
    }
    if (auto made = velmora::demo::makeDemoFolder(argv[1]); !made) {
        err.stream() << "velmora-make-demo: " << made.error().describe() << "\n";
        return finish(1);
    }
    return finish(0);
}
