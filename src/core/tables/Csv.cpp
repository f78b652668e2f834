/*
 * Reads and writes separated text for table files. A caller without a known separator gets one
 * from detectSeparator and passes it to forEachRecord, which hands over records one at a time as
 * it scans. appendRecord quotes by rules that forEachRecord undoes, so written fields read back
 * unchanged with the same separator.
 */
#include "tables/Csv.h"

#include <algorithm>

#include <array>

namespace telvari::tables {

char detectSeparator(std::string_view text) {
    constexpr std::array<char, 3> kCandidates = {',', ';', '\t'};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const char c : text) {
        // A doubled quote flips the state twice and so leaves it as it was.
        if (c == '"') quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r')) break;
        else if (!quoted)
            for (std::size_t i = 0; i < kCandidates.size(); ++i)
                if (c == kCandidates[i]) ++counts[i];
    }
    std::size_t best = 0;
    // Only a strictly higher count wins, so ties go to the earlier candidate. "a;b;c,d" counts one
    // comma and two semicolons and gives the semicolon.
    for (std::size_t i = 1; i < kCandidates.size(); ++i)
        if (counts[i] > counts[best]) best = i;
    return kCandidates[best];
}

// Records before a fault have already been handed over, so a caller that wants all or nothing must
// wait for the result before it keeps them. None is also returned when the callback stops early.
CsvFault forEachRecord(std::string_view text, char separator,
                       const std::function<bool(long long, std::vector<std::string>&)>& record,
                       long long& faultLine) {
    std::vector<std::string> fields;
    std::string field;
    long long line = 1;        // the line the reader is on
    long long recordLine = 1;  // the line the current record began on
    long long quoteLine = 0;   // where the open quote began
    bool inQuotes = false;
    bool wasQuoted = false;    // the current field began with a quote
    bool pending = false;      // the current record has begun
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\0') {
            faultLine = line;
            return CsvFault::NulByte;
        }
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                // Counts a CRLF inside quotes once, at its LF; a lone CR counts by itself. The
                // break stays in the field as it was.
                if (c == '\n' || (c == '\r' && (i + 1 >= n || text[i + 1] != '\n'))) ++line;
                field += c;
            }
            continue;
        }
        if (c == '"' && field.empty() && !wasQuoted) {
            inQuotes = wasQuoted = pending = true;
            quoteLine = line;
        } else if (c == separator) {
            fields.push_back(std::move(field));
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // field begins.
            field.clear();
            wasQuoted = false;
            pending = true;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            // An empty line arrives here too and becomes a record with one empty field.
            fields.push_back(std::move(field));
            field.clear();
            wasQuoted = false;
            pending = false;
            if (!record(recordLine, fields)) return CsvFault::None;
            fields.clear();
            recordLine = ++line;
        } else {
            field += c;
            pending = true;
        }
    }
    if (inQuotes) {
        faultLine = quoteLine;
        return CsvFault::OpenQuote;
    }
    // Hands over a last record that has no line break after it. "a," gives two fields and a lone
    // pair of quotes gives one empty field, while text ending in a line break adds no further
    // record.
    if (pending || !field.empty() || !fields.empty()) {
        fields.push_back(std::move(field));
        record(recordLine, fields);
    }
    return CsvFault::None;
}

void appendRecord(std::string& out, std::span<const std::string> fields, char separator) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += separator;
        const std::string& f = fields[i];
        const bool quote = std::any_of(f.begin(), f.end(),
                                       [separator](char c) { return c == separator || c == '"' || c == '\r' || c == '\n'; }) ||
                           (!f.empty() && (f.front() == ' ' || f.back() == ' ' || f.front() == '\t' || f.back() == '\t'));
        if (!quote) {
            out += f;
            continue;
        }
        out += '"';
        for (const char c : f) {
            // Doubles each inner quote, so a"b is written as "a""b".
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

} // namespace telvari::tables
