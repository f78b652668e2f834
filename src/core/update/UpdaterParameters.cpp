/*
 * Builds the XML tree that parseUpdaterJob reads back, and saves it. Compile_XML_Parameter writes
 * the device's settings and one protection code, then adds one or two operations through
 * appendOperation, depending on the chosen option. Element names and value ranges must stay in
 * step with that parser, which refuses the file when an element it reads is missing.
 */
#include "update/UpdaterParameters.h"

#include "app/BuildConfig.h"
#include "app/Product.h"
#include "common/Xml.h"
#include "pages/pargen/ParGen.h"

namespace telvari::update {
namespace {

// One operation of the updater: where the file goes in the converter and what follows it.
struct Operation {
    // Owned, because the path is put together at run time; the other members point to string
    // literals.
    std::string fileName;
    const char* startAddress;
    const char* bankType;
    const char* writeCss;
    const char* addressCss;
    const char* goToAppAfter;
};

void appendText(pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node element = parent.append_child(name);
    // Empty text still leaves the element in place. The parser needs that for Ope_IP_Address,
    // which it takes as the device's address when empty and refuses when absent.
    if (!text.empty()) element.text().set(text.c_str());
}

void appendOperation(pugi::xml_node operations, const Operation& op, const UpdaterParameters& p) {
    pugi::xml_node node = operations.append_child("Operation");
    appendText(node, "Ope_Protection_Enabled", "");
    // The parser refuses "1" for this element and the next.
    appendText(node, "Ope_GoToBoot_Before", "0");
    appendText(node, "Ope_GoToApp_Before", "0");
    appendText(node, "Ope_IP_Address", "");
    appendText(node, "Ope_Port", std::to_string(p.bootPort));
    appendText(node, "Ope_Port_Sec", std::to_string(p.bootPortSec));
    appendText(node, "Ope_Erase_Memory", "0");
    appendText(node, "Ope_FileName", op.fileName);
    appendText(node, "Ope_Start_Address", op.startAddress);
    appendText(node, "Ope_Memory_Type", "0");
    appendText(node, "Ope_Bank_Type", op.bankType);
    appendText(node, "Ope_Read_Back", p.readBack ? "1" : "0");
    appendText(node, "Ope_Write_CSS", op.writeCss);
    appendText(node, "Ope_Address_CSS", op.addressCss);
    appendText(node, "Ope_Command_CSS", "0x0B");
    appendText(node, "Ope_GoToApp_After", op.goToAppAfter);
}

} // namespace

Protections Protections::ofBuild() { return {build::kProtectionMstp, build::kProtectionOther}; }

Status Get_Type_Dev(const std::filesystem::path& parGenFile, int& typeDev) {
    pargen::ParGen values;
    const Status status = values.load(parGenFile);
    // 0 after a failed load looks the same as a mode of 0, so the caller must check the status
    // before using typeDev to pick a protection code.
    typeDev = status ? values.selection(pargen::BACnet_Type) : 0;
    return status;
}

void Compile_XML_Parameter(pugi::xml_document& doc, const UpdaterParameters& p) {
    // Without this a second build into the same document would append another root beside the old
    // one.
    doc.reset();
    pugi::xml_node root = doc.append_child("Ethernet_Update");
    appendText(root, "Version", "1000");
    appendText(root, "Title", std::string("Tarvix - ") + product::kCode + " Ethernet Update");
    appendText(root, "IP_Address_Dev", p.ipAddress);
    appendText(root, "Application_Port", "10000");
    appendText(root, "Boot_Port", std::to_string(p.bootPort));
    appendText(root, "Boot_Port_Sec", std::to_string(p.bootPortSec));
    appendText(root, "Address_Protection", "0x78000");
    // Any mode other than MS/TP, 0 included, takes the other code.
    appendText(root.append_child("Protections"), "Protection",
               p.typeDev == pargen::kTypeMstp ? p.protections.mstp : p.protections.other);

    pugi::xml_node operations = root.append_child("Operations");
    // The firmware goes first and the parser keeps that order. With both files its
    // Ope_GoToApp_After is "0" and the configuration's is "1", so the return to the application
    // follows the last operation. An option outside the three adds no operation, and the parser
    // then refuses the file.
    if (p.option == FirmwareAndConfiguration || p.option == FirmwareOnly) {
        // The converter returns to its application after the firmware only when nothing follows.
        const Operation firmware{(p.masterFolder / kFirmwareFileName).string(), "0x8000", "1", "1", "0x78100",
                                 p.option == FirmwareOnly ? "1" : "0"};
        appendOperation(operations, firmware, p);
    }
    if (p.option == FirmwareAndConfiguration || p.option == ConfigurationOnly) {
        // Ope_Write_CSS is "0" here, yet the CSS address is still given, since the parser requires
        // a number in that element either way.
        const Operation configuration{(p.projectFolder / "bin" / "bank.bin").string(), "0x66000", "2", "0",
                                      "0x50100", "1"};
        appendOperation(operations, configuration, p);
    }
}

Status writeParameterFile(const std::filesystem::path& file, const UpdaterParameters& parameters) {
    pugi::xml_document doc;
    Compile_XML_Parameter(doc, parameters);
    // It holds the converter's protection code: readable by the user alone.
    return xml::save(doc, file, 0600);
}

} // namespace telvari::update
