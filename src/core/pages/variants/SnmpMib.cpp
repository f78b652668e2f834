/*
 * Turns a saved SNMP page into the text of an SMIv2 module. exportMib loads the page and runs its
 * check, then reads the same file again into MibLists, and the writer tests the names once more
 * before mibText renders them. List order carries meaning all the way through: an object's place
 * in its list becomes its number under bufferinval or bufferoutval, and for a read object also the
 * number of its trap. Each step returns a failed Status at once, so the target is written last,
 * after every test has passed.
 */
#include "pages/variants/SnmpMib.h"

#include "common/AtomicFile.h"
#include "common/IntConv.h"
#include "common/Text.h"
#include "common/Xml.h"
#include "i18n/TextTable.h"
#include "pages/variants/MibConfig.h"
#include "pages/variants/SnmpTrap.h"

#include <pugixml.hpp>

namespace telvari::variants {

namespace {

namespace fs = std::filesystem;

// The value syntax of an object. Int objects up to 31 bits are the unsigned values their bits
// hold; 32 bits take Unsigned32. SMIv2 has no wider integer that a manager may also write, so
// wider Int objects are 8 octets, most significant first. A String object holds up to its
// byte count.
std::string syntaxOf(const MibObject& o) {
    // A String of 12 bytes becomes OCTET STRING (SIZE (0..12)). A width outside 1 to 16 gets no
    // SIZE clause.
    if (!o.isInt)
        return o.width >= 1 && o.width <= 16 ? "OCTET STRING (SIZE (0.." + std::to_string(o.width) + "))"
                                             : "OCTET STRING";
    // 8 bits give 0..255 and 31 bits give 0..2147483647, the top of Integer32. The shift is done
    // on a 64-bit value, since 1 shifted by 31 does not fit a 32-bit int.
    if (o.width >= 1 && o.width <= 31) return "Integer32 (0.." + std::to_string((1LL << o.width) - 1) + ")";
    if (o.width == 32) return "Unsigned32";
    if (o.width > 32 && o.width <= 64) return "OCTET STRING (SIZE (8))";
    // Reached by an Int object whose width is below 1 or above 64, for example one whose NumBits
    // was read as 0.
    return "Integer32";
}

// Must answer true in exactly the case where syntaxOf returns Unsigned32, because the IMPORTS
// clause of the module depends on it.
bool usesUnsigned32(const MibLists& lists) {
    for (const auto* list : {&lists.read, &lists.write})
        for (const MibObject& o : *list)
            if (o.isInt && o.width == 32) return true;
    return false;
}

std::vector<std::string> descriptionsOf(const std::vector<MibObject>& list) {
    std::vector<std::string> out;
    for (const MibObject& o : list) out.push_back(o.description);
    return out;
}

// Appends the switched-on rows in file order. A row that is skipped takes no place in the list, so
// the objects after it move up by one number.
void readSection(pugi::xml_node section, std::vector<MibObject>& out) {
    for (pugi::xml_node row = section.child("row"); row; row = row.next_sibling("row")) {
        if (!equalsIgnoringCase(row.attribute("Enable").value(), "Y")) continue;
        // A Type other than INT, in whatever letter case, counts as String. NumBits text that is
        // no number becomes 0, which syntaxOf then answers with its fallback types.
        out.push_back({row.attribute("Description").value(), equalsIgnoringCase(row.attribute("Type").value(), "INT"),
                       strToIntDef(row.attribute("NumBits").value(), 0)});
    }
}

} // namespace

Status Build_MIB_Lists(const fs::path& snmpFile, MibLists& lists) {
    lists = {};
    pugi::xml_document doc;
    bool present = false;
    // A file that fails to load ends here with both lists empty. A missing file is told apart by
    // `present` and is no failure.
    if (Status s = xml::loadIfPresent(doc, snmpFile, present); !s) return s;
    if (!present) {
        // These names, types and widths repeat those of SnmpTrap::fillDefaults. Change both
        // together, or the page would check other objects than the export writes.
        for (int i = 0; i < SnmpTrap::kDefaultObjects; ++i) {
            lists.read.push_back({"lampADV" + std::to_string(i), true, 8});
            lists.write.push_back({"lamp" + std::to_string(i), true, 8});
        }
        return {};
    }
    // In pugixml a missing section is a null node without children, so its list simply stays
    // empty.
    const pugi::xml_node root = xml::root(doc);
    readSection(root.child("SNMP_Trap_Read"), lists.read);
    readSection(root.child("SNMP_Trap_Write"), lists.write);
    return {};
}

// Descriptions go into the text as they are, between quotes and without escaping. Write_MIB_File
// therefore lets nothing but ASCII letters and digits through before it calls this.
std::string mibText(const MibLists& lists) {
    std::string out;
    const auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    const auto q = [](const std::string& text) { return '"' + text + '"'; };
    // The names are made once and used for the objects and for the traps, so a trap refers to
    // exactly the name its object was defined with.
    const std::vector<std::string> readNames = mibObjectNames(descriptionsOf(lists.read), true);
    const std::vector<std::string> writeNames = mibObjectNames(descriptionsOf(lists.write), false);

    line("GATEWAY DEFINITIONS ::= BEGIN");
    line("IMPORTS");
    line("       MODULE-IDENTITY, OBJECT-TYPE, NOTIFICATION-TYPE,");
    line(std::string("       Integer32, ") + (usesUnsigned32(lists) ? "Unsigned32, " : "") + "enterprises");
    line("         FROM SNMPv2-SMI;");
    line("");
    line("identity MODULE-IDENTITY");
    line("    LAST-UPDATED \"201701310000Z\"");
    line("    ORGANIZATION " + q(build::kMibOrganization));
    line("    CONTACT-INFO");
    line(std::string("\t \"") + build::kMibContact[0]);
    line(std::string("    ") + build::kMibContact[1]);
    line(std::string("    ") + build::kMibContact[2]);
    line(std::string("    ") + build::kMibContact[3] + "\"");
    line("    DESCRIPTION");
    line("\t\"MIB objects for agent module \"");
    line("    REVISION     \"201701310000Z\"");
    line("    DESCRIPTION");
    line("\t\"Corrected notification \"");
    line("    REVISION     \"200202060000Z\"");
    line("    DESCRIPTION");
    line("\t\"First draft\"");
    // SMIv2 wants MODULE-IDENTITY ahead of the other definitions, so it refers to tarvix, which
    // the next line defines.
    line("    ::= { tarvix 2 }");
    line(std::string("tarvix          OBJECT IDENTIFIER ::= { enterprises ") + build::kMibEnterprise + " }");
    line("gateway OBJECT IDENTIFIER::= { tarvix 1 }");
    line("application OBJECT IDENTIFIER::= { gateway 1 }");
    line("data OBJECT IDENTIFIER::= { application 1 }");
    line("hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  STATUS current  DESCRIPTION \"\" ::= { data 1}");
    line("countin  OBJECT-TYPE SYNTAX Integer32       MAX-ACCESS read-only  STATUS current  DESCRIPTION \"\" ::= { data 2}");
    line("countout  OBJECT-TYPE SYNTAX Integer32       MAX-ACCESS read-write STATUS current  DESCRIPTION \"\" ::= { data 3}");

    // Writes one branch below data: eight block objects numbered 1 to 8, then a val node numbered
    // 9 that holds the objects, numbered from 1. The names generated here must also be in the set
    // that forEachNameClash starts from.
    const auto buffers = [&](const char* node, int nodeNumber, const char* access,
                             const std::vector<MibObject>& objects, const std::vector<std::string>& names) {
        const std::string n(node);
        line(n + " OBJECT IDENTIFIER::= { data " + std::to_string(nodeNumber) + " }");
        for (int k = 1; k <= 8; ++k) {
            const std::string ks = std::to_string(k);
            line(n + "blk" + ks + " OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS " + access +
                 " STATUS current DESCRIPTION " + q("data block n." + ks) + " ::= { " + n + " " + ks + " }");
        }
        line(" " + n + "val OBJECT IDENTIFIER::= { " + n + " 9 }");
        // The second read object, lampADV1 with 8 bits, becomes lampADV1 with Integer32 (0..255)
        // at { bufferinval 2 }.
        for (std::size_t i = 0; i < objects.size(); ++i)
            line(names[i] + " OBJECT-TYPE SYNTAX " + syntaxOf(objects[i]) + " MAX-ACCESS " + access +
                 " STATUS current DESCRIPTION " + q(objects[i].description) + " ::= { " + n + "val " +
                 std::to_string(i + 1) + " }");
    };
    // 4 and 5 follow hellostring, countin and countout, which hold 1 to 3 below data.
    buffers("bufferin", 4, "read-only", lists.read, readNames);
    buffers("bufferout", 5, "read-write", lists.write, writeNames);

    line("traps OBJECT IDENTIFIER::= { application 2 }");
    line(" trapsval OBJECT IDENTIFIER::= { traps 1 }");
    // A trap carries the value of its read object.
    for (std::size_t i = 0; i < lists.read.size(); ++i) {
        // Trap and read object share one number: trapval3 carries the object at { bufferinval 3 }.
        const std::string n = std::to_string(i + 1);
        line("trapval" + n + " NOTIFICATION-TYPE OBJECTS { " + readNames[i] + " } STATUS current DESCRIPTION " +
             q(lists.read[i].description) + " ::= { trapsval " + n + " }");
    }
    line("END");
    return out;
}

Status Write_MIB_File(const fs::path& file, const MibLists& lists) {
    // The page's check keeps such names out; a file edited by hand may still hold them, and
    // the module would be refused by every MIB compiler.
    const std::vector<MibObject>* both[] = {&lists.read, &lists.write};
    // The read list is tested before the write list, and the first bad description decides the
    // message. An empty one passes, since mibObjectNames gives it a generated name.
    for (int l = 0; l < 2; ++l)
        for (const MibObject& o : *both[l])
            if (Check_Error_CommName_Desc(o.description, 1))
                return Status::failure(l == 0 ? 1977 : 1979, {});
            else if (o.description.size() > kMaxDescription)
                return Status::failure(l == 0 ? msg::kSnmpReadDescriptionLong : msg::kSnmpWriteDescriptionLong, {});
    // Compares the final names, not the descriptions, so generated names are tested against the
    // rest as well.
    if (const auto clash = firstNameClash(mibObjectNames(descriptionsOf(lists.read), true),
                                          mibObjectNames(descriptionsOf(lists.write), false)))
        return Status::failure(nameClashText(*clash), {});
    return writeFileAtomic(file, mibText(lists));
}

// With no file in the project, load fills the page with the default objects and Build_MIB_Lists
// returns the same ones, so the export still works.
Status exportMib(const fs::path& projectFolder, const fs::path& target, const TextTable& texts) {
    const fs::path file = projectFolder / kProjectFileNames[static_cast<std::size_t>(ProjectFile::SnmpTrap)];
    SnmpTrap page;
    if (Status s = page.load(file); !s) return s;
    // Must come before the lists are built: Build_MIB_Lists takes types and widths as it finds
    // them and refuses none.
    if (const std::optional<CheckMessage> m = page.Controllo_dati()) return Status::failure(m->format(texts));
    MibLists lists;
    if (Status s = Build_MIB_Lists(file, lists); !s) return s;
    return Write_MIB_File(target, lists);
}

} // namespace telvari::variants
