// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace velmora::core {

/// While a slider is dragged, each step writes the store (writeFileAtomically), and flushing
/// each one to disk would cost more than a step may take. Between deferFlushes() and
/// flushDeferred(), writeFileAtomically on any thread still replaces the file atomically (a
/// crash of the program loses no step: the system holds the bytes) but leaves the flushes to
/// disk to flushDeferred(), which flushes each file written meanwhile and its folder once.
void deferFlushes();

/// Flushes to disk the files written since deferFlushes() (each once, then its folder) and
/// ends the deferral. Returns how many files it flushed; nothing deferred flushes nothing.
std::size_t flushDeferred();

}  // namespace velmora::core
