// EDE files: any bytes give objects of the page's types only, and importing them into the
// BACnet client page, in every kind of mode, never writes outside its tables.
#include "FuzzSupport.h"
#include "common/Text.h"
#include "i18n/TextTable.h"
#include "pages/variants/BACnetAccess.h"

#include <algorithm>

using namespace telvari;
using namespace telvari::variants;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<TBACnet_Var> objects = parseEde(decodeText(asText(data, size)));
    for (const TBACnet_Var& o : objects) {
        if (Get_ObjType_EDE(o.object_type).empty()) broken("an object of a type the page does not take");
        if (!o.import || !o.read || o.write != o.commandable) broken("the choices do not start as read and commandable");
        if (!isValidUtf8(o.object_name) || !isValidUtf8(o.description)) broken("a text is not UTF-8");
    }
    for (const int mode : {BACnetAccess::kIpMode, BACnetAccess::kMstpMode, 2}) {
        BACnetAccess page;
        page.setMode(mode);
        const BACnetAccess::ImportResult left = page.importObjects(objects, size % 2 ? "10.0.0.1" : "");
        int reads = 0, writes = 0;
        for (const TBACnet_Var& o : objects) {
            reads += o.read ? 1 : 0;
            writes += o.write ? 1 : 0;
        }
        if (left.readLeft != std::max(0, reads - BACnetAccess::kRows) ||
            left.writeLeft != std::max(0, writes - BACnetAccess::kRows))
            broken("objects were left out while rows were free");
        (void)page.Controllo_dati();
    }
    return 0;
}
