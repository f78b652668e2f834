#pragma once

#include "common/Status.h"

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telvari {

// Every text the user sees, by index. Filled with the English defaults and then
// overlaid by a language file; rebuilt whole on every language change.
//
// Two ranges of indices: the original table, 0 to kSize - 1, whose size language files
// have always been read against, and the added texts from kAddedFirst on, which newer
// features use. Indices between the two are no texts: a line for one is ignored.
class TextTable {
public:
    static constexpr int kSize = 2700;
    static constexpr int kAddedFirst = 10000;
    static constexpr int kAddedCount = 700;
    static constexpr int kAddedEnd = kAddedFirst + kAddedCount; // one past the last added index

    static constexpr bool isIndex(int index) {
        return (index >= 0 && index < kSize) || (index >= kAddedFirst && index < kAddedEnd);
    }
    // Every index of both ranges, ascending.
    static std::vector<int> indices();

    TextTable() = default;

    // Empties the table and appends the English defaults in index order.
    void Set_Default_Texts();

    // Reading an index that is no text is a caller's bug and throws std::out_of_range.
    const std::string& operator[](int index) const { return texts_.at(slot(index)); }
    void set(int index, std::string text) { texts_.at(slot(index)) = std::move(text); }
    // The size of the original table; the added texts lie beyond it.
    int size() const { return kSize; }
    // Both ranges in index order.
    const std::vector<std::string>& all() const { return texts_; }

private:
    static std::size_t slot(int index);

    std::vector<std::string> texts_;
};

// The English defaults of the indices that carry a text; every other index holds " ".
// Ascending, the original table's and then the added ones.
std::span<const std::pair<int, const char*>> englishDefaults();
std::span<const std::pair<int, const char*>> addedDefaults();
// The English default of one index (" " for an index without a text).
std::string_view englishDefault(int index);

// Replaces each "%d" of `pattern`, left to right, by the next number.
std::string formatText(std::string_view pattern, std::span<const long long> numbers);
std::string formatText(std::string_view pattern, std::initializer_list<long long> numbers);
// Replaces each "%s" or "%d" of `pattern`, left to right, by the next argument.
std::string formatArgs(std::string_view pattern, std::span<const std::string> args);

// Decodes a language file's bytes to UTF-8: a byte-order mark selects UTF-8, UTF-16 LE
// or UTF-16 BE; without one the bytes are taken as UTF-8 when valid, else as Windows-1252.
// Undecodable sequences become U+FFFD.
std::string decodeText(std::string_view bytes);

// Applies the lines of a decoded language file to `table`.
void applyLanguageText(TextTable& table, std::string_view utf8);

// The indices that the lines of a decoded language file set, in file order; an index set
// by several lines appears once per line.
std::vector<int> languageTextIndices(std::string_view utf8);

// Reads the file and applies its entries. When it cannot be read the table is left
// untouched and the reason is returned.
Status Read_Language_File(TextTable& table, const std::filesystem::path& file);

// A complete language file of the English defaults; reading it over any table gives
// back exactly the defaults.
std::string languageTemplate();

} // namespace telvari
