// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora::ui {

/// The whole text of the project's LICENSE (GNU GPL version 3), built into the program: CMake
/// writes its definition from the file (LicenceText.cpp.in).
extern const char kLicenceText[];

}  // namespace velmora::ui
