// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the record of where cached files came from (UnitSources.txt). Whatever the
// file holds, reading it keeps only files in units or unitpics with an archive and an entry, and
// the text written from what was read reads back to the same record, byte for byte the same
// text when written again.
//
// Input: the record's bytes.
#include "core/Text.h"
#include "extract/UnitSources.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora::extract;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const UnitSources read = parseUnitSources(bytes);
    for (const auto& [file, source] : read.files) {
        if (file != source.file || source.archive.empty() || source.entry.empty()) std::abort();
        const std::size_t slash = file.find('/');
        if (slash == std::string::npos || slash + 1 == file.size()) std::abort();
        const std::string folder = velmora::core::fold(file.substr(0, slash));
        if (folder != "units" && folder != "unitpics") std::abort();
        if (file.find("/../") != std::string::npos || file.ends_with("/..")) std::abort();
        for (const std::string& archive : source.replaced) {
            if (archive.empty()) std::abort();
        }
    }
    const std::string text = unitSourcesText(read);
    const UnitSources again = parseUnitSources(text);
    if (again.files != read.files || again.lastRun != read.lastRun) std::abort();
    if (unitSourcesText(again) != text) std::abort();
    return 0;
}
