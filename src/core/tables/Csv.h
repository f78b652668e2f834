#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvari::tables {

// The most bytes a table file may have. The largest grid holds a few hundred rows of short
// cells, so anything near this size is not a table of ours.
inline constexpr std::size_t kMaxTableBytes = 16u << 20;

// Why a text could not be split into records as a whole.
enum class CsvFault { None, NulByte, OpenQuote };

// The separator of a table text: the one of `,` `;` and tab that occurs most often outside
// quotes on its first record; `,` when none does.
char detectSeparator(std::string_view text);

// Splits a decoded text into records (RFC 4180, read leniently): fields separated by
// `separator`, a field in double quotes may hold separators, line breaks and doubled quotes,
// a quote inside an unquoted field is kept as it is, records end at CRLF, LF or a lone CR.
// `record` gets each record with the line (from 1) it begins on; returning false stops.
// A NUL byte or a quote never closed fails the whole text; `faultLine` names where.
CsvFault forEachRecord(std::string_view text, char separator,
                       const std::function<bool(long long line, std::vector<std::string>& fields)>& record,
                       long long& faultLine);

// Appends one record, quoting a field only where it must: when it holds the separator, a
// quote, a line break, or blanks at an end (which spreadsheets would trim).
void appendRecord(std::string& out, std::span<const std::string> fields, char separator);

} // namespace telvari::tables
