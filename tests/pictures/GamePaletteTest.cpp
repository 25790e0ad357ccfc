// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/GamePalette.h"

#include "PaletteChecks.h"
#include "support/NamedCases.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace velmora::pictures {
namespace {
using test::TempFolder;

// Every palette.dat below holds entry n = (n, 2n, 255 − n) as far as it reaches.
std::string rampDat(std::size_t size) {
    // Bytes come in red, green, blue order per entry; for example n = 200 gives 200, 400 cast to
    // char (144), and 55.
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t n = i / 3;
        const std::size_t channel = i % 3;
        bytes += static_cast<char>(channel == 0 ? n : channel == 1 ? 2 * n : 255 - n);
    }
    return bytes;
}

// PaletteEntry lists blue, green, red, reserved, so the ramp is built in reverse; the uint8_t cast
// wraps 2n the same way rampDat's char does (n = 200 gives 144).
PaletteEntry rampEntry(std::size_t n) {
    return PaletteEntry{static_cast<std::uint8_t>(255 - n), static_cast<std::uint8_t>(2 * n),
                        static_cast<std::uint8_t>(n), 0};
}

struct PaletteCase {
    std::string name;
    std::optional<std::string> file;  // nullopt: no palette.dat at all
    std::vector<std::pair<std::size_t, PaletteEntry>> expected;
    friend void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }
};

class LoadGamePaletteCases : public testing::TestWithParam<PaletteCase> {};

TEST_P(LoadGamePaletteCases, FillsEachEntryBlueGreenRedFromTheBytesItHas) {
    const PaletteCase& c = GetParam();
    TempFolder temp;
    if (c.file) temp.write("PALETTE.DAT", *c.file);  // found without regard to case
    // Fills every entry with 9s first, so any entry the loader leaves alone fails a check, at the
    // latest the reserved check below.
    gamePalette.fill(PaletteEntry{9, 9, 9, 9});

    // loadGamePalette writes into the shared gamePalette table that the checks read.
    loadGamePalette(core::AppFolder(temp.path()));

    for (const auto& [index, entry] : c.expected) EXPECT_EQ(gamePalette[index], entry) << "entry " << index;
    // Every reserved byte must be 0, including those of entries the file did not reach.
    for (const PaletteEntry& e : gamePalette) EXPECT_EQ(e.reserved, 0);
}

PaletteEntry black() { return {}; }

INSTANTIATE_TEST_SUITE_P(
    Files, LoadGamePaletteCases,
    testing::Values(
        PaletteCase{"EntryOneRed", std::string("\0\0\0\xFF\0\0", 6) + std::string(762, '\x40'),
                    {{0, black()}, {1, PaletteEntry{0, 0, 255, 0}}, {2, PaletteEntry{0x40, 0x40, 0x40, 0}}}},
        PaletteCase{"WholeFile", rampDat(768), {{0, rampEntry(0)}, {100, rampEntry(100)}, {255, rampEntry(255)}}},
        PaletteCase{"LongerFileReadTo767", rampDat(768) + std::string(100, '\x11'), {{255, rampEntry(255)}}},
        // Entry 1 has its red and green only; its blue byte and all later entries are missing.
        PaletteCase{"ShortFileEndsInBlack", rampDat(5),
                    {{0, rampEntry(0)}, {1, PaletteEntry{0, 2, 1, 0}}, {2, black()}, {255, black()}}},
        PaletteCase{"EmptyFileAllBlack", std::string(), {{0, black()}, {128, black()}, {255, black()}}},
        PaletteCase{"MissingFileAllBlack", std::nullopt, {{0, black()}, {255, black()}}}),
    test::CaseName());

TEST(GamePalPalette, ConvertsToPaletteDatDroppingTheFourthByte) {
    // The source holds 4 bytes per entry: entry 1 starts at byte 4 and entry 255 at byte 1020, so
    // byte 1022 is its blue and byte 1023 is dropped.
    std::string pal(1024, '\0');
    pal[4] = '\xFF';  // entry 1: red 255
    pal[7] = '\x77';  // its fourth byte is not a colour
    pal[1023] = '\x55';
    pal[1022] = '\x33';
    const auto dat = paletteDatFromGamePal(pal);
    ASSERT_TRUE(dat) << dat.error().describe();
    ASSERT_EQ(dat->size(), kPaletteDatSize);
    // Entry 1's three bytes start at 3 in the 3-byte-per-entry result; the 0x77 does not appear.
    EXPECT_EQ(dat->substr(3, 3), std::string("\xFF\0\0", 3));
    EXPECT_EQ(dat->substr(765, 3), std::string("\0\0\x33", 3));
    EXPECT_EQ(paletteFromDat(*dat)[1], (PaletteEntry{0, 0, 255, 0}));
}

TEST(GamePalPalette, RefusesFilesOfAnyOtherSize) {
    // Only exactly 1024 bytes is accepted: 0, one less, one more, and even the result's own size
    // are all refused as Format errors.
    for (const std::size_t size : {std::size_t{0}, kPaletteDatSize, std::size_t{1023}, std::size_t{1025}}) {
        const auto dat = paletteDatFromGamePal(std::string(size, '\0'));
        ASSERT_FALSE(dat) << size;
        EXPECT_EQ(dat.error().kind, ErrorKind::Format);
    }
}

TEST(GamePalPalette, TheRealGamePaletteKeepsItsColours) {
    VELMORA_REQUIRE_REALDATA();
    const auto dat = paletteDatFromGamePal(test::realGamePalBytes());
    ASSERT_TRUE(dat) << dat.error().describe();
    const PaletteTable table = paletteFromDat(*dat);
    // The game's first colours: black, dark red, dark green; entry 9 a light blue.
    EXPECT_EQ(table[0], (PaletteEntry{0, 0, 0, 0}));
    // Entries are compared in blue, green, red order.
    EXPECT_EQ(table[1], (PaletteEntry{0, 0, 0x80, 0}));
    EXPECT_EQ(table[2], (PaletteEntry{0, 0x80, 0, 0}));
    EXPECT_EQ(table[9], (PaletteEntry{0xFC, 0x54, 0x54, 0}));
}

}  // namespace
}  // namespace velmora::pictures
