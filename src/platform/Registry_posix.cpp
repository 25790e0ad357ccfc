// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Registry.h"

namespace velmora::platform {

std::vector<std::string> registrySubkeys(std::string_view /*key*/) { return {}; }

std::optional<std::string> registryText(std::string_view /*key*/, std::string_view /*name*/) {
    return std::nullopt;
}

}  // namespace velmora::platform
