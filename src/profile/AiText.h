// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "core/AppFolder.h"
#include "profile/AiTextFormat.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::core {
class ProfileFile;
}

// The AI text of the unit profile store: written new for use in the game, or into an AI text
// that exists; the files it is read from and saved to. The rules of the text are in
// AiTextFormat.h.
namespace velmora::profile {

/// The largest AI text that is read: real ones are a few KB.
inline constexpr std::uintmax_t kLargestAiText = std::uintmax_t{4} << 20;

/// One file of the units folder as AI texts see it.
struct AiTextUnitFile {
    std::string fileName;
    std::string unitKey;  ///< as read, ";" included; one the store can hold (isStorableUnitKey)
    std::string side;     ///< bare, "" when missing
    std::vector<std::string> categories;  ///< the words of its Category field
};

/// Every file of the units folder in listing order (whatever its name) that has a unit key the
/// store can hold; the others have no profile. From the refreshed unit index
/// (core::UnitIndex::refreshed). The one place AI texts learn of the unit cache.
std::vector<AiTextUnitFile> listAiTextUnitFiles(const core::AppFolder& app);

/// The cached units as AI texts name them: the names (a name is the unit key less its last
/// character; several files with one name are one unit, the first file's) and, per unit index,
/// the unit keys that carry the name (several files with one unit key share one, spelt as the
/// first file has it).
struct AiTextUnits {
    AiTextNames names;
    std::vector<std::vector<std::string>> unitKeys;
};
AiTextUnits aiTextUnits(const std::vector<AiTextUnitFile>& files);

/// What the store holds for `unitKey` as an AI text writes it (a decimal point in every locale),
/// per keyword and difficulty: "default" is none. `forNewText`: a weight that is missing or no number
/// is 0 and a limit is its text as read, as a new AI text has always had them; otherwise (written
/// into a text) either is none.
AiUnitValues storedAiValues(const core::ProfileFile& store, std::string_view unitKey, bool forNewText);

/// A generated AI text and what went wrong on the way.
struct AiText {
    std::string text;
    /// Set when the "0" written for units without BuildMe could not be stored; the text is
    /// complete all the same.
    std::optional<Error> storeError;
};

/// Builds the AI text (writeAiText) from every file of the units folder, whatever its name, in
/// listing order: one unit per included file, named by its unit key less its last character,
/// with the stored values; weights with a decimal point, whatever the locale. A unit is included when its
/// BuildMe reads as the number 1; "0" is stored for each unit that has no BuildMe (one write of the store). A
/// BuildMe that is not a number counts as not included. Files without a unit key the store can hold
/// (isStorableUnitKey) or that cannot be read are left out and nothing is stored for them.
AiText generateAiText(const core::AppFolder& app);

/// Saves an AI text as "Save" does: the text, then CR LF, byte for byte, replacing an existing
/// file through a temporary file as core::writeFileKeepingItsKind does (through links, its mode
/// and owner kept); temporaries a killed save left beside it are removed first. The first time a
/// file is replaced, its old bytes are kept beside it as FILE.bak (a FILE.bak that exists is left
/// alone); nothing is written when no byte changes. Usage error, nothing written, when `file` or
/// FILE.bak is one of the files the program keeps in `app`'s folder (core::keptFileAt); the errors
/// of readAiTextFile's reading when the old file cannot be read to be kept; Io error (the old file
/// kept) when it cannot be written, and when it is read-only (core::kReadOnlyFile) unless
/// `overwriteReadOnly`.
Result<void> saveAiText(const core::AppFolder& app, const std::filesystem::path& file, std::string_view text,
                        bool overwriteReadOnly = false);

/// The bytes of an AI text file, and where its text lies in them.
struct AiTextFile {
    std::string bytes;
    std::size_t textBegin = 0;  ///< after a UTF-8 byte-order mark
    std::size_t textEnd = 0;    ///< before an end-of-file mark (Ctrl+Z)
    [[nodiscard]] std::string_view text() const {
        return std::string_view(bytes).substr(textBegin, textEnd - textBegin);
    }
};

/// The AI text file `file`, checked before anything is read from it: NotFound when it is
/// missing; Unsupported for a folder, anything else that is not a regular file, and a file
/// larger than kLargestAiText; Format (with the offset) for a file that is no text: a control
/// byte other than tab, CR and LF (NUL included), or a byte that windows-1252 leaves undefined
/// (0x81, 0x8D, 0x8F, 0x90, 0x9D). A UTF-8 byte-order mark at the start and an end-of-file mark
/// at the end are no part of the text.
Result<AiTextFile> readAiTextFile(const std::filesystem::path& file);

/// The store's values written into the AI text `file` that exists (mergeIntoAiText), with the
/// included units of the unit cache; a byte-order mark and end mark stay.
struct AiTextSaveInto {
    std::filesystem::path file;
    std::string oldBytes;
    std::string newBytes;
    AiTextMerge merge;  ///< its text is that of newBytes, without the marks
    /// Units of the new text whose category line comes first, so that the game takes the category's
    /// value for them (kNoteBlanketFirst notes, the rest counted in a last "and N more").
    std::vector<AiTextNote> blanketFirst;
};
/// Errors as readAiTextFile; nothing is written.
Result<AiTextSaveInto> mergeStoreIntoAiText(const core::AppFolder& app, const std::filesystem::path& file);

/// What the game takes from an AI text for every cached unit.
struct AiTextTaken {
    AiTextUnits units;
    std::string text;                        ///< the text, without a byte-order mark or end mark
    std::vector<AiUnitDecisions> decisions;  ///< by unit index of units.names (decideAiText)
};

/// What the game takes from the text that saving writes: with `workingText` (not empty), the store's
/// values written into that file as mergeStoreIntoAiText leaves it; otherwise the store's own new
/// text, as generateAiText writes it (but nothing is stored). Errors of the working text as
/// readAiTextFile gives them.
Result<AiTextTaken> takenFromSave(const core::AppFolder& app, const std::filesystem::path& workingText);

/// What the game takes from the AI text `file` as it stands; errors as readAiTextFile.
Result<AiTextTaken> takenFromAiTextFile(const core::AppFolder& app, const std::filesystem::path& file);

/// The lines of the AI text `file` that the program does not own (foreignLinesOf), against the unit
/// cache of `app`: what a new text saved over it would drop (lines for whole categories whose word
/// the store sets are written again). None for a file that does not exist; errors as readAiTextFile.
Result<AiForeignLines> foreignLinesOfFile(const core::AppFolder& app, const std::filesystem::path& file);

/// Where the game takes another value from one text than from another.
struct AiTakenDifference {
    std::size_t unit = 0;  ///< unit index of the texts' names
    Difficulty difficulty = Difficulty::Easy;
    AiKeyword keyword = AiKeyword::Weight;
};
/// Every unit, difficulty and keyword (in that order) where `b` gives the game another value than
/// `a` (sameTaken); both of the same unit cache.
std::vector<AiTakenDifference> takenDifferences(const AiTextTaken& a, const AiTextTaken& b);

/// What a save into a text changes, in words: "3 lines new or changed, 1 taken out", "1 line new or
/// changed", or "nothing to change".
std::string mergeSummary(const AiTextMerge& merge);

/// Replaces the AI text as `saveInto` found it by its new bytes, atomically, as
/// core::writeFileKeepingItsKind does (through links, its mode and owner kept); the first time,
/// the old bytes are kept beside it as FILE.bak (a FILE.bak that exists is left alone).
/// Temporaries a killed save left beside it are removed. Nothing is written when no byte
/// changes. Usage error when the file, FILE.bak or FILE.other is a file the program keeps; Io
/// error when the file changed since it was read (nothing written), when it is read-only
/// (core::kReadOnlyFile, nothing written) unless `overwriteReadOnly`, or when it cannot be
/// written (the old file kept). A write by another program that lands during the replace is
/// reported as an Io error, the file as that program left it kept as FILE.other.
Result<void> saveIntoAiText(const core::AppFolder& app, const AiTextSaveInto& saveInto,
                            bool overwriteReadOnly = false);

}  // namespace velmora::profile
