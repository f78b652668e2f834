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

// What the page makes of a BACnet object type number: the name its lists show (empty for a
// type the page does not take), the data type of the present value and its byte count.
std::string Get_ObjType_EDE(int val);
std::string Get_DataType_EDE(int val);
int Get_NumByte_EDE(int val);

// The objects of an EDE file's text (already decoded to UTF-8). The data lines follow the
// header's "#mandatory" line by two lines; a text without one holds no objects. Objects of
// a type the page does not take are left out; the others come marked for import and read,
// and for write when they are commandable.
std::vector<TBACnet_Var> parseEde(std::string_view text);

// Reads and decodes the file (UTF-8 when valid, a byte-order mark skipped, else
// Windows-1252) and parses it. Fails only when the file cannot be read.
Status Load_EDE_File(const std::filesystem::path& file, std::vector<TBACnet_Var>& objects);

} // namespace telvari::variants
