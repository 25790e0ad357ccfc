// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-make-demo DIR: writes the demo game folder (invented units in the game's archive
// formats, an empty totala.exe) into DIR, for trying Velmora without the game.
#include "make_demo_ta/DemoFolder.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 2 || std::string_view(argv[1]).empty() || std::string_view(argv[1]).starts_with('-')) {
        std::cerr << "usage: velmora-make-demo DIR\n"
                     "Writes a made-up Total Annihilation folder into DIR (created if missing).\n";
        return 2;
    }
    if (auto made = velmora::demo::makeDemoFolder(argv[1]); !made) {
        std::cerr << "velmora-make-demo: " << made.error().describe() << "\n";
        return 1;
    }
    return 0;
}
