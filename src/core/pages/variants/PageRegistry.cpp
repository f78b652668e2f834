#include "pages/variants/PageRegistry.h"

#include "pages/variants/BACnetAccess.h"
#include "pages/variants/CanFrames.h"
#include "pages/variants/CanopenPdo.h"
#include "pages/variants/CanopenSdo.h"
#include "pages/variants/DmxDefaultValues.h"
#include "pages/variants/KnxAccess.h"
#include "pages/variants/ModbusTcpMaster.h"
#include "pages/variants/SnmpTrap.h"

namespace telvari::variants {

namespace {

template <typename Page>
std::unique_ptr<TablePage> make() {
    return std::make_unique<Page>();
}

// Band texts of the pages whose six buttons take captions and hints from the table in a row.
constexpr BandButtons captionsAndHints(int firstCaption, int firstHint) {
    return {.firstCaption = firstCaption, .firstHint = firstHint};
}

// clang-format off
constexpr VariantStep kSteps[] = {
    {.button = {.name = "Btn_PROFINET_XML", .captionText = 27, .hintText = 28}},
    // Copy Row and Paste Row keep their English captions; no button has a hint.
    {.button = {.name = "Btn_ModM_SetAccess", .captionText = 29, .hintText = 30},
     .page = make<ModbusTcpMaster>,
     .window = {.objectName = "FModbus_TCP_Master_Set_Access", .width = 1007, .descText = 1101,
                .pageControl = "PageControl1", .buttons = {.firstCaption = 1102, .captioned = 4}}},
    // OK and Cancel only: one row per channel, none to insert or delete.
    {.button = {.name = "Btn_DMX_Default", .captionText = 31, .hintText = 32},
     .page = make<DmxDefaultValues>,
     .window = {.objectName = "FDMXDefVal", .width = 475, .descText = 1301,
                .buttons = {.firstCaption = 1302, .shown = 2}}},
    {.button = {.name = "Btn_J1939_Rec_Frame", .captionText = 33, .hintText = 34},
     .page = make<ReceiveCanFrames>,
     .window = {.objectName = "FReceiveCAN", .width = 1010, .descText = 2001, .buttons = captionsAndHints(2002, 2023)}},
    {.button = {.name = "Btn_J1939_Send_Frame", .captionText = 35, .hintText = 36},
     .page = make<TransmitCanFrames>,
     .window = {.objectName = "FTransmitCAN", .width = 1100, .descText = 2101, .buttons = captionsAndHints(2102, 2125)}},
    {.button = {.name = "Btn_KNX_Access", .captionText = 37, .hintText = 38},
     .page = make<KnxAccess>,
     .window = {.objectName = "FKNXAccess", .width = 1141, .descText = 2601, .buttons = captionsAndHints(2602, 2608)}},
    // Copy Row and Paste Row keep their English captions; no button has a hint. The page is
    // narrower on a screen that could not show it whole.
    {.button = {.name = "Btn_Set_BACnet_Access", .builtInCaption = "BACnet Access"},
     .page = make<BACnetAccess>,
     .window = {.objectName = "FBACnetAccess", .width = 1305, .narrowWidth = 1000, .height = 420, .descText = 1401,
                .pageControl = "PageControl1", .buttons = {.firstCaption = 1402, .captioned = 4}}},
    {.button = {.name = "Btn_SNMP_Trap", .builtInCaption = "SNMP Access"},
     .page = make<SnmpTrap>,
     .window = {.objectName = "FSNMP_Trap_Access", .width = 1256, .descText = 1901, .pageControl = "PageControl1",
                .buttons = captionsAndHints(1902, 1910), .sizeable = true}},
    {.button = {.name = "Btn_SNMP_MIB", .builtInCaption = "SNMP MIB File"}},
    {.button = {.name = "Btn_PDO_CANopen", .builtInCaption = "CANopen PDO Access"},
     .page = make<CanopenPdo>,
     .window = {.objectName = "FSet_PDO_Access", .width = 798, .descText = 2201, .pageControl = "PageControl1",
                .buttons = captionsAndHints(2202, 2208)}},
    {.button = {.name = "Btn_SDO_Client_CANopen", .builtInCaption = "CANopen SDO Client"},
     .page = make<SdoClientCanopen>,
     .window = {.objectName = "FSet_SDO_Client_Access", .width = 798, .descText = 2301, .pageControl = "PageControl1",
                .buttons = captionsAndHints(2302, 2308)}},
    {.button = {.name = "Btn_SDO_Server_CANopen", .builtInCaption = "CANopen SDO Server"},
     .page = make<SdoServerCanopen>,
     .window = {.objectName = "FSet_SDO_Server_Access", .width = 749, .descText = 2401, .pageControl = "PageControl1",
                .buttons = captionsAndHints(2402, 2408)}},
    {.button = {.name = "Btn_CANopen_EDS", .builtInCaption = "CANopen EDS File"}},
};
// clang-format on

} // namespace

std::span<const VariantStep> variantSteps() { return kSteps; }

} // namespace telvari::variants
