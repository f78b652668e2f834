#pragma once

#include "common/Status.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace telvari::variants {

// One object of a BACnet device's EDE file (a ";"-separated table of its objects), with the
// user's choices of the import dialog.
struct TBACnet_Var {
    std::string keyname;
    int device_obj_instance = -1;
    std::string object_name;
    int object_type = -1; // the BACnet object type number
    int object_instance = -1;
    std::string object_instance_text; // as the file has it, for an instance the page cannot take
    std::string description;
    std::string present_value_default;
    std::string min_present_value;
    std::string max_present_value;
    bool commandable = false;
    bool support_COV = false;
    std::string hi_limit;
    std::string low_limit;
    std::string stete_text_reference;
    std::string unit_code;
    std::string vendor_specific_address;

    bool import = false;
    bool read = false;
    bool write = false;
};

// Texts of the EDE import's own messages.
namespace edeText {
inline constexpr int kNotWritable = 10070;     // followed by the object type's name
inline constexpr int kInstanceRefused = 10071; // followed by the instance as the file has it
inline constexpr int kInstanceHint = 10072;    // instance
inline constexpr int kNoMandatoryLine = 10073;
inline constexpr int kOtherSeparator = 10074; // separator
inline constexpr int kTabSeparator = 10075;
inline constexpr int kNoDataLine = 10076;
inline constexpr int kNoTypeTaken = 10077; // data lines, object type numbers
} // namespace edeText

// What the page makes of a BACnet object type number: the name its lists show (empty for a
// type the page does not take), the data type of the present value and its byte count.
std::string Get_ObjType_EDE(int val);
std::string Get_DataType_EDE(int val);
int Get_NumByte_EDE(int val);

// The objects of an EDE file's text (already decoded to UTF-8). The data lines follow the
// header's "#mandatory" line by two lines; a text without one holds no objects. Fields are
// separated by ";"; a field that starts with a double quote runs to the closing one and may
// hold ";", line breaks and doubled quotes, as spreadsheets write them. Objects of a type
// the page does not take are left out. The others come marked for import and read when the
// page can take their instance, and for write when they are commandable and the page's
// write check takes the row the import would write.
// Fails, naming the reason, when the text yields no object.
Status parseEde(std::string_view text, std::vector<TBACnet_Var>& objects);

// Reads and decodes the file (UTF-8 when valid, a byte-order mark skipped, else
// Windows-1252) and parses it. Fails when the file cannot be read or yields no object.
Status Load_EDE_File(const std::filesystem::path& file, std::vector<TBACnet_Var>& objects);

} // namespace telvari::variants
