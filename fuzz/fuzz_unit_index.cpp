// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the unit index file (UnitIndex.dat). Whatever the file holds, reading it either
// refuses it or gives files with names in listing order, each once, and those files written
// again give the very same bytes (the format has one way to write each index).
//
// Input: the index file's bytes; their last eight bytes are replaced by the checksum of the rest,
// so that changed bytes reach the checks behind the checksum instead of failing it.
#include "core/FileList.h"
#include "core/UnitIndex.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora::core;
    const std::string fixed =
        withUnitIndexChecksum(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view bytes(fixed);
    const auto read = readUnitIndexFile(bytes);
    if (!read) return 0;
    for (std::size_t i = 0; i < read->size(); ++i) {
        const UnitIndexEntry& entry = (*read)[i];
        if (entry.fileName.empty() || entry.stamp.nanoseconds < 0 || entry.stamp.nanoseconds >= 1000000000 ||
            entry.stamp.changeNanoseconds < 0 || entry.stamp.changeNanoseconds >= 1000000000)
            std::abort();
        if (i > 0 && !listedBefore((*read)[i - 1].fileName, entry.fileName)) std::abort();
    }
    if (unitIndexFileBytes(*read) != bytes) std::abort();
    return 0;
}
