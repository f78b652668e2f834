// The value checks and the number conversions over any text.
#include "FuzzSupport.h"
#include "common/IntConv.h"
#include "common/ValueChecks.h"
#include "image/Codes.h"

#include <array>
#include <string>

using namespace telvari;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = asText(data, size);

    const int n = strToIntDef(text, -7);
    // A result of -7 may be the fallback or the number itself, so it proves nothing and is passed
    // over; another number must come back from its own decimal text.
    if (n != -7 && strToIntDef(std::to_string(n), -7) != n) broken("a number does not read back");

    float value = 0;
    // The result is not looked at: the call only has to return for both separators, whatever the
    // text.
    for (const char separator : {'.', ','}) (void)Text_To_Float(text, separator, value);

    std::array<std::string, 4> parts;
    std::array<std::uint8_t, 4> bytes{};
    std::uint16_t port = 0;
    (void)Split_IP_Address(text, parts);
    // The converter returns true on an error, so this branch holds the accepted addresses.
    if (!IP_To_Bytes(text, bytes)) { // false: no error
        const std::string dotted = std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
                                   std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
        std::array<std::uint8_t, 4> again{};
        // An error on the rebuilt text counts as a failure too, and is tested first, before the
        // bytes are compared.
        if (IP_To_Bytes(dotted, again) || again != bytes) broken("an address does not read back");
    }
    (void)Check_BACnet_Address(text, bytes, port);
    for (const bool group : {false, true})
        for (const bool zero : {false, true}) (void)Check_KNX_Address(text, group, zero);
    (void)Is_Group_Address(text);
    (void)Get_Decimal_Separator(text);

    (void)image::Code_Channel(text);
    (void)image::Code_Event(text);
    (void)image::Code_Function(text);
    (void)image::Code_Condition(text);
    (void)image::Code_Value(text);
    (void)image::ruleFunctionNumber(text);
    return 0;
}
