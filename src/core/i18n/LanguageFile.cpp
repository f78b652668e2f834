// Language files: decoding and the line rules that map "STR<index> = <text>" onto the table.
#include "common/AtomicFile.h"
#include "common/IntConv.h"
#include "common/Text.h"
#include "i18n/TextTable.h"

#include <cerrno>
#include <iconv.h>
#include <optional>

namespace telvari {
namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6"; // U+00B6 in UTF-8

// Converts with iconv; each sequence it refuses becomes U+FFFD and decoding goes on
// after `unit` bytes.
std::string convert(std::string_view bytes, const char* from, std::size_t unit) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t oLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        if (errno == EINVAL) break; // a truncated sequence at the end: drop it
        out += kUtf8Replacement;    // EILSEQ
        const std::size_t skip = std::min(unit, inLeft);
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

// Removes the last character (a whole UTF-8 sequence) from `s`.
std::string_view dropLastCharacter(std::string_view s) {
    if (s.empty()) return s;
    std::size_t end = s.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.substr(0, end);
}

struct LanguageEntry {
    int index;
    std::string_view text;
};

// The entry one line of a language file sets, if it sets one.
std::optional<LanguageEntry> parseLine(std::string_view line) {
    line = trimmed(line);
    if (line.substr(0, 3) != "STR") return std::nullopt;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq < 3) return std::nullopt;
    // The character just before "=" is the separator and never part of the index.
    const std::string_view indexText = trimmed(dropLastCharacter(line.substr(3, eq - 3)));
    const int index = strToIntDef(indexText, -1);
    if (!TextTable::isIndex(index)) return std::nullopt;

    std::string_view text = trimmed(line.substr(eq + 1));
    if (text.empty()) return std::nullopt;
    if (const std::size_t comment = text.find("/#/"); comment != std::string_view::npos) {
        text = trimmed(text.substr(0, comment));
        if (text.empty()) return std::nullopt;
    }
    if (text.substr(0, kPilcrow.size()) == kPilcrow) text.remove_prefix(kPilcrow.size());
    if (const std::size_t end = text.find(kPilcrow); end != std::string_view::npos) text = text.substr(0, end);
    return LanguageEntry{index, text};
}

// Calls `use` with each entry the decoded file sets, in file order.
template <typename Use> void forEachEntry(std::string_view utf8, Use use) {
    std::size_t start = 0;
    while (start <= utf8.size()) {
        const std::size_t end = utf8.find_first_of("\r\n", start);
        const std::size_t stop = end == std::string_view::npos ? utf8.size() : end;
        if (const auto entry = parseLine(utf8.substr(start, stop - start))) use(*entry);
        if (end == std::string_view::npos) break;
        start = end + 1;
        if (utf8[end] == '\r' && start < utf8.size() && utf8[start] == '\n') ++start;
    }
}

} // namespace

std::string decodeText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
        // Not through iconv: its UTF-8 decoder lets values beyond U+10FFFF and 5-byte forms pass.
        return withValidUtf8(bytes);
    }
    if (bytes.substr(0, 2) == "\xFF\xFE") return convert(bytes.substr(2), "UTF-16LE", 2);
    if (bytes.substr(0, 2) == "\xFE\xFF") return convert(bytes.substr(2), "UTF-16BE", 2);
    if (isValidUtf8(bytes)) return std::string(bytes);
    return convert(bytes, "WINDOWS-1252", 1);
}

void applyLanguageText(TextTable& table, std::string_view utf8) {
    forEachEntry(utf8, [&](const LanguageEntry& e) { table.set(e.index, std::string(e.text)); });
}

std::vector<int> languageTextIndices(std::string_view utf8) {
    std::vector<int> indices;
    forEachEntry(utf8, [&](const LanguageEntry& e) { indices.push_back(e.index); });
    return indices;
}

Status Read_Language_File(TextTable& table, const std::filesystem::path& file) {
    std::string bytes;
    if (Status s = readWholeFile(file, bytes); !s) return s;
    applyLanguageText(table, decodeText(bytes));
    return {};
}

std::string languageTemplate() {
    TextTable defaults;
    defaults.Set_Default_Texts();
    std::string out = "Language file: one line per text, STR<index> = <text>.\r\n"
                      "Lines that do not begin with STR are ignored; /#/ starts a comment.\r\n"
                      "A text between two \xC2\xB6 keeps the blanks at its ends.\r\n";
    for (const int i : TextTable::indices()) {
        // Blocks of 100 in the original table, of 50 (one feature's block) among the added texts.
        const bool added = i >= TextTable::kAddedFirst;
        const int block = added ? 50 : 100;
        if ((i - (added ? TextTable::kAddedFirst : 0)) % block == 0)
            out += "\r\n[" + std::to_string(i) + "-" + std::to_string(i + block - 1) + "]\r\n";
        const std::string& text = defaults[i];
        const bool wrap = text.empty() || isBlankOrControl(text.front()) || isBlankOrControl(text.back()) ||
                          text.compare(0, kPilcrow.size(), kPilcrow) == 0;
        out += "STR" + std::to_string(i) + " = ";
        out += wrap ? std::string(kPilcrow) + text + std::string(kPilcrow) : text;
        out += "\r\n";
    }
    return out;
}

} // namespace telvari
