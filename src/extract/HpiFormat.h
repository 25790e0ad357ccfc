// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The layout of the game's HPI archives: named offsets and sizes of every structure the reader
// (and the test writer) touch. All integers are little-endian and every structure is packed.
namespace velmora::extract::hpi {

// Header, 20 bytes at offset 0, never obfuscated.
inline constexpr std::uint32_t kHeaderSize = 20;
inline constexpr std::uint32_t kMagicOffset = 0x00;  // "HAPI"
inline constexpr std::uint32_t kVersionOffset = 0x04;
inline constexpr std::uint32_t kDirectoryEndOffset = 0x08;  // one past the directory region
inline constexpr std::uint32_t kKeyOffset = 0x0C;
inline constexpr std::uint32_t kStartOffset = 0x10;             // the root listing
inline constexpr std::uint32_t kMagic = 0x49504148;             // "HAPI" read as a little-endian u32
inline constexpr std::uint32_t kVersionTA = 0x00010000;         // the archives this program reads
inline constexpr std::uint32_t kVersionKingdoms = 0x00020000;   // the later game's archives
inline constexpr std::uint32_t kVersionSavedGame = 0x4B4E4142;  // "BANK"

// Directory listing: entry count, absolute offset of the first entry.
inline constexpr std::uint32_t kListingSize = 8;
inline constexpr std::uint32_t kListingCount = 0;
inline constexpr std::uint32_t kListingEntries = 4;

// Entry: name offset, data offset (listing or file record), directory flag.
inline constexpr std::uint32_t kEntrySize = 9;
inline constexpr std::uint32_t kEntryName = 0;
inline constexpr std::uint32_t kEntryData = 4;
inline constexpr std::uint32_t kEntryIsDirectory = 8;

// File record: data offset, unpacked size, compression (0 stored, 1 LZ77, 2 zlib).
inline constexpr std::uint32_t kRecordSize = 9;
inline constexpr std::uint32_t kRecordData = 0;
inline constexpr std::uint32_t kRecordUnpacked = 4;
inline constexpr std::uint32_t kRecordCompression = 8;

inline constexpr std::uint8_t kCompressionStored = 0;
inline constexpr std::uint8_t kCompressionLz77 = 1;
inline constexpr std::uint8_t kCompressionZlib = 2;

// Chunked files: a table of chunk sizes (header included), then "SQSH" chunks.
inline constexpr std::uint32_t kChunkPiece = 65536;
inline constexpr std::uint32_t kChunkHeaderSize = 19;
inline constexpr std::uint32_t kChunkMarker = 0x48535153;  // "SQSH"
inline constexpr std::uint32_t kChunkMarkerOffset = 0;
inline constexpr std::uint32_t kChunkFormat = 4;  // always 2, not used
inline constexpr std::uint32_t kChunkMethod = 5;
inline constexpr std::uint32_t kChunkScrambled = 6;
inline constexpr std::uint32_t kChunkCompressedSize = 7;
inline constexpr std::uint32_t kChunkDecompressedSize = 11;
inline constexpr std::uint32_t kChunkChecksum = 15;
// A payload never needs more than twice a piece (LZ77 all literals: 73,731 bytes).
inline constexpr std::uint32_t kMaxChunkPayload = 2 * kChunkPiece;

// Reader limits: real archives are 1 to 3 folders deep with short names.
inline constexpr int kMaxDepth = 64;
inline constexpr std::size_t kMaxEntryPath = 255;
// Offsets and sizes from the sign bit up are never legitimate.
inline constexpr std::uint32_t kMaxOffset = 0x7FFFFFFF;

/// The byte key of a header key: its low byte rotated left by two bits (0 when the low byte is
/// 0, which means "not obfuscated").
constexpr std::uint8_t byteKey(std::uint32_t headerKey) {
    const auto k = static_cast<std::uint8_t>(headerKey & 0xFF);
    return static_cast<std::uint8_t>(((k << 2) | (k >> 6)) & 0xFF);
}

}  // namespace velmora::extract::hpi
