// SPDX-License-Identifier: GPL-3.0-or-later
// The game finder over many places: a home with 10,000 Steam libraries (listed in
// libraryfolders.vdf, each holding the game) and one with 10,000 Lutris game files (each naming
// a folder that holds the game), and each at a quarter of that size. Each figure is printed as
//
//   games source=NAME entries=N found=F ms=T
//
// `ms` is the first search of the program (its listings of folders not yet in memory), the best
// of a few after it follows as best_ms. Goal: 10,000 entries within 1,000 ms, and four times as
// many entries within about four times the time (the growth line, of the best times).
#include "BenchUtil.h"
#include "extract/GameFinder.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace bench = velmora::bench;
namespace extract = velmora::extract;
namespace fs = std::filesystem;

namespace {

constexpr int kRepeats = 3;
constexpr int kSizes[] = {2500, 10000};

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    bench::writeRaw(path, bytes);
}

extract::GameSearchPlaces placesOf(const fs::path& home) {
    extract::GameSearchPlaces places;
    places.home = home;
    places.dataHome = home / ".local" / "share";
    places.configHome = home / ".config";
    return places;
}

// `count` Steam libraries, each with the game, listed in the home's libraryfolders.vdf.
void makeSteam(const fs::path& root, int count) {
    std::string vdf = "\"libraryfolders\"\n{\n";
    for (int i = 0; i < count; ++i) {
        const fs::path library = root / "libraries" / ("L" + std::to_string(i));
        write(library / "steamapps/common/Total Annihilation/totala1.hpi", "HAPI");
        vdf += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + library.generic_string() +
               "\"\n\t}\n";
    }
    write(root / "home/.local/share/Steam/steamapps/libraryfolders.vdf", vdf + "}\n");
}

// `count` Lutris game files, each naming the program of an install of its own.
void makeLutris(const fs::path& root, int count) {
    for (int i = 0; i < count; ++i) {
        const fs::path install = root / "installs" / ("G" + std::to_string(i));
        write(install / "totala1.hpi", "HAPI");
        write(root / "home/.config/lutris/games" / ("ta-" + std::to_string(i) + ".yml"),
              "name: Total Annihilation\ngame:\n  exe: " + install.generic_string() +
                  "/TotalA.exe\n  prefix: " +
                  (root / "prefixes" / ("P" + std::to_string(i))).generic_string() + "\nrunner: wine\n");
    }
}

double run(const char* source, int count, void (*make)(const fs::path&, int)) {
    bench::Scratch scratch(std::string("games-") + source + "-" + std::to_string(count));
    make(scratch.path(), count);
    const auto places = placesOf(scratch.path() / "home");
    std::size_t found = 0;
    const double first = bench::bestMs(1, [&] { found = extract::findGames(places).size(); });
    const double best = bench::bestMs(kRepeats, [&] { found = extract::findGames(places).size(); });
    std::printf("games source=%s entries=%d found=%zu ms=%.1f best_ms=%.1f\n", source, count, found, first,
                best);
    std::fflush(stdout);
    if (found != static_cast<std::size_t>(count)) std::printf("(found %zu of %d)\n", found, count);
    return best;
}

}  // namespace

int main() {
    struct Source {
        const char* name;
        void (*make)(const fs::path&, int);
    };
    for (const Source& source : {Source{"steam", makeSteam}, Source{"lutris", makeLutris}}) {
        std::vector<double> ms;
        for (const int count : kSizes)
            ms.push_back(run(source.name, count, source.make));
        std::printf("growth source=%s from %d to %d entries: x%.2f (goal: at most x5)\n", source.name,
                    kSizes[0], kSizes[1], ms[1] / ms[0]);
    }
    return 0;
}
