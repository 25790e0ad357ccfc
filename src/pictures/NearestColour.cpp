// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/NearestColour.h"

#include <algorithm>
#include <limits>

namespace velmora::pictures {

namespace {

int squared(int value) { return value * value; }

// Distance from a channel value to the nearest and the farthest end of [low, high].
int nearGap(int value, int low, int high) {
    if (value < low) return low - value;
    if (value > high) return value - high;
    return 0;
}
int farGap(int value, int low, int high) { return std::max(value - low, high - value); }

}  // namespace

NearestColour::NearestColour(const PaletteTable& palette) : palette_(palette) {
    sliceStarts_.fill(-1);
    // The entries by colour, each colour's lowest index first: that one is the colour's entry.
    const auto colourOf = [this](std::size_t n) {
        const PaletteEntry& e = palette_[n];
        return std::uint32_t{e.red} << 16 | std::uint32_t{e.green} << 8 | e.blue;
    };
    std::vector<std::uint8_t> byColour(palette_.size());
    for (std::size_t n = 0; n < palette_.size(); ++n)
        byColour[n] = static_cast<std::uint8_t>(n);
    std::stable_sort(byColour.begin(), byColour.end(),
                     [&colourOf](std::uint8_t a, std::uint8_t b) { return colourOf(a) < colourOf(b); });
    for (std::size_t i = 0; i < byColour.size(); ++i) {
        if (i == 0 || colourOf(byColour[i]) != colourOf(byColour[i - 1])) distinct_.push_back(byColour[i]);
    }
    std::sort(distinct_.begin(), distinct_.end());
}

std::int32_t NearestColour::fillCell(unsigned cell) {
    const int redLow = static_cast<int>((cell >> 12) & 63U) * kCellSide;
    const int greenLow = static_cast<int>((cell >> 6) & 63U) * kCellSide;
    const int blueLow = static_cast<int>(cell & 63U) * kCellSide;
    constexpr int kLast = kCellSide - 1;

    // Every colour of the cell lies within `bound` of the entry whose farthest corner is nearest,
    // so an entry whose nearest point of the cell is farther than that never wins in this cell.
    int bound = std::numeric_limits<int>::max();
    for (const std::uint8_t n : distinct_) {
        const PaletteEntry& e = palette_[n];
        const int far = squared(farGap(e.red, redLow, redLow + kLast)) +
                        squared(farGap(e.green, greenLow, greenLow + kLast)) +
                        squared(farGap(e.blue, blueLow, blueLow + kLast));
        bound = std::min(bound, far);
    }
    std::vector<std::uint8_t> candidates;  // ascending, so the lowest index wins among equals
    for (const std::uint8_t n : distinct_) {
        const PaletteEntry& e = palette_[n];
        const int near = squared(nearGap(e.red, redLow, redLow + kLast)) +
                         squared(nearGap(e.green, greenLow, greenLow + kLast)) +
                         squared(nearGap(e.blue, blueLow, blueLow + kLast));
        if (near <= bound) candidates.push_back(n);
    }

    const auto block = static_cast<std::int32_t>(answers_.size() / kCellColours);
    answers_.resize(answers_.size() + kCellColours);
    std::uint8_t* out = answers_.data() + static_cast<std::size_t>(block) * kCellColours;
    for (int r = 0; r < kCellSide; ++r) {
        for (int g = 0; g < kCellSide; ++g) {
            for (int b = 0; b < kCellSide; ++b) {
                int best = std::numeric_limits<int>::max();
                std::uint8_t bestIndex = 0;
                for (const std::uint8_t n : candidates) {
                    const PaletteEntry& e = palette_[n];
                    const int d = squared(e.red - (redLow + r)) + squared(e.green - (greenLow + g)) +
                                  squared(e.blue - (blueLow + b));
                    if (d < best) {
                        best = d;
                        bestIndex = n;
                    }
                }
                *out++ = bestIndex;
            }
        }
    }
    cellBlocks_[cellSlot(cell)] = block;
    return block;
}

}  // namespace velmora::pictures
