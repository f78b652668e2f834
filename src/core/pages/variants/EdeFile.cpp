#include "pages/variants/EdeFile.h"

#include "common/AtomicFile.h"
#include "common/IntConv.h"
#include "common/Text.h"
#include "i18n/TextTable.h"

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

TBACnet_Var parseLine(std::string_view line) {
    std::array<std::string, 16> f;
    std::size_t pos = 0;
    // A field without its ";" reads as empty and leaves the rest to the last field.
    for (std::size_t i = 0; i < 15; ++i) {
        const std::size_t end = line.find(';', pos);
        if (end == std::string_view::npos) continue;
        f[i] = trimmed(line.substr(pos, end - pos));
        pos = end + 1;
    }
    std::string_view rest = trimmed(line.substr(pos));
    if (rest.ends_with(';')) rest.remove_suffix(1);
    f[15] = trimmed(rest);

    TBACnet_Var v;
    v.keyname = f[0];
    v.device_obj_instance = integerField(f[1]);
    v.object_name = f[2];
    v.object_type = integerField(f[3]);
    v.object_instance = integerField(f[4]);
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

std::vector<TBACnet_Var> parseEde(std::string_view text) {
    const std::vector<std::string_view> lines = splitLines(text);
    // The usual layout has the "#mandatory" line as line 7 and the column names below it;
    // other layouts are searched for their last such line.
    std::size_t first = lines.size();
    if (lines.size() > 6 && isMandatoryLine(lines[6])) {
        first = 8;
    } else {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (isMandatoryLine(lines[i])) first = i + 2;
    }
    std::vector<TBACnet_Var> objects;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (trimmed(lines[i]).empty()) continue;
        TBACnet_Var v = parseLine(lines[i]);
        if (!edeType(v.object_type)) continue;
        v.import = true;
        v.read = true;
        v.write = v.commandable;
        objects.push_back(std::move(v));
    }
    return objects;
}

Status Load_EDE_File(const std::filesystem::path& file, std::vector<TBACnet_Var>& objects) {
    objects.clear();
    std::string bytes;
    if (Status s = readWholeFile(file, bytes); !s) return s;
    objects = parseEde(decodeText(bytes));
    return {};
}

} // namespace telvari::variants
