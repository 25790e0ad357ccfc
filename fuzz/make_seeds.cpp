// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the starting corpus of every fuzz target: a handful of meaningful inputs each, made in
// code with the program's own test builders (archives, pictures), with its own writer (the unit
// index) and by hand (profile files, palettes, LZ77 payloads, entry paths), so the fuzzer begins
// at inputs that reach deep into the readers.
//
// Usage: fuzz_make_seeds FOLDER. Writes FOLDER/<target>/<nn>-<what>, replacing what the folders
// held before.
#include "core/UnitIndex.h"
#include "support/HpiWriter.h"
#include "support/PcxWriter.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace {
namespace fs = std::filesystem;
using velmora::test::HpiMethod;
using velmora::test::HpiWriter;
using velmora::test::PcxLayout;

using Seeds = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// Keeps the low eight bits of each int through unsigned char, so a value such as 0x80 or 0xFF
// becomes exactly one byte whatever the signedness of char.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int value : values) out += static_cast<char>(static_cast<unsigned char>(value));
    return out;
}

// Text that looks like a unit file, different for each `seed`.
std::string unitText(int seed, std::size_t size) {
    // Appends whole three-line blocks until the text is at least `size` long, then cuts it to
    // exactly `size`, so the last block usually ends mid-line; for seed 1 the first block names
    // VEL7 with cost 113 and the second VEL8 with cost 130, and a size of 0 gives an empty string.
    std::string text;
    int line = 0;
    while (text.size() < size) {
        text += "[UNITINFO" + std::to_string(seed) + "]\r\n\tUnitName=VEL" + std::to_string(seed * 7 + line) +
                ";\r\n\tBuildCostEnergy=" + std::to_string(seed * 113 + line * 17) + ";\r\n";
        ++line;
    }
    text.resize(size);
    return text;
}

// Each seed is a whole archive from the test builder: an empty one, one file with the builder's
// default method, files by each method it offers, a directory entry, a file with its fourth
// argument false, and one 70000-byte file named for the two chunks it is meant to span.
Seeds archiveSeeds() {
    Seeds seeds;
    seeds.emplace_back("empty", HpiWriter().build());
    seeds.emplace_back("one-zlib-file", HpiWriter().addFile("units\\VELTANK.FBI", unitText(1, 300)).build());
    // Here build gets a nonzero first argument and a text, unlike the plain build() calls, so the
    // reader meets both forms.
    seeds.emplace_back("lz77-with-key", HpiWriter()
                                            .addFile("units\\VELTANK.FBI", unitText(2, 400), HpiMethod::Lz77)
                                            .addFile("unitpics\\VELTANK.PCX", std::string(500, 'x'), HpiMethod::Lz77)
                                            .addDirectory("features\\corpses")
                                            .build(0x7D, "packed for the fuzzer"));
    seeds.emplace_back("stored-and-empty", HpiWriter()
                                               .addFile("A.TXT", "stored bytes", HpiMethod::Stored)
                                               .addFile("B.TXT", "chunks stored as is", HpiMethod::StoredChunks)
                                               .addFile("EMPTY.TXT", "", HpiMethod::Zlib)
                                               .build());
    seeds.emplace_back("unscrambled-chunks",
                       HpiWriter().addFile("DIR\\SUB\\C.TXT", unitText(3, 200), HpiMethod::Lz77, false).build(0x21));
    seeds.emplace_back("two-chunks", HpiWriter().addFile("big\\LONG.TXT", unitText(4, 70000), HpiMethod::Lz77).build());
    return seeds;
}

// The 8-bit pictures get pixels from unitLikePixels sized to each layout; the 24-bit one gets a
// hand-made list of one Rgb per pixel.
Seeds pictureSeeds() {
    Seeds seeds;
    seeds.emplace_back("unit-picture", velmora::test::pcx8(PcxLayout{}, velmora::test::unitLikePixels(96, 96, 1)));
    // A width of 7 with 8 bytes per line leaves one padding byte at the end of each scan line, and
    // `runs` is switched off.
    PcxLayout odd;
    odd.width = 7;
    odd.height = 5;
    odd.bytesPerLine = 8;
    odd.runs = false;
    seeds.emplace_back("odd-width-no-runs", velmora::test::pcx8(odd, velmora::test::unitLikePixels(7, 5, 2)));
    // A nonzero origin (10, 20) and extra bytes given through `junk` make the reader rely on the
    // header's bounds rather than on fixed offsets.
    PcxLayout offset;
    offset.xMin = 10;
    offset.yMin = 20;
    offset.width = 16;
    offset.height = 16;
    offset.junk = "junk before the palette";
    seeds.emplace_back("offset-with-junk", velmora::test::pcx8(offset, velmora::test::unitLikePixels(16, 16, 3)));
    PcxLayout colours;
    colours.width = 8;
    colours.height = 4;
    std::vector<velmora::test::Rgb> pixels;
    // Exactly 32 colours for the 8 by 4 picture: red climbs by 8 from 0 to 248, green falls from
    // 255 to 7, and blue cycles 0, 100, 200; n = 5 gives (40, 215, 200).
    for (std::uint8_t n = 0; n < 32; ++n) {
        pixels.push_back(velmora::test::Rgb{static_cast<std::uint8_t>(n * 8), static_cast<std::uint8_t>(255 - n * 8),
                                            static_cast<std::uint8_t>(n % 3 * 100)});
    }
    seeds.emplace_back("true-colour", velmora::test::pcx24(colours, pixels));
    PcxLayout tiny;
    tiny.width = 1;
    tiny.height = 1;
    // A 1 by 1 picture whose only pixel is palette index 200.
    seeds.emplace_back("one-pixel", velmora::test::pcx8(tiny, std::vector<std::uint8_t>{200}));
    return seeds;
}

Seeds paletteSeeds() {
    std::string dat;
    std::string gamePal;
    // Colour n is (n, 255 - n, n * 3 % 256), so n = 100 gives (100, 155, 44); `dat` holds three
    // bytes per colour (768 in all) and `gamePal` four with a zero fourth byte (1024 in all).
    for (int n = 0; n < 256; ++n) {
        const auto red = static_cast<char>(n);
        const auto green = static_cast<char>(255 - n);
        const auto blue = static_cast<char>(n * 3 % 256);
        dat += {red, green, blue};
        gamePal += {red, green, blue, '\0'};
    }
    Seeds seeds;
    seeds.emplace_back("palette-dat", dat);
    seeds.emplace_back("game-palette", gamePal);
    // The first 300 bytes are exactly 100 three-byte colours, fewer than the 256 that a whole
    // palette holds.
    seeds.emplace_back("short", dat.substr(0, 300));
    seeds.emplace_back("empty", "");
    // 1025 bytes: one more than the four-byte form, so a reader that checks the length exactly
    // sees a near miss.
    seeds.emplace_back("one-byte-long", gamePal + "x");
    // 768 bytes, the length of the three-byte form, all holding the same colour value.
    seeds.emplace_back("repeated-colours", std::string(768, '\x40'));
    return seeds;
}

// The declared size in three bytes, then the payload.
std::string chunk(std::size_t declared, std::string_view payload) {
    // Writes the size little-endian in three bytes, low byte first: 70000 becomes 0x70, 0x11,
    // 0x01; only the low 24 bits of `declared` are kept.
    std::string out;
    out += static_cast<char>(declared & 0xFF);
    out += static_cast<char>((declared >> 8) & 0xFF);
    out += static_cast<char>((declared >> 16) & 0xFF);
    out += payload;
    return out;
}

// The first seeds pair a hand-written payload with the size it declares; the last two are real
// encodings made by the test encoder, declared with the text's true length (1500 and 9000 bytes).
Seeds lz77Seeds() {
    Seeds seeds;
    seeds.emplace_back("literals", chunk(3, bytes({0x08, 'A', 'B', 'C', 0x00, 0x00})));
    seeds.emplace_back("overlapping-reference", chunk(7, bytes({0x0C, 'A', 'B', 0x13, 0x00, 0x00, 0x00, 0x4C})));
    seeds.emplace_back("offset-above-fifteen",
                       chunk(19, bytes({0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x00, 'i', 'j', 'k', 'l', 'm',
                                        'n', 'o', 'p', 0x06, 'q', 0x00, 0x01, 0x00, 0x00})));
    seeds.emplace_back("unwritten-slots", chunk(3, bytes({0x03, 0x51, 0x00, 0x00, 0x00})));
    seeds.emplace_back("empty-chunk", chunk(0, bytes({0x01, 0x00, 0x00})));
    // The same payload as the literals seed, but declaring 10 bytes instead of 3.
    seeds.emplace_back("early-end-marker", chunk(10, bytes({0x08, 'A', 'B', 'C', 0x00, 0x00})));
    const std::string text = unitText(5, 1500);
    seeds.emplace_back("unit-text", chunk(text.size(), velmora::test::encodeLz77(text)));
    const std::string wide = unitText(6, 9000);
    seeds.emplace_back("past-the-window", chunk(wide.size(), velmora::test::encodeLz77(wide)));
    return seeds;
}

// The nul seed is built with an explicit length of 18 so that the zero byte inside it stays in the
// string, where a plain literal would end at that byte.
Seeds entryPathSeeds() {
    return Seeds{
        {"unit-file", "units\\VELTANK.FBI"},
        {"forward-slashes", "unitpics/veltank.pcx"},
        {"deep", "features\\corpses\\wreck\\VELWRECK.FBI"},
        {"parent", "units\\..\\..\\outside.txt"},
        {"leading-separator", "\\units\\VELTANK.FBI"},
        {"drive", "C:\\units\\VELTANK.FBI"},
        {"dot", "units\\.\\VELTANK.FBI"},
        {"doubled-separator", "units\\\\VELTANK.FBI"},
        {"trailing-separator", "units\\"},
        {"nul", std::string("units\\VEL\0TANK.FBI", 18)},
        {"dots-in-name", "units\\..VELTANK...FBI"},
    };
}

// The choice of key, the value and the name, then the file.
std::string profileInput(std::uint8_t choice, std::string_view value, std::string_view name, std::string_view file) {
    // One choice byte, then a one-byte length and the value, a one-byte length and the name, and
    // the rest is the file: value "12" with an empty name gives 0x01, 0x02, '1', '2', 0x00, then
    // the file's bytes; because each length is a single byte, it holds 255 at most.
    std::string out;
    out += static_cast<char>(choice);
    out += static_cast<char>(value.size());
    out += value;
    out += static_cast<char>(name.size());
    out += name;
    out += file;
    return out;
}

// The files mix CRLF, bare CR and LF line ends, quoted and empty values, names that differ only in
// case, lines without '=', text after a closing bracket and a section never closed, while the
// choice bytes run from 0 to 5.
Seeds profileSeeds() {
    const std::string store =
        "[VELTANK]\r\nBuildWeight=10\r\nLimit=4\r\n[VELPLANE]\r\nBuildWeight=2.5\r\nLimit=0\r\n";
    const std::string quoted = "[Side One]\r\n  Name = \"Velmora Units\" \r\nCount='3'\r\nEmpty=\r\n";
    const std::string repeated = "[a]\nk=1\nK=2\n[A]\nk=3\n[b]\nx = 1\n";
    const std::string carriageReturns = "[x]\rv=1\rw=2";
    const std::string loose = "orphan=1\r\n; a note\r\n[s]\r\nnot a key\r\nk=v=w\r\n\r\n  [ t ]  \r\nj=2\r\n";
    const std::string unclosed = "[unclosed\r\nk=1\r\n[b] trailing text\r\nj=2";
    return Seeds{
        {"replace-a-value", profileInput(1, "12", "", store)},
        {"new-key", profileInput(4, "7", "MaxUnits", store)},
        {"new-section", profileInput(5, "1", "VELBOAT", store)},
        {"quoted-value", profileInput(0, "\"New Name\"", "", quoted)},
        {"empty-value", profileInput(2, "", "", quoted)},
        {"repeated-names", profileInput(1, "9", "k", repeated)},
        {"carriage-returns", profileInput(2, "3", "z", carriageReturns)},
        {"no-line-end-new-key", profileInput(2, "5", "tail", unclosed)},
        {"loose-lines", profileInput(3, "a=b", "", loose)},
        {"empty-file", profileInput(0, "value", "Fresh", "")},
    };
}

// Texts in the AI text's line form, with comments, mixed case, mixed line ends, plan lines,
// repeated units, category words and damaged lines with missing, extra or malformed numbers.
Seeds aiTextSeeds() {
    return Seeds{
        {"weights-and-limits",
         "// a text\r\nWeight ARMCOM 2.5\r\nweight CORAK 0.045 // kbot\r\nLimit ARMCOM 2\r\n"},
        {"line-ends", "Weight A 1\nLimit A 2\rWeight B .5\r\n\r\n"},
        {"plan-sections",
         "Weight A 1\r\nplan easy\r\nWeight A 2\r\nplan medium hard\r\nLimit A 3\r\nplan any\r\n"
         "Limit B 4\r\nplan\r\nLimit B 5\r\nplan very hard\r\nLimit A 6"},
        {"given-twice", "Weight A 1\r\nweight a 2\r\nLimit A 1\r\nLIMIT a 3\r\n"},
        {"blankets",
         "Weight CORAK 0.15\r\nWeight ENERGY 0.25 # blanket\r\nWeight ARM 0.2\r\nplan easy\r\n"
         "Limit ALL 10\r\nLimit armcom 2\r\nLimit NOBODY 1\r\n"},
        {"damaged",
         "Weight\r\nWeight A\r\nWeight A 1 2\r\nWeight A -1\r\nWeight A 0,5\r\nLimit A 2.5\r\n"
         "Limit A 99999999999\r\nBuild A 1\r\n"},
        {"no-line-end", "plan hard"},
    };
}

// Lines of four TAB-separated fields with percent escapes; the bad lines hold too few fields, a
// path that climbs with "..", an escape that is not two hex digits, and a header-like line without
// the leading form.
Seeds unitSourcesSeeds() {
    const std::string head =
        "# Velmora: where each file of the unit cache came from\n"
        "# last run: archives 2, unit files 1, pictures 1, replaced 1\n";
    return Seeds{
        {"record", head + "unitpics/VELTANK.PCX\tvel.hpi\tunitpics\\VELTANK.PCX\t\n"
                          "units/VELTANK.FBI\trev31.gp3\tunits\\VELTANK.FBI\tvel.hpi;x.ufo\n"},
        {"escapes", "Units/VEL%09%25%3B.FBI\t50%25.ufo\tUnits\\VEL%09%25%3B.FBI\ta%3Bb.hpi\r\n"},
        {"bad-lines", "units/A.FBI\ta.hpi\n../x\ta.hpi\tx\t\nunits/B%Z.FBI\tb.hpi\tb\t\n# last run: x\n"},
        {"empty", ""},
    };
}

// Both indexes are written by the program's own writer, so their layout is whatever the reader
// expects; the odd rows carry a NUL, a byte above 0x7F, a bracket, '=', CRLF and TAB inside
// fields, 5000000 and -1 among the numbers, and each of the two flags set once.
Seeds unitIndexSeeds() {
    using velmora::core::UnitIndexEntry;
    using velmora::core::unitIndexFileBytes;
    const std::vector<UnitIndexEntry> units = {
        {"ARMCOM.FBI",
         "ARMCOM;",
         "ARM;",
         "SPECIAL;",
         "Commander;",
         "Commands;",
         "ARM LEVEL1 CTRL_C COMMANDER;",
         {2048, 1700000000, 5, 77},
         false,
         false},
        {"corak.fbi",
         "CORAK;",
         "CORE;",
         "KBOT;",
         "A.K.;",
         "Infantry Kbot;",
         "CORE KBOT LEVEL1 WEAPON NOTAIR;",
         {1500, 1700000001, 999999999, 78},
         false,
         false},
    };
    const std::vector<UnitIndexEntry> odd = {
        {"a.txt", "", "", "", "", "", "", {0, 0, 0, 0}, false, true},
        {"BIG.fbi", "", "", "", "", "", "", {5000000, -1, 0, 0}, true, false},
        {"x.fbi", std::string("X\0;", 3), "\xE4;", "]", "=", "\r\n", "\t;", {1, 2, 3, 4}, false, false},
    };
    return Seeds{{"two-units", unitIndexFileBytes(units)},
                 {"odd-rows", unitIndexFileBytes(odd)},
                 {"empty-index", unitIndexFileBytes({})},
                 {"no-index", "[Info]\r\nVersion=2.0\r\n"}};
}

// Removes the folder first, so seeds left by an earlier run are gone; the error from remove_all is
// not checked on its own, since create_directories sets `ec` again, and only a failed creation
// stops the writing.
bool writeSeeds(const fs::path& folder, const Seeds& seeds) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (ec) return false;
    int number = 0;
    for (const auto& [name, content] : seeds) {
        ++number;
        // A two-digit prefix from 01 keeps the files in list order when sorted by name for up to
        // 99 seeds: the tenth becomes "10-name".
        const std::string prefix = (number < 10 ? "0" : "") + std::to_string(number) + "-";
        std::ofstream out(folder / (prefix + name), std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        out.close();
        // Checked after close, so a file that could not be opened, a short write and a failed
        // close all end the writing with false.
        if (!out) return false;
    }
    return true;
}

}  // namespace

// Every seed list is built before any file is written; the folders are then written in table order
// and the run stops at the first that fails, exiting 1, while a wrong argument count exits 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    const std::pair<const char*, Seeds> targets[] = {
        {"fuzz_hpi", archiveSeeds()},          {"fuzz_pcx", pictureSeeds()},
        {"fuzz_palette", paletteSeeds()},      {"fuzz_lz77", lz77Seeds()},
        {"fuzz_entry_path", entryPathSeeds()}, {"fuzz_profile", profileSeeds()},
        {"fuzz_ai_text", aiTextSeeds()},       {"fuzz_unit_sources", unitSourcesSeeds()},
        {"fuzz_unit_index", unitIndexSeeds()},
    };
    for (const auto& [target, seeds] : targets) {
        if (!writeSeeds(folder / target, seeds)) {
            std::fprintf(stderr, "%s: the seeds cannot be written\n", (folder / target).string().c_str());
            return 1;
        }
    }
    return 0;
}
