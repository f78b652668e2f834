#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telvari::variants {

// The codes the BACnet client converter works with. The page's lists show texts; these turn
// them into the converter's own codes, ignoring blanks at the ends and letter case. -1 is
// "no valid code". `read_write` is 0 for the read table and 1 for the write table.

// Object type: 1 to 15 for the listed types (the write table takes only the writable ones),
// or a proprietary object type 128 to 1023 typed as its number.
int Check_Object_Type(std::string_view str, int read_write);

// Property of an object type code: 100 for the present value, the byte count of the
// value for the other listed properties, 200 for a proprietary property 512 to 4194303.
// The write table takes the present value and proprietary properties only.
int Check_Property(std::string_view str, int read_write, int Obj_Type);

// Whether the data type of a written value fits the object type: any type unless the
// property is the present value, whose type each object type fixes.
bool Check_Data_Type(std::string_view str, int Obj_Type, int Property_val);

// The data type the present value of an object type has, as the list shows it; none when
// the object type fixes none.
std::optional<std::string> Aspected_Data_Type_Value(int Obj_Type, int Property_val);

// The largest byte count a value of the data type can take.
int Check_Num_Byte_Max(std::string_view str);

// The byte count a read of `property` from `objectType` gives, as the read table's NByte
// hint shows it; empty when it is not known.
std::string readByteCount(int objectType, int property);

} // namespace telvari::variants
