// EDE files: any bytes give objects of the page's types only, or none and a reason; the
// choices start as the page's checks allow; and importing them into the BACnet client page,
// in every kind of mode, never writes outside its tables.
#include "FuzzSupport.h"
#include "common/Text.h"
#include "i18n/TextTable.h"
#include "pages/variants/BACnetAccess.h"

#include <algorithm>

using namespace telvari;
using namespace telvari::variants;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<TBACnet_Var> objects;
    const Status found = parseEde(decodeText(asText(data, size)), objects);
    if (found.ok() == objects.empty()) broken("objects and the reason for none disagree");
    if (!found && found.error().empty()) broken("no objects without a reason");
    for (const TBACnet_Var& o : objects) {
        if (Get_ObjType_EDE(o.object_type).empty()) broken("an object of a type the page does not take");
        const bool taken = edeInstanceAccepted(o);
        if (o.import != taken || o.read != taken ||
            o.write != (taken && o.commandable && edeWriteAccepted(o.object_type)))
            broken("the choices do not start as the page's checks allow");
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
