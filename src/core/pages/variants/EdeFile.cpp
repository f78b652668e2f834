#include "pages/variants/EdeFile.h"

#include "common/AtomicFile.h"
#include "common/IntConv.h"
#include "common/Text.h"
#include "i18n/TextTable.h"
#include "pages/variants/BACnetAccess.h"

#include <algorithm>
#include <array>

namespace telvari::variants {

namespace {

struct EdeType {
    int number;
    const char* name;
    const char* dataType;
    int bytes;
};
constexpr std::array<EdeType, 15> kEdeTypes = {{
    {0, "Analog Input", "Real", 4},
    {1, "Analog Output", "Real", 4},
    {2, "Analog Value", "Real", 4},
    {3, "Binary Input", "Enumerated", 1},
    {4, "Binary Output", "Enumerated", 1},
    {5, "Binary Value", "Enumerated", 1},
    {13, "Multi-State Input", "Unsigned Int", 4},
    {14, "Multi-State Output", "Unsigned Int", 4},
    {19, "Multi-State Value", "Unsigned Int", 4},
    {21, "Life Safety Point", "Enumerated", 2},
    {22, "Life Safety Zone", "Enumerated", 2},
    {23, "Accumulator", "Unsigned Int", 4},
    {45, "Integer Value", "Signed Int", 4},
    {46, "Large Analog Value", "Double", 8},
    {48, "Positive Integer Value", "Unsigned Int", 4},
}};

const EdeType* edeType(int number) {
    for (const EdeType& t : kEdeTypes)
        if (t.number == number) return &t;
    return nullptr;
}

// The lines of a text, ended by CR LF, LF or CR.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// "#" and then, blanks aside, "mandatory": the line above the column names.
bool isMandatoryLine(std::string_view line) {
    line = trimmed(line);
    return !line.empty() && line.front() == '#' && trimmed(line.substr(1)).starts_with("mandatory");
}

int integerField(std::string_view text) { return strToIntDef(text, -1); }

bool yesField(std::string_view text) { return equalsIgnoringCase(text, "Y"); }

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// One record of the data: its fields as the separators cut them, each with its value
// (quotes resolved, not trimmed) and the span of text it came from.
struct Field {
    std::string value;
    std::size_t begin = 0, end = 0;
};
struct Record {
    std::vector<Field> fields;
    std::size_t next = 0;               // where the following record starts
    bool quoteOpen = false;             // the text ended inside a quoted field
    int commas = 0, tabs = 0, bars = 0; // outside quotes: what else may separate the fields
};

// Reads the record that starts at `pos`. A field whose first character other than blanks
// is a double quote is quoted: up to the closing quote, ";" and doubled quotes are data,
// and so are line breaks when `breaksInQuotes` is set; otherwise the line ends the field.
// What follows a closing quote up to the next ";" is taken as it stands.
Record readRecord(std::string_view text, std::size_t pos, bool breaksInQuotes) {
    Record rec;
    Field field{.begin = pos};
    bool quoted = false, atFieldStart = true;
    std::size_t i = pos;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.value += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else if (isLineBreak(c) && !breaksInQuotes) {
                break;
            } else {
                field.value += c;
            }
            continue;
        }
        if (isLineBreak(c)) break;
        if (c == ';') {
            field.end = i;
            rec.fields.push_back(std::move(field));
            field = Field{.begin = i + 1};
            atFieldStart = true;
            continue;
        }
        if (c == '"' && atFieldStart) {
            quoted = true;
            atFieldStart = false;
            continue;
        }
        if (!isBlankOrControl(c)) atFieldStart = false;
        rec.commas += c == ',';
        rec.tabs += c == '\t';
        rec.bars += c == '|';
        field.value += c;
    }
    rec.quoteOpen = quoted && i == text.size();
    field.end = i;
    rec.fields.push_back(std::move(field));
    if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    rec.next = std::min(i + 1, text.size());
    return rec;
}

std::string_view span(std::string_view text, std::size_t begin, std::size_t end) {
    return text.substr(begin, end - begin);
}

// The sixteen fields of an EDE object: the first fifteen each end at their ";" (a field
// without its ";" reads as empty), the sixteenth is the rest less one ";" at its end.
TBACnet_Var toObject(const Record& rec, std::string_view text) {
    std::array<std::string, 16> f;
    const std::size_t separators = rec.fields.size() - 1;
    const std::size_t cut = std::min<std::size_t>(separators, 15);
    for (std::size_t i = 0; i < cut; ++i) f[i] = trimmed(rec.fields[i].value);
    std::size_t last = rec.fields.size() - 1;
    if (last > cut && trimmed(span(text, rec.fields[last].begin, rec.fields[last].end)).empty()) --last;
    // A rest of one field is that field; more fields are kept as the file writes them.
    f[15] = last == cut ? trimmed(rec.fields[cut].value)
                        : trimmed(span(text, rec.fields[cut].begin, rec.fields[last].end));

    TBACnet_Var v;
    v.keyname = f[0];
    v.device_obj_instance = integerField(f[1]);
    v.object_name = f[2];
    v.object_type = integerField(f[3]);
    v.object_instance = integerField(f[4]);
    v.object_instance_text = f[4];
    v.description = f[5];
    v.present_value_default = f[6];
    v.min_present_value = f[7];
    v.max_present_value = f[8];
    v.commandable = yesField(f[9]);
    v.support_COV = yesField(f[10]);
    v.hi_limit = f[11];
    v.low_limit = f[12];
    v.stete_text_reference = f[13];
    v.unit_code = f[14];
    v.vendor_specific_address = f[15];
    return v;
}

// The object type numbers the page takes, for a message: "0, 1, 2, ...".
std::string typeNumbers() {
    std::string out;
    for (const EdeType& t : kEdeTypes) out += (out.empty() ? "" : ", ") + std::to_string(t.number);
    return out;
}

} // namespace

std::string Get_ObjType_EDE(int val) {
    const EdeType* t = edeType(val);
    return t ? t->name : "";
}

std::string Get_DataType_EDE(int val) {
    const EdeType* t = edeType(val);
    return t ? t->dataType : "Null";
}

int Get_NumByte_EDE(int val) {
    const EdeType* t = edeType(val);
    return t ? t->bytes : 4;
}

Status parseEde(std::string_view text, std::vector<TBACnet_Var>& objects) {
    objects.clear();
    const std::vector<std::string_view> lines = splitLines(text);
    // The usual layout has the "#mandatory" line as line 7 and the column names below it;
    // other layouts are searched for their last such line.
    std::size_t first = lines.size();
    bool header = lines.size() > 6 && isMandatoryLine(lines[6]);
    if (header) {
        first = 8;
    } else {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (isMandatoryLine(lines[i])) {
                first = i + 2;
                header = true;
            }
    }
    if (!header) return Status::failure(edeText::kNoMandatoryLine, {});

    int dataLines = 0;
    int semicolons = 0;
    int commas = 0, tabs = 0, bars = 0; // what else may separate the fields, outside quotes
    // A quote left open to the end of the text is taken as a mistake of its line: that line
    // and the following ones are read line by line.
    bool breaksInQuotes = true;
    for (std::size_t pos = first < lines.size() ? static_cast<std::size_t>(lines[first].data() - text.data())
                                                : text.size();
         pos < text.size();) {
        Record rec = readRecord(text, pos, breaksInQuotes);
        if (rec.quoteOpen && breaksInQuotes) {
            breaksInQuotes = false;
            rec = readRecord(text, pos, false);
        }
        const std::string_view whole = span(text, pos, rec.fields.back().end);
        pos = rec.next;
        if (trimmed(whole).empty()) continue;
        ++dataLines;
        semicolons += static_cast<int>(rec.fields.size()) - 1;
        commas += rec.commas;
        tabs += rec.tabs;
        bars += rec.bars;
        TBACnet_Var v = toObject(rec, text);
        if (!edeType(v.object_type)) continue;
        v.import = edeInstanceAccepted(v);
        v.read = v.import;
        v.write = v.import && v.commandable && edeWriteAccepted(v.object_type);
        objects.push_back(std::move(v));
    }
    if (!objects.empty()) return {};
    if (dataLines == 0) return Status::failure(edeText::kNoDataLine, {});
    // Another separator outnumbers ";", which may still stand in a text.
    if (const int other = std::max({commas, tabs, bars}); other > semicolons) {
        if (tabs == other) return Status::failure(edeText::kTabSeparator, {});
        return Status::failure(edeText::kOtherSeparator, {commas == other ? "," : "|"});
    }
    return Status::failure(edeText::kNoTypeTaken, {std::to_string(dataLines), typeNumbers()});
}

Status Load_EDE_File(const std::filesystem::path& file, std::vector<TBACnet_Var>& objects) {
    objects.clear();
    std::string bytes;
    if (Status s = readWholeFile(file, bytes); !s) return s;
    return parseEde(decodeText(bytes), objects);
}

} // namespace telvari::variants
