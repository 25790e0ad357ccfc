// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the archive reader: open the bytes as an archive, list it and unpack every file.
// Whatever the input, the reader must return errors, never crash or read out of bounds, and never
// hand out more bytes than a file declares.
#include "extract/HpiArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto archive =
        velmora::extract::HpiArchive::fromBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (!archive) return 0;
    for (std::size_t i = 0; i < archive->entries().size(); ++i) {
        const auto& entry = archive->entries()[i];
        if (entry.isDirectory) continue;
        std::size_t produced = 0;
        auto read = archive->readEntry(i, [&](std::span<const std::uint8_t> part) -> velmora::Result<void> {
            produced += part.size();
            if (produced > entry.size) std::abort();
            return {};
        });
        if (read && produced != entry.size) std::abort();
    }
    return 0;
}
