// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

// Small helpers shared by the benchmarks: a scratch folder, timing, raw reads for the bound.
namespace velmora::bench {

/// Best wall time of `repeats` runs of `work`, in milliseconds.
template <class Work>
double bestMs(int repeats, Work&& work) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(stop - start).count());
    }
    return best;
}

/// A scratch folder under the temporary folder, removed at the end.
class Scratch {
public:
    explicit Scratch(const std::string& name) {
        path_ = std::filesystem::temp_directory_path() / ("velmora-bench-" + name);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string readRaw(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeRaw(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

/// One line: the figure, the bound, their ratio.
inline void report(const char* what, double ms, double boundMs) {
    std::printf("  %-44s %10.2f ms   raw read %8.2f ms   ratio %6.1f\n", what, ms, boundMs,
                boundMs > 0 ? ms / boundMs : 0.0);
}

}  // namespace velmora::bench
