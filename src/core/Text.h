// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// Text helpers for the program's 8-bit texts (the windows-1252 bytes of unit files,
// profile files and archive entry names).
namespace velmora::core {

/// The byte in small letters: ASCII letters and the capitals of windows-1252 that have a small
/// letter there (À..Þ but ×, and Š Œ Ž Ÿ).
char foldChar(char c);
/// The whole text in small letters, as foldChar does it.
std::string fold(std::string_view text);
/// The whole text in capitals: the reverse of foldChar (ASCII letters and the accented small
/// letters of windows-1252 that have a capital there).
std::string upper(std::string_view text);
/// The words with one blank between each two.
std::string joinWords(std::span<const std::string_view> words);
bool equalsNoCase(std::string_view a, std::string_view b);
/// True when `needle` occurs in `haystack`, compared without regard to case. An empty
/// needle occurs in every text.
bool containsNoCase(std::string_view haystack, std::string_view needle);
/// <0, 0, >0 like strcmp, comparing without regard to case.
int compareNoCase(std::string_view a, std::string_view b);
bool endsWithNoCase(std::string_view text, std::string_view tail);
bool startsWithNoCase(std::string_view text, std::string_view head);

/// The text without the blanks (spaces and tabs) around it.
std::string_view trimBlanks(std::string_view text);

/// A number typed or stored as decimal text (blanks around it allowed, sign, decimal point,
/// exponent). nullopt for anything else, an empty text included.
std::optional<double> parseNumber(std::string_view text);
/// Nearest whole number, halves to the even one (2.5 gives 2, 3.5 gives 4); nullopt when
/// the value does not fit in 32 bits.
std::optional<int> roundHalfEven(double value);
/// parseNumber then roundHalfEven.
std::optional<int> parseWholeNumber(std::string_view text);

/// The general number format: at most 15 significant digits, no trailing zeros, no trailing
/// point, a 0 before the point below 1 (37 * 0.1 gives "3.7", 10 * 0.1 "1"). Always with a
/// decimal point, whatever the locale: this is how the game's files and the profile files
/// write numbers.
std::string formatGeneral(double value);

}  // namespace velmora::core
