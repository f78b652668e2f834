/*
 * Turns the texts chosen or typed for a BACnet object into numeric codes, and derives the expected
 * data type and byte counts from them. An object type code from Check_Object_Type is an input to
 * Check_Property, and both codes then feed the data type check and readByteCount. The type table
 * serves the text lookup as well as the byte counts, and no state is kept between calls.
 */
#include "pages/variants/BACnetCodes.h"

#include "common/IntConv.h"
#include "common/Text.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace telvari::variants {

namespace {

bool isProprietaryType(int code) { return code >= 128 && code <= 1023; }

bool oneOf(int value, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), value) != set.end(); }

// Check_Property and Aspected_Data_Type_Value use these codes as literals, so reordering the
// entries would break them.
struct ObjectType {
    std::string_view text;
    bool writable;
    int presentValueBytes; // of a read of the present value
};
// Index + 1 is the code.
constexpr std::array<ObjectType, 15> kObjectTypes = {{
    {"ACCUMULATOR", false, 4},
    {"MULTI-STATE INPUT", false, 4},
    {"MULTI-STATE OUTPUT", true, 4},
    {"ANALOG INPUT", false, 4},
    {"ANALOG OUTPUT", true, 4},
    {"BINARY INPUT", false, 1},
    {"BINARY OUTPUT", true, 1},
    {"INTEGER VALUE", true, 4},
    {"LARGE ANALOG VALUE", true, 8},
    {"POSITIVE INTEGER VALUE", true, 4},
    {"MULTI-STATE VALUE", true, 4},
    {"ANALOG VALUE", true, 4},
    {"BINARY VALUE", true, 1},
    {"LIFE SAFETY POINT", true, 2},
    {"LIFE SAFETY ZONE", true, 2},
}};

// Check_Property returns either a byte count or one of these two markers, so both must stay
// outside the 1 to 49 that readByteCount takes as byte counts.
constexpr int kPresentValue = 100;
constexpr int kProprietaryProperty = 200;

} // namespace

int Check_Object_Type(std::string_view str, int read_write) {
    const std::string text = upperTrimmed(str);
    for (std::size_t i = 0; i < kObjectTypes.size(); ++i)
        if (kObjectTypes[i].text == text)
            return read_write == 0 || kObjectTypes[i].writable ? static_cast<int>(i) + 1 : -1;
    // Only a proprietary number passes: "200" gives 200, but "5" gives -1 although ANALOG OUTPUT
    // has code 5.
    const int number = strToIntDef(text, -1);
    return isProprietaryType(number) ? number : -1;
}

int Check_Property(std::string_view str, int read_write, int Obj_Type) {
    const std::string text = upperTrimmed(str);
    if (text == "PRESENT VALUE (85)") return kPresentValue;
    if (const int number = strToIntDef(text, -1); number >= 512 && number <= 4194303) return kProprietaryProperty;
    // Every property below can only be read, so this line must stay after the two that can also be
    // written.
    if (read_write != 0) return -1;
    if (text == "OBJECT IDENTIFIER (75)") return 4;
    if (text == "UNITS (117)") return oneOf(Obj_Type, {2, 3, 6, 7, 11, 13}) ? -1 : 4;
    if (text == "SCALE (187)") return Obj_Type == 1 ? 1 : -1;
    if (text == "PRESCALE (185)") return Obj_Type == 1 ? 5 : -1;
    if (text == "POLARITY (84)") return oneOf(Obj_Type, {6, 7, 13}) ? 1 : -1;
    if (text == "EVENT STATE (36)") return 4;
    if (text == "STATUS FLAGS (111)") return 1;
    if (text == "OBJECT TYPE (79)") return 2;
    if (text == "NUMBER OF STATES (74)") return oneOf(Obj_Type, {2, 3, 11}) ? 4 : -1;
    return -1;
}

std::optional<std::string> Aspected_Data_Type_Value(int Obj_Type, int Property_val) {
    if (Property_val != kPresentValue) return std::nullopt;
    if (oneOf(Obj_Type, {3, 10, 11})) return "Unsigned Int";
    if (oneOf(Obj_Type, {5, 12})) return "Real";
    if (oneOf(Obj_Type, {7, 13})) return "Enumerated";
    if (Obj_Type == 8) return "Signed Int";
    if (Obj_Type == 9) return "Double";
    return std::nullopt;
}

bool Check_Data_Type(std::string_view str, int Obj_Type, int Property_val) {
    // Must precede the lookup, which has no data type for proprietary object types and would
    // refuse them.
    if (Property_val != kPresentValue || isProprietaryType(Obj_Type)) return true;
    const std::optional<std::string> expected = Aspected_Data_Type_Value(Obj_Type, Property_val);
    // An object type with no expected data type, such as 14, is refused whatever the text.
    return expected && upperTrimmed(str) == upperTrimmed(*expected);
}

int Check_Num_Byte_Max(std::string_view str) {
    const std::string text = upperTrimmed(str);
    if (text == "NULL") return 0;
    if (text == "BOOLEAN") return 1;
    if (text == "UNSIGNED INT" || text == "SIGNED INT" || text == "REAL") return 4;
    if (text == "DOUBLE") return 8;
    if (text == "BIT STRING") return 120;
    if (text == "ENUMERATED" || text == "DATE" || text == "TIME" || text == "OBJECT ID") return 4;
    return 255; // the strings and any other text
}

// For example, property 4 gives "4", and 100 with object type 9 gives "8" from the table.
std::string readByteCount(int objectType, int property) {
    if (property >= 1 && property <= 49) return std::to_string(property);
    // The range test keeps -1 and proprietary codes from indexing outside the table.
    if (property == kPresentValue && objectType >= 1 && objectType <= static_cast<int>(kObjectTypes.size()))
        return std::to_string(kObjectTypes[static_cast<std::size_t>(objectType - 1)].presentValueBytes);
    return {};
}

} // namespace telvari::variants
