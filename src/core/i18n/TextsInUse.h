#pragma once

#include "common/Status.h"

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace telvari {

// A run of text indices, first to last inclusive, that one window of this variant takes
// from the text table.
struct TextRange {
    int first;
    int last;
    const char* window;
};

// The texts of the windows this variant shows. The pages and step buttons of the other
// variants stay hidden here, so their texts are not listed.
std::span<const TextRange> textRangesInUse();

// The indices of those ranges that carry an English text, ascending. An index whose
// default is still a blank has nothing to translate yet.
std::vector<int> textIndicesInUse();

// The indices in use that the lines of a decoded language file do not set, ascending.
std::vector<int> missingTexts(std::string_view utf8);

// The same for a language file; fails with the reason when the file cannot be read.
Status missingTexts(const std::filesystem::path& file, std::vector<int>& missing);

} // namespace telvari
