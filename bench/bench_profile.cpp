// SPDX-License-Identifier: GPL-3.0-or-later
// Profile files at the size of a huge unit collection's store: reads, one write, a batch.
// Each figure should grow linearly with the number of sections.
#include "BenchUtil.h"
#include "core/DeferredFlush.h"
#include "core/ProfileFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using velmora::core::ProfileBatch;
using velmora::core::ProfileFile;
namespace bench = velmora::bench;

namespace {

std::string sectionName(int i) { return "UNIT" + std::to_string(i) + ";"; }

std::string generate(int sections) {
    std::string text = "[Info]\r\nVersion=2.0\r\n";
    for (int i = 0; i < sections; ++i) {
        text += "[" + sectionName(i) + "]\r\nWeight=" + std::to_string(i % 101) + "\r\nLimit=" +
                std::to_string(i % 51) + "\r\nBuildMe=" + std::to_string(i % 2) + "\r\nNote=unit " +
                std::to_string(i) + "\r\n";
    }
    return text;
}

void run(int sections) {
    bench::Scratch scratch("profile-" + std::to_string(sections));
    const auto path = scratch.path() / "UnitInfo.dat";
    bench::writeRaw(path, generate(sections));
    std::printf("%d sections (%zu bytes)\n", sections, bench::readRaw(path).size());

    // The bound reads into one buffer: a fresh allocation per read would time the allocator.
    std::string buffer(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
    const double raw = bench::bestMs(20, [&] {
        std::ifstream in(path, std::ios::binary);
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    });

    std::size_t checksum = 0;
    const double readAll = bench::bestMs(5, [&] {
        ProfileFile::forget(path);
        const ProfileFile file(path);
        for (int i = 0; i < sections; ++i) {
            const std::string section = sectionName(i);
            for (const char* key : {"Weight", "Limit", "BuildMe", "Note"}) {
                checksum += file.value(section, key).size();
            }
        }
    });
    bench::report("read 4 keys of every section (parse included)", readAll, raw);

    ProfileFile file(path);
    int weight = 1000;  // a new value each time: storing the same text again writes nothing
    const double oneWrite = bench::bestMs(5, [&] {
        (void)file.set(sectionName(sections / 2), "Weight", ++weight);
    });
    bench::report("one write (whole file replaced, flushed to disk)", oneWrite, raw);

    // A dragged slider's step: the store replaced at once, its flush left to the slider's release.
    velmora::core::deferFlushes();
    const double deferredWrite =
        bench::bestMs(5, [&] { (void)file.set(sectionName(sections / 2), "Weight", ++weight); });
    const double flush = bench::bestMs(1, [&] { (void)velmora::core::flushDeferred(); });
    bench::report("one slider step (flush deferred)", deferredWrite, raw);
    bench::report("the flush at the slider's release", flush, raw);

    int round = 0;  // other values each round, so that every round writes
    const double batch = bench::bestMs(3, [&] {
        ProfileBatch scope;
        ++round;
        for (int i = 0; i < 30000; ++i) {
            const char* key = i % 3 == 0 ? "Weight" : i % 3 == 1 ? "Limit" : "BuildMe";
            (void)file.set(sectionName(i % sections), key, (i + round) % 100);
        }
        (void)scope.commit();
    });
    bench::report("30,000 writes in one batch", batch, raw);
    if (checksum == 0) std::printf("(nothing read)\n");
}

}  // namespace

int main() {
    run(10000);
    run(20000);
    return 0;
}
