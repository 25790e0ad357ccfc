// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Process.h"

#include <optional>
#include <string>

namespace velmora::test {

/// Sets an environment variable (or removes it, for nullopt) for as long as it lives, then puts
/// back what was there.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)), old_(platform::environment(name_)) {
        platform::setEnvironment(name_, value);
    }
    ~ScopedVariable() { platform::setEnvironment(name_, old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace velmora::test
