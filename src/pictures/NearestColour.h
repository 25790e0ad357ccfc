// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/GamePalette.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora::pictures {

/// Maps true colours to the index of the nearest colour of a palette (smallest squared distance
/// in red, green, blue; the lowest index among equals), as used for 24-bit unit pictures.
///
/// The colour cube is cut into 64 × 64 × 64 cells of 4 × 4 × 4 colours. The first look-up in a
/// cell finds the few palette entries that can be nearest anywhere in it and answers all 64
/// colours of the cell at once; later look-ups are one table read. The cells are kept in slices
/// of 64 (one red and green range), each made at the first look-up there, so a new map costs
/// next to nothing until it is used. In front of that, a small table of recent colours answers
/// the colours a picture repeats from the fastest cache. Results are exact.
class NearestColour {
public:
    explicit NearestColour(const PaletteTable& palette);

    [[nodiscard]] const PaletteTable& palette() const { return palette_; }

    /// The index of the palette colour nearest to (red, green, blue).
    std::uint8_t index(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        const std::uint32_t colour = std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue;
        const std::size_t slot = (colour * 0x9E3779B1U) >> (32 - kRecentBits);
        if (recentColours_[slot] == (colour | kRecentValid)) return recentIndices_[slot];
        const unsigned cell =
            (unsigned{red} >> 2) << 12 | (unsigned{green} >> 2) << 6 | (unsigned{blue} >> 2);
        std::int32_t block = cellBlocks_[cellSlot(cell)];
        if (block < 0) block = fillCell(cell);
        const unsigned inCell =
            (unsigned{red} & 3U) << 4 | (unsigned{green} & 3U) << 2 | (unsigned{blue} & 3U);
        const std::uint8_t answer = answers_[static_cast<std::size_t>(block) * kCellColours + inCell];
        recentColours_[slot] = colour | kRecentValid;
        recentIndices_[slot] = answer;
        return answer;
    }

private:
    static constexpr int kRecentBits = 12;
    static constexpr std::uint32_t kRecentValid = 1U << 24;
    static constexpr int kCellSide = 4;
    static constexpr std::size_t kCells = 64 * 64 * 64;
    static constexpr unsigned kSliceBits = 6;  // a slice: the cells of one red and green range
    static constexpr std::size_t kSliceCells = std::size_t{1} << kSliceBits;
    static constexpr std::size_t kSlices = kCells >> kSliceBits;
    static constexpr std::size_t kCellColours = kCellSide * kCellSide * kCellSide;

    // Where `cell` is kept in cellBlocks_, its slice made when it has none yet.
    std::size_t cellSlot(unsigned cell) {
        std::int32_t& start = sliceStarts_[cell >> kSliceBits];
        if (start < 0) {
            start = static_cast<std::int32_t>(cellBlocks_.size());
            cellBlocks_.resize(cellBlocks_.size() + kSliceCells, -1);
        }
        return static_cast<std::size_t>(start) + (cell & (kSliceCells - 1));
    }
    std::int32_t fillCell(unsigned cell);

    PaletteTable palette_;
    std::vector<std::uint8_t> distinct_;  // the first entry of each colour: only it can win
    // Per slice: where its cells start in cellBlocks_, or -1 while none was looked up.
    std::array<std::int32_t, kSlices> sliceStarts_;
    std::vector<std::int32_t> cellBlocks_;  // per cell of a made slice: its block in answers_, or -1
    std::vector<std::uint8_t> answers_;     // kCellColours answers per filled cell
    std::array<std::uint32_t, std::size_t{1} << kRecentBits> recentColours_{};  // colour | kRecentValid, or 0
    std::array<std::uint8_t, std::size_t{1} << kRecentBits> recentIndices_{};
};

}  // namespace velmora::pictures
