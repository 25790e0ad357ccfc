// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

// The copyright and licence that every program states (`--version`, the About box), as
// packaging/copyright and LICENSE give them.
namespace velmora {

/// Who holds the copyright of the programs.
inline constexpr std::string_view kCopyright = "Copyright (C) 2026 the Velmora developers.";

/// What the licence lets and asks, in the words GNU programs use after their version.
inline constexpr std::string_view kLicenceLines =
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace velmora
