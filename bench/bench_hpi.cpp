// SPDX-License-Identifier: GPL-3.0-or-later
// Unpacking a game archive of about 50 MB (thousands of small unit files and pictures, a few large
// files), packed once with zlib (no key, scrambled chunks, as the packer's default) and once with
// LZ77 and a key. The bound is zlib's own inflate of the same chunk payloads in memory; the
// reader adds reading, de-obfuscation, checksums and the sink, and inflates whole chunks with
// libdeflate where the build has it. Goals: the zlib decode within 0.6x the bound (1.3x with
// zlib alone), the LZ77 unpack faster than the zlib one, unpacking the zlib archive to disk
// within 0.45x the bound plus writing the unpacked files plainly, and peak memory set by a few
// chunks per thread rather than the archive (each unpack runs in a child process so its peak
// is its own). `bench_hpi --write-archives DIR` writes the two archives to DIR and ends, for
// timing `velmora-cli archive unpack` on them.
#include "BenchUtil.h"
#include "extract/ArchiveUnpack.h"
#include "extract/ChunkInflate.h"
#include "extract/HpiArchive.h"
#include "support/HpiWriter.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/File.h"

namespace bench = velmora::bench;
namespace fs = std::filesystem;
using velmora::extract::HpiArchive;
using velmora::test::HpiImage;
using velmora::test::HpiMethod;
using velmora::test::HpiWriter;

namespace {

struct Content {
    std::vector<std::pair<std::string, std::string>> files;
    std::size_t bytes = 0;
    std::size_t largest = 0;

    void add(std::string path, std::string data) {
        bytes += data.size();
        largest = std::max(largest, data.size());
        files.emplace_back(std::move(path), std::move(data));
    }
};

// A unit definition file: the usual keys with varying values.
std::string unitText(std::mt19937& random, int unit) {
    static const char* const kSides[] = {"ARM", "CORE"};
    static const char* const kClasses[] = {"TANK", "KBOT", "VTOL", "SHIP", "ENERGY", "METAL", "PLANT"};
    std::string text = "[UNITINFO]\r\n{\r\n";
    const auto key = [&](const std::string& name, const std::string& value) {
        text += "\t" + name + "=" + value + ";\r\n";
    };
    key("UnitName", "UNIT" + std::to_string(unit));
    key("Version", "1.2");
    key("Side", kSides[random() % 2]);
    key("Name", "Unit number " + std::to_string(unit));
    key("Description", "Does thing " + std::to_string(random() % 500) + " rather well");
    key("TEDClass", kClasses[random() % 7]);
    const int extra = 40 + static_cast<int>(random() % 160);
    for (int i = 0; i < extra; ++i) {
        key("Property" + std::to_string(random() % 90), std::to_string(random() % 100000));
    }
    text += "}\r\n";
    return text;
}

// A 96x96 unit picture in the PCX layout: header, run-length rows of a shaded shape, palette.
std::string picture(std::mt19937& random) {
    std::string pcx(128, '\0');
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    const int cx = 20 + static_cast<int>(random() % 56);
    const int cy = 20 + static_cast<int>(random() % 56);
    const int base = static_cast<int>(random() % 200);
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            int value = d < 900 ? base + d / 40 : static_cast<int>(random() % 256);  // shape, noisy backdrop
            if (random() % 5 == 0) value += static_cast<int>(random() % 3);
            const auto byte = static_cast<unsigned char>(value & 0xFF);
            if (byte >= 0xC0) pcx.push_back(static_cast<char>(0xC1));
            pcx.push_back(static_cast<char>(byte));
        }
    }
    pcx.push_back(12);
    for (int i = 0; i < 768; ++i) pcx.push_back(static_cast<char>(random() % 256));
    return pcx;
}

// A sound: a smooth wave with noise, which packs poorly, as recordings do.
std::string sound(std::mt19937& random, std::size_t size) {
    std::string wav = "RIFF----WAVEfmt ";
    double phase = 0;
    while (wav.size() < size) {
        phase += 0.05 + static_cast<double>(random() % 100) / 4000.0;
        const int sample = static_cast<int>(100.0 * __builtin_sin(phase)) + static_cast<int>(random() % 24);
        wav.push_back(static_cast<char>(sample & 0xFF));
    }
    return wav;
}

Content makeContent(double scale) {
    std::mt19937 random(7);
    Content content;
    const int units = static_cast<int>(3000 * scale);
    for (int i = 0; i < units; ++i)
        content.add("units\\UNIT" + std::to_string(i) + ".FBI", unitText(random, i));
    for (int i = 0; i < units * 3 / 4; ++i)
        content.add("unitpics\\UNIT" + std::to_string(i) + ".PCX", picture(random));
    const int sounds = std::max(1, static_cast<int>(5 * scale));
    for (int i = 0; i < sounds; ++i)
        content.add("sounds\\big" + std::to_string(i) + ".wav", sound(random, 3'500'000));
    return content;
}

HpiImage pack(const Content& content, HpiMethod method, std::uint32_t key) {
    HpiWriter writer;
    for (const auto& [path, data] : content.files) writer.addFile(path, data, method, true);
    return writer.buildImage(key);
}

// The chunk payloads of an unkeyed archive, descrambled: what inflate alone has to work on.
std::vector<std::pair<std::string, std::size_t>> payloads(const HpiImage& image) {
    std::vector<std::pair<std::string, std::size_t>> out;
    for (const auto& entry : image.entries) {
        for (const std::uint32_t chunk : entry.chunkOffsets) {
            const std::uint32_t size = velmora::test::getU32(image.bytes, chunk + 7);
            const std::uint32_t produced = velmora::test::getU32(image.bytes, chunk + 11);
            std::string payload = image.bytes.substr(chunk + 19, size);
            for (std::size_t i = 0; i < payload.size(); ++i) {
                const auto k = static_cast<unsigned char>(i);
                payload[i] = static_cast<char>(
                    static_cast<unsigned char>(static_cast<unsigned char>(payload[i]) - k) ^ k);
            }
            out.emplace_back(std::move(payload), produced);
        }
    }
    return out;
}

double inflateBound(const std::vector<std::pair<std::string, std::size_t>>& chunks) {
    std::vector<unsigned char> out(65536);
    return bench::bestMs(3, [&] {
        for (const auto& [payload, produced] : chunks) {
            uLongf size = static_cast<uLongf>(out.size());
            if (uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(payload.data()),
                           static_cast<uLong>(payload.size())) != Z_OK ||
                size != produced) {
                std::fprintf(stderr, "bound: inflate failed\n");
                std::exit(1);
            }
        }
    });
}

// Reads every file through the reader into a sink that only counts.
double decodeAll(const fs::path& archivePath, std::size_t expected) {
    return bench::bestMs(3, [&] {
        auto archive = HpiArchive::open(archivePath);
        if (!archive) std::exit(1);
        std::size_t total = 0;
        for (std::size_t i = 0; i < archive->entries().size(); ++i) {
            if (archive->entries()[i].isDirectory) continue;
            auto read =
                archive->readEntry(i, [&](std::span<const std::uint8_t> part) -> velmora::Result<void> {
                    total += part.size();
                    return {};
                });
            if (!read) {
                std::fprintf(stderr, "%s\n", read.error().describe().c_str());
                std::exit(1);
            }
        }
        if (total != expected) std::exit(1);
    });
}

// Checks once, outside the timings, that every file reads back exactly.
void verify(const fs::path& archivePath, const Content& content) {
    auto archive = HpiArchive::open(archivePath);
    if (!archive) std::exit(1);
    for (const auto& [path, data] : content.files) {
        const auto index = archive->find(path);
        auto bytes = index ? archive->read(*index) : velmora::Result<std::string>(std::string());
        if (!bytes || *bytes != data) {
            std::fprintf(stderr, "%s: %s does not read back\n", archivePath.c_str(), path.c_str());
            std::exit(1);
        }
    }
}

// Unpacks every file to disk the way `velmora-cli archive unpack` does: folders made once, a few
// threads decoding and writing different files, each file written unnamed and linked into place.
void unpackAll(const fs::path& archivePath, const fs::path& folder) {
    auto archive = HpiArchive::open(archivePath);
    if (!archive) std::exit(1);
    fs::create_directories(folder);
    const auto shared = std::make_shared<const HpiArchive>(std::move(*archive));
    velmora::extract::ArchiveUnpack unpack(shared, folder, {});
    const auto check = [](const velmora::extract::UnpackedEntry& done) {
        using Outcome = velmora::extract::UnpackedEntry::Outcome;
        if (done.outcome == Outcome::Written || done.outcome == Outcome::FolderMade) return;
        std::fprintf(stderr, "%s\n", done.error.describe().c_str());
        std::exit(1);
    };
    for (std::size_t i = 0; i < shared->entries().size(); ++i) {
        unpack.add(i, shared->entries()[i].path);
        while (auto done = unpack.take()) check(*done);
    }
    while (auto done = unpack.wait()) check(*done);
}

// The file system's share: writing the same unpacked files plainly.
void writePlain(const Content& content, const fs::path& folder) {
    for (const auto& [path, data] : content.files) {
        std::string target = folder.string() + "/" + path;
        std::replace(target.begin(), target.end(), '\\', '/');
        fs::create_directories(fs::path(target).parent_path());
        std::FILE* out = std::fopen(target.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);
    }
}

// This process's peak resident memory in KiB (VmHWM: it starts afresh with each program run).
long ownPeakKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long peak = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::strtol(line + 6, nullptr, 10);
    }
    std::fclose(status);
    return peak;
}

// Runs this program again as `--unpack ARCHIVE DIR` and returns the child's peak memory in KiB.
long childPeakKiB(const fs::path& archivePath, const fs::path& folder) {
    const std::string command = fs::read_symlink("/proc/self/exe").string() + " --unpack '" +
                                archivePath.string() + "' '" + folder.string() + "'";
    std::FILE* child = popen(command.c_str(), "r");
    long peak = -1;
    if (child == nullptr || std::fscanf(child, "%ld", &peak) != 1 || pclose(child) != 0) {
        std::fprintf(stderr, "child unpack failed\n");
        std::exit(1);
    }
    return peak;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--unpack") == 0) {
        unpackAll(argv[2], argv[3]);
        std::printf("%ld\n", ownPeakKiB());
        return 0;
    }
    const Content content = makeContent(1.0);
    const HpiImage zlibImage = pack(content, HpiMethod::Zlib, 0);
    const HpiImage lz77Image = pack(content, HpiMethod::Lz77, 0x7D);
    if (argc == 3 && std::strcmp(argv[1], "--write-archives") == 0) {
        // The same two archives as files, for timing `velmora-cli archive unpack` on them.
        fs::create_directories(argv[2]);
        bench::writeRaw(fs::path(argv[2]) / "zlib.hpi", zlibImage.bytes);
        bench::writeRaw(fs::path(argv[2]) / "lz77.ufo", lz77Image.bytes);
        std::printf("%s/zlib.hpi\n%s/lz77.ufo\n", argv[2], argv[2]);
        return 0;
    }
    bench::Scratch scratch("hpi");
    const fs::path zlibPath = scratch.path() / "zlib.hpi";
    const fs::path lz77Path = scratch.path() / "lz77.ufo";
    bench::writeRaw(zlibPath, zlibImage.bytes);
    bench::writeRaw(lz77Path, lz77Image.bytes);
    std::printf("content: %zu files, %.1f MB unpacked, largest entry %.1f MB\n", content.files.size(),
                static_cast<double>(content.bytes) / 1e6, static_cast<double>(content.largest) / 1e6);
    std::printf("archives: zlib %.1f MB (key 0), LZ77 %.1f MB (key 0x7D), chunks scrambled\n",
                static_cast<double>(zlibImage.bytes.size()) / 1e6,
                static_cast<double>(lz77Image.bytes.size()) / 1e6);

    verify(zlibPath, content);
    verify(lz77Path, content);
    const double bound = inflateBound(payloads(zlibImage));
    const double zlibDecode = decodeAll(zlibPath, content.bytes);
    const double lz77Decode = decodeAll(lz77Path, content.bytes);
    std::printf("\nin memory (best of 3)\n");
    std::printf("  %-44s %10.2f ms\n", "bound: zlib inflate of the same payloads", bound);
    std::printf("  %-44s %10.2f ms   ratio to bound %5.2f (goal <= %s)\n",
                "zlib archive: open + unpack every file", zlibDecode, zlibDecode / bound,
                velmora::extract::libdeflateBuiltIn() ? "0.6, libdeflate" : "1.3, zlib alone");
    std::printf("  %-44s %10.2f ms   ratio to zlib  %5.2f (goal < 1)\n", "LZ77 archive with key: the same",
                lz77Decode, lz77Decode / zlibDecode);
    std::printf("unpack_in_memory ratio=%.2f archive=zlib\n", zlibDecode / bound);

    // Each run writes into a fresh folder; removing the previous run's files is not timed.
    const auto intoFreshFolder = [&](const char* name, const auto& write) {
        double best = 1e300;
        for (int i = 0; i < 3; ++i) {
            fs::remove_all(scratch.path() / name);
            velmora::platform::flushAllFiles();
            best = std::min(best, bench::bestMs(1, [&] { write(scratch.path() / name); }));
        }
        return best;
    };
    const double plain = intoFreshFolder("plain", [&](const fs::path& folder) { writePlain(content, folder); });
    const double zlibDisk = intoFreshFolder("z", [&](const fs::path& folder) { unpackAll(zlibPath, folder); });
    const double lz77Disk = intoFreshFolder("l", [&](const fs::path& folder) { unpackAll(lz77Path, folder); });
    std::printf("\nto disk (best of 3 into a fresh folder; several threads, every file written unnamed and\n"
                "linked into place)\n");
    std::printf("  %-44s %10.2f ms\n", "writing the unpacked files plainly", plain);
    std::printf("  %-44s %10.2f ms   ratio to bound + plain write %5.2f\n", "zlib archive: unpack all",
                zlibDisk, zlibDisk / (bound + plain));
    std::printf("  %-44s %10.2f ms   ratio to zlib %5.2f\n", "LZ77 archive: unpack all", lz77Disk,
                lz77Disk / zlibDisk);
    // Goal: the zlib archive's unpack at most 0.45 of zlib's bare inflate plus the plain write.
    std::printf("unpack_to_disk ratio=%.2f archive=zlib\n", zlibDisk / (bound + plain));
    std::printf("unpack_to_disk ratio=%.2f archive=lz77\n", lz77Disk / (bound + plain));

    // Peak memory of a whole unpack, in a fresh process each: the full archive, and one with a
    // tenth of the content but an entry as large as the full one's largest.
    const Content small = makeContent(0.1);
    const fs::path smallPath = scratch.path() / "small.hpi";
    bench::writeRaw(smallPath, pack(small, HpiMethod::Zlib, 0).bytes);
    const long peakSmall = childPeakKiB(smallPath, scratch.path() / "m1");
    const long peakZlib = childPeakKiB(zlibPath, scratch.path() / "m2");
    const long peakLz77 = childPeakKiB(lz77Path, scratch.path() / "m3");
    std::printf("\npeak memory of an unpack (own process, VmHWM)\n");
    std::printf("  %-44s %8ld KiB\n", "zlib archive, 1/10 of the content", peakSmall);
    std::printf("  %-44s %8ld KiB\n", "zlib archive, all the content", peakZlib);
    std::printf("  %-44s %8ld KiB\n", "LZ77 archive, all the content", peakLz77);
    return 0;
}
