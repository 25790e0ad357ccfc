// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <clocale>
#include <initializer_list>
#include <string>

namespace velmora::test {

/// Sets the C library's number format (LC_NUMERIC) to one with a decimal comma for as long as
/// it lives, when the system has such a locale installed, then puts back what was there.
/// `active()` tells whether it did: a test checks the comma only then.
class CommaLocale {
public:
    CommaLocale() {
        if (const char* current = std::setlocale(LC_NUMERIC, nullptr)) old_ = current;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "fr_FR",
                                 "German_Germany.1252", "French_France.1252"}) {
            if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
            const std::lconv* format = std::localeconv();
            if (format != nullptr && std::string(format->decimal_point) == ",") {
                active_ = true;
                return;
            }
        }
        std::setlocale(LC_NUMERIC, old_.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    [[nodiscard]] bool active() const { return active_; }

private:
    std::string old_ = "C";
    bool active_ = false;
};

}  // namespace velmora::test
