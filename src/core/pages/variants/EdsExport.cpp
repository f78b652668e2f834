/*
 * Turns a project's CANopen tables into the text of an electronic data sheet. Write_EDS_File is
 * the full path: it reads the PDO lists, then the SDO server objects, each through its page's
 * model, and hands both to Build_EDS_Text, whose result goes out in one atomic write. The first
 * refusal ends the run before anything is written. Build_EDS_Text lets one Writer collect the
 * sections in file order; the index lists stand ahead of the objects they name, so both must work
 * from the same base indexes and counts.
 */
#include "pages/variants/EdsExport.h"

#include "common/AtomicFile.h"
#include "common/IntConv.h"
#include "i18n/TextTable.h"
#include "pages/variants/CanopenPdo.h"
#include "pages/variants/CanopenSdo.h"
#include "pages/variants/EdsSettings.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <map>
#include <string_view>
#include <utility>

namespace telvari::variants::eds {

namespace fs = std::filesystem;

namespace {

// Written both as the file's description and as the product name, so a change here shows in two
// sections.
constexpr const char* kDescription = "Converter DALI / CANopen";
constexpr const char* kMaker = "Tarvix";

// Names of the data objects that the PDOs map, one prefix per PDO.
constexpr std::array<const char*, CanopenPdo::kRows> kReceivePrefixes = {
    "b",  "c",  "d",  "e",  "f",  "g",  "h",  "j",  "k",  "i",  "aa", "ab", "ac", "ad", "ae",
    "af", "ag", "ah", "ai", "al", "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av"};
// A data object's name is its prefix followed by its byte number, such as "l1" to "l8". No prefix
// may repeat within this table or appear in the receive table, or two objects would share a name.
constexpr std::array<const char*, CanopenPdo::kRows> kTransmitPrefixes = {
    "l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  "ca", "cb", "cc", "cd", "ce",
    "cf", "cg", "ch", "ci", "cl", "cm", "cn", "co", "cp", "cq", "cr", "cs", "ct", "cu", "cv"};

// The digits are a minimum width: hex(0x1A, 4) gives "001A", while a value that needs more digits
// is written whole. An unsigned value of 32 bits takes at most 8 digits, well inside the buffer.
std::string hex(unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}
std::string hex0x(unsigned value, int digits) { return "0x" + hex(value, digits); }

// A page's model reads and checks its file; a refusal is the page's message.
Status loadChecked(TablePage& page, const fs::path& folder, const TextTable& texts) {
    // The page's own definition picks the file name, so one helper serves both the PDO page and
    // the SDO server page. The check works on what load() put in the grids and therefore has to
    // follow it.
    const fs::path file = folder / kProjectFileNames[static_cast<std::size_t>(page.definition().file)];
    if (Status s = page.load(file); !s) return s;
    if (const std::optional<CheckMessage> m = page.Controllo_dati()) return Status::failure(m->format(texts));
    return {};
}

// The lines of the file; every section ends with an empty line.
class Writer {
public:
    // The empty line that ends a section is written when the next one starts. Nothing is open
    // before the first section, so the file does not begin with an empty line.
    void section(const std::string& name) {
        if (open_) line("");
        line("[" + name + "]");
        open_ = true;
    }
    void key(std::string_view k, const std::string& v) { line(std::string(k) + "=" + v); }
    // Ends the last section, adds one more empty line and moves the text out. The writer is spent
    // afterwards, so this must be the last call on it.
    std::string finish() {
        if (open_) line("");
        line("");
        return std::move(out_);
    }

    // A plain object or sub-object: the keys of an entry in their order, the empty ones left out.
    void var(const std::string& name, const std::string& parameter, const char* dataType, const char* access,
             const std::string& defaultValue, const char* pdoMapping = "0", const char* objectType = "0x07") {
        // The defaults describe an object that cannot be mapped into a PDO (mapping "0") with
        // object type 0x07; writeData passes "1" for the bytes that PDOs carry.
        section(name);
        key("ParameterName", parameter);
        key("ObjectType", objectType);
        key("DataType", dataType);
        key("AccessType", access);
        // An empty default drops the whole key instead of writing "DefaultValue=". The identity
        // and client SDO entries use this for values the file leaves open.
        if (!defaultValue.empty()) key("DefaultValue", defaultValue);
        key("PDOMapping", pdoMapping);
    }
    // The head of an object with sub-indexes. subNumber counts the sub-objects that follow,
    // sub-index 0 included: entries 0 to 3 make it 4. The caller must then write exactly that
    // many.
    void record(const std::string& name, int subNumber, const std::string& parameter, const char* objectType) {
        section(name);
        key("SubNumber", std::to_string(subNumber));
        key("ParameterName", parameter);
        key("ObjectType", objectType);
    }

private:
    void line(const std::string& text) {
        out_ += text;
        out_ += "\r\n";
    }
    std::string out_;
    bool open_ = false;
};

// The sub-index is hexadecimal without leading zeros: index 0x2000 with sub-index 10 gives
// "2000subA", with sub-index 26 "2000sub1A".
std::string subName(unsigned index, unsigned sub) { return hex(index, 4) + "sub" + hex(sub, 1); }

void writeHeader(Writer& w, const PdoLists& pdos, const Stamp& s) {
    char date[16], time[16];
    // The time is on a 12-hour clock where hours 0 and 12 both read 12: hour 0 gives "12:05AM",
    // hour 12 "12:05PM" and hour 13 "01:05PM".
    const int hour12 = s.hour % 12 == 0 ? 12 : s.hour % 12;
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", s.month, s.day, s.year);
    std::snprintf(time, sizeof time, "%02d:%02d%s", hour12, s.minute, s.hour < 12 ? "AM" : "PM");

    w.section("FileInfo");
    w.key("FileName", build::eds::kFileName);
    w.key("FileVersion", "1");
    w.key("FileRevision", "0");
    w.key("EDSVersion", "4.0");
    w.key("Description", kDescription);
    w.key("CreationTime", time);
    w.key("CreationDate", date);
    w.key("CreatedBy", kMaker);
    // Creation and modification carry the same stamp, because the file is built anew on each
    // export and keeps nothing of an earlier one.
    w.key("ModificationTime", time);
    w.key("ModificationDate", date);
    w.key("ModifiedBy", kMaker);

    w.section("DeviceInfo");
    w.key("VendorName", kMaker);
    w.key("VendorNumber", build::eds::kVendorNumber);
    w.key("ProductName", kDescription);
    w.key("ProductNumber", build::eds::kProductNumber);
    w.key("RevisionNumber", "0x0");
    w.key("OrderCode", build::eds::kOrderCode);
    for (const char* rate : {"10", "20", "50", "125", "250", "500"}) w.key(std::string("BaudRate_") + rate, "1");
    w.key("BaudRate_800", "0");
    w.key("BaudRate_1000", "1");
    w.key("DynamicChannelsSupported", "0");
    w.key("GroupMessaging", "0");
    w.key("LSS_Supported", "0");
    w.key("Granularity", "0");
    w.key("SimpleBootUpSlave", "1");
    w.key("SimpleBootUpMaster", "0");
    // These counts come from the same lists that later drive the PDO sections, so the header
    // agrees with the objects in the file.
    w.key("NrOfRXPDO", std::to_string(pdos.receive.size()));
    w.key("NrOfTXPDO", std::to_string(pdos.transmit.size()));

    w.section("Comments");
    w.key("Lines", "0");
    w.section("DummyUsage");
    for (int d = 1; d <= 7; ++d) w.key("Dummy000" + std::to_string(d), "0");
}

void writeObjectLists(Writer& w, const PdoLists& pdos, const std::vector<SDO_Index>& sdos) {
    const std::size_t nR = pdos.receive.size(), nT = pdos.transmit.size();
    w.section("MandatoryObjects");
    w.key("SupportedObjects", "3");
    w.key("1", "0x1000");
    w.key("2", "0x1001");
    w.key("3", "0x1018");

    w.section("OptionalObjects");
    // Each PDO brings three objects: communication, mapping and data. The 8 are the fixed indexes
    // listed next. Two receive PDOs and one transmit PDO give 3*2 + 3*1 + 8 = 17. A fixed index
    // added below must raise the 8 as well, or the count no longer matches the numbered keys.
    w.key("SupportedObjects", std::to_string(3 * nR + 3 * nT + 8));
    int k = 0;
    for (unsigned index : {0x1005u, 0x1006u, 0x1008u, 0x1014u, 0x1016u, 0x1017u, 0x1029u, 0x1280u})
        w.key(std::to_string(++k), hex0x(index, 4));
    // First index and length of each run of PDO objects. The bases must equal those in
    // Build_EDS_Text, which writes the sections for the indexes listed here. The receive data run
    // starts 0x50 below the transmit data run, so it has room for 80 objects before the two would
    // meet.
    const std::pair<unsigned, std::size_t> ranges[] = {{0x1400, nR}, {0x1600, nR}, {0x1800, nT},
                                                       {0x1A00, nT}, {0x7000, nR}, {0x7050, nT}};
    for (const auto& [base, count] : ranges)
        for (std::size_t i = 0; i < count; ++i) w.key(std::to_string(++k), hex0x(base + static_cast<unsigned>(i), 4));

    w.section("ManufacturerObjects");
    w.key("SupportedObjects", std::to_string(sdos.size()));
    // Numbering starts again at 1 in each list section; the keys are positions in the list, not
    // object indexes.
    k = 0;
    for (const SDO_Index& s : sdos) w.key(std::to_string(++k), hex0x(s.Index, 4));
}

// The objects that do not depend on the project. Their indexes are announced in writeObjectLists,
// under the mandatory or the optional objects, and the SubNumber of each record must match the
// sub-objects written after it: 1016 has 3, for sub-indexes 0 to 2.
void writeFixedObjects(Writer& w) {
    w.var("1000", "Device Type", "0x0007", "const", "0x000101A4");
    w.var("1001", "Error Register", "0x0005", "ro", "0x00");
    w.var("1005", "COB-ID SYNC", "0x0007", "rw", "0x80000080");
    w.var("1006", "Communication Cycle Period", "0x0007", "rw", "0x00000000");
    w.var("1008", "Manufacturer Device Name", "0x0009", "const", "s1");
    // $NODEID is left in the file as a formula: the tool that reads the data sheet puts the node's
    // number in its place.
    w.var("1014", "COB-ID EMCY", "0x0007", "ro", "$NODEID+0x80");
    w.record("1016", 3, "Heartbeat Consumer Entries", "0x08");
    w.var("1016sub0", "Number of Entries", "0x0005", "ro", "0x02");
    w.var("1016sub1", "Consumer Heartbeat Time 1", "0x0007", "rw", "0x00000000");
    w.var("1016sub2", "Consumer Heartbeat Time 2", "0x0007", "rw", "0x00000000");
    w.var("1017", "Producer Heartbeat Time", "0x0006", "rw", "0x000003E8");
    w.record("1018", 5, "Identity Object", "0x09");
    w.var("1018sub0", "number of entries", "0x0005", "ro", "0x4");
    w.var("1018sub1", "Vendor Id", "0x0007", "ro", "");
    w.var("1018sub2", "Product Code", "0x0007", "ro", "");
    w.var("1018sub3", "Revision number", "0x0007", "ro", "");
    w.var("1018sub4", "Serial number", "0x0007", "ro", "");
    w.record("1029", 2, "Error Behaviour", "0x08");
    w.var("1029sub0", "Number of Entries", "0x0005", "ro", "1");
    w.var("1029sub1", "Communication Error", "0x0005", "rw", "0x0");
    w.record("1280", 4, "Client SDO Parameter 1", "0x09");
    w.var("1280sub0", "Number of Entries", "0x0005", "ro", "0x03");
    w.var("1280sub1", "COB-ID Client -> Server", "0x0007", "rw", "");
    w.var("1280sub2", "COB-ID Server -> Client", "0x0007", "rw", "");
    w.var("1280sub3", "Node ID of the SDO Server", "0x0005", "rw", "");
}

// The communication half of a PDO: sub-index 0 holds 3, the highest sub-index, while the record
// counts 4 sub-objects because sub-index 0 counts too. Of the three parameters only the COB-ID
// comes from the project; 0x181 is written as 0x00000181.
void writeCommunication(Writer& w, unsigned index, const std::string& name, const Pdo& pdo) {
    w.record(hex(index, 4), 4, name, "0x09");
    w.var(subName(index, 0), "Number of Entries", "0x0005", "ro", "0x03");
    w.var(subName(index, 1), "COB-ID", "0x0007", "rw", hex0x(pdo.cobId, 8));
    w.var(subName(index, 2), "Transmission Type", "0x0005", "rw", "0xFE");
    w.var(subName(index, 3), "Inhibit Time", "0x0006", "rw", "0x0");
}

// One mapping entry per byte of the PDO, each pointing at a sub-index of the data object at
// dataIndex. writeData must be given the same index and the same PDO, or entries would point at
// objects that the file does not describe.
void writeMapping(Writer& w, unsigned index, const std::string& name, const Pdo& pdo, unsigned dataIndex) {
    w.record(hex(index, 4), pdo.dimension + 1, name, "0x09");
    w.var(subName(index, 0), "Number of Entries", "0x0005", "ro", hex0x(static_cast<unsigned>(pdo.dimension), 2));
    // A mapping value packs index, sub-index and length in bits into 32 bits. For dataIndex 0x7000
    // and byte 2 the parts "7000", "02" and "08" make 0x70000208: 8 bits of object 7000 sub-index
    // 2.
    for (int j = 1; j <= pdo.dimension; ++j)
        w.var(subName(index, static_cast<unsigned>(j)), "Mapping Entry " + std::to_string(j), "0x0007", "ro",
              "0x" + hex(dataIndex, 4) + hex(static_cast<unsigned>(j), 2) + "08");
}

// The data object behind one PDO, with a mappable one-byte entry for each byte. The caller chooses
// the access types because they depend on direction: Build_EDS_Text passes "rww" for received
// bytes and "rwr" for transmitted ones.
void writeData(Writer& w, unsigned index, const std::string& name, const Pdo& pdo, const char* prefix,
               const char* countAccess, const char* entryAccess) {
    w.record(hex(index, 4), pdo.dimension + 1, name, "0x08");
    w.var(subName(index, 0), "Number of Entries", "0x0005", countAccess, hex0x(static_cast<unsigned>(pdo.dimension), 2));
    for (int j = 1; j <= pdo.dimension; ++j)
        w.var(subName(index, static_cast<unsigned>(j)), prefix + std::to_string(j), "0x0005", entryAccess, "0x00", "1");
}

void writeApplicationVariable(Writer& w, const std::string& name, const SDO_Sub_Type& sub) {
    w.section(name);
    w.key("ParameterName", "Application Variable");
    w.key("ObjectType", "0x7");
    // Size decides type and digits together: 1 byte gives 0x0005 with 2 digits, 2 bytes 0x0006
    // with 4, and any other size 0x0007 with 8. The high limit is that many F digits, so 2 bytes
    // end at 0xFFFF.
    const int digits = sub.nByte == 1 ? 2 : sub.nByte == 2 ? 4 : 8;
    w.key("DataType", sub.nByte == 1 ? "0x0005" : sub.nByte == 2 ? "0x0006" : "0x0007");
    w.key("LowLimit", hex0x(0, digits));
    w.key("HighLimit", "0x" + std::string(static_cast<std::size_t>(digits), 'F'));
    w.key("DefaultValue", hex0x(0, digits));
    w.key("AccessType", sub.readOnly ? "ro" : "rw");
    w.key("PDOMapping", "0");
}

// Depends on sub-indexes in ascending order, as Sort_SDO_Subs leaves them: the front entry shows
// whether sub-index 0 exists, and the back entry is the highest. Lists from Read_SDO_List arrive
// sorted.
void writeManufacturerObjects(Writer& w, const std::vector<SDO_Index>& sdos) {
    for (const SDO_Index& s : sdos) {
        if (s.Sub_Indexs.empty()) continue;
        // Read_SDO_List lets a sub-index 0 stand only alone: then it is the object itself.
        if (s.Sub_Indexs.size() == 1 && s.Sub_Indexs.front().subIndex == 0) {
            writeApplicationVariable(w, hex(s.Index, 4), s.Sub_Indexs.front());
            continue;
        }
        // Without a sub-index 0 of its own the object gets a generated one holding its highest
        // sub-index. Sub-indexes 1, 2 and 5 give a SubNumber of 4, for three entries plus the
        // generated one, and a default value of 0x05, not 0x03.
        const bool countGenerated = s.Sub_Indexs.front().subIndex != 0;
        w.record(hex(s.Index, 4), static_cast<int>(s.Sub_Indexs.size()) + (countGenerated ? 1 : 0), "App Vars", "0x9");
        if (countGenerated) {
            w.section(subName(s.Index, 0));
            w.key("ParameterName", "Largest Sub-Index supported");
            w.key("ObjectType", "0x7");
            w.key("DataType", "0x0005");
            w.key("AccessType", "ro");
            w.key("DefaultValue", hex0x(s.Sub_Indexs.back().subIndex, 2));
            w.key("PDOMapping", "0");
        }
        for (const SDO_Sub_Type& sub : s.Sub_Indexs) writeApplicationVariable(w, subName(s.Index, sub.subIndex), sub);
    }
}

} // namespace

Stamp now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // std::tm counts years from 1900 and months from 0, while Stamp holds the calendar year and
    // months 1 to 12.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

Status Read_PDO_Lists(const fs::path& folder, const TextTable& texts, PdoLists& out) {
    // Cleared before loading, so a failure never leaves rows of an earlier call in the lists.
    out = {};
    CanopenPdo page;
    if (Status s = loadChecked(page, folder, texts); !s) return s;
    for (std::size_t g : {std::size_t{CanopenPdo::Receive}, std::size_t{CanopenPdo::Transmit}}) {
        std::vector<Pdo>& list = g == CanopenPdo::Receive ? out.receive : out.transmit;
        // Data rows start at 1 and stop before listEnd. Both grids are read with the Rx column
        // numbers, so the transmit grid must keep its COB-ID and dimension in the same columns as
        // the receive grid.
        const Grid& cells = page.grid(g);
        for (int r = 1, end = page.listEnd(g); r < end; ++r)
            list.push_back({static_cast<std::uint32_t>(strToIntDef(cells.text(r, CanopenPdo::RxCobId), 0)),
                            strToIntDef(cells.text(r, CanopenPdo::RxDimension), 8)});
    }
    return {};
}

// A linear search that keeps the list in order of first appearance, the order in which the objects
// are written.
int Find_SDO_Index(const std::vector<SDO_Index>& list, int index) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Index == index) return static_cast<int>(i);
    return -1;
}

Status Read_SDO_List(const fs::path& folder, const TextTable& texts, std::vector<SDO_Index>& out) {
    out.clear();
    SdoServerCanopen page;
    if (Status s = loadChecked(page, folder, texts); !s) return s;

    // Each (Index, SubIndex) is one entry of the file: the row that holds it in each list.
    struct Object {
        int row[2] = {0, 0}; // 0: not in that list
        int nByte = 0;
    };
    struct Place {
        std::size_t grid;
        int row;
        int sub;
    };
    // Found by index and sub-index across both lists. A new entry has row 0 in both places, which
    // cannot be a real row because data rows start at 1.
    std::map<std::pair<int, int>, Object> objects;
    std::map<int, Place> subZero, otherSub; // Index -> the first row giving it SubIndex 0 / another
    const auto tab = [&](std::size_t g) { return texts[page.gridDef(g).tabText]; };
    const auto str = [](int n) { return std::to_string(n); };

    for (std::size_t g : {std::size_t{CanopenSdo::Read}, std::size_t{CanopenSdo::Write}}) {
        // Works because the two grids are numbered 0 and 1; the same numbers index Object::row.
        const std::size_t otherGrid = 1 - g;
        const Grid& cells = page.grid(g);
        for (int r = 1, end = page.listEnd(g); r < end; ++r) {
            // The check passed: every value is a whole number in its range.
            const int index = strToIntDef(cells.text(r, CanopenSdo::SvIndex), 0);
            const int sub = strToIntDef(cells.text(r, CanopenSdo::SvSubIndex), 0);
            const int nByte = strToIntDef(cells.text(r, CanopenSdo::SvNByte), 0);
            const std::string indexText = hex0x(static_cast<unsigned>(index), 4);
            Object& object = objects[{index, sub}];
            // A second row for the same object in the same list is refused even if it is
            // identical. The message names the earlier row first.
            if (object.row[g])
                return Status::failure(msg::kEdsObjectTwice, {str(object.row[g]), str(r), tab(g), indexText, str(sub)});
            // The two lists may share an object only with one size: 2 bytes in a read row and 4 in
            // a write row are refused, since the file has a single entry for both.
            if (object.row[otherGrid] && object.nByte != nByte)
                return Status::failure(msg::kEdsNByteDiffers,
                                       {str(object.row[otherGrid]), tab(otherGrid), str(r), tab(g), indexText,
                                        str(sub), str(object.nByte), str(nByte)});
            // Sub-index 0 of an object with sub-indexes is the count of its entries.
            const std::map<int, Place>& unlike = sub == 0 ? otherSub : subZero;
            // The two maps cover both lists, so sub-index 0 in the read list also clashes with
            // sub-index 1 of that index in the write list. Whichever row came first, the message
            // names the sub-index 0 row first and the other one second; zero and other sort that
            // out.
            if (const auto it = unlike.find(index); it != unlike.end()) {
                const Place zero = sub == 0 ? Place{g, r, sub} : it->second;
                const Place other = sub == 0 ? it->second : Place{g, r, sub};
                return Status::failure(msg::kEdsSubZeroBeside, {str(zero.row), tab(zero.grid), indexText,
                                                                str(other.row), tab(other.grid), str(other.sub)});
            }
            (sub == 0 ? subZero : otherSub).try_emplace(index, Place{g, r, sub});

            const bool inBoth = object.row[otherGrid] != 0;
            object.row[g] = r;
            object.nByte = nByte;
            // The position is looked up for each row, since rows of one index need not stand
            // together. A new index is appended, and only then is the reference to its sub-indexes
            // taken, because growing the vector can move its elements.
            int at = Find_SDO_Index(out, index);
            if (at < 0) {
                out.push_back({static_cast<std::uint16_t>(index), {}});
                at = static_cast<int>(out.size()) - 1;
            }
            std::vector<SDO_Sub_Type>& subs = out[static_cast<std::size_t>(at)].Sub_Indexs;
            // The read list comes first: its entry becomes read-write.
            if (inBoth) {
                // A write row for an object already read changes the known entry instead of adding
                // one, so the object appears once in the file, with access "rw".
                for (SDO_Sub_Type& known : subs)
                    if (known.subIndex == sub) known.readOnly = 0;
                continue;
            }
            subs.push_back({static_cast<std::uint8_t>(sub), static_cast<std::uint8_t>(nByte),
                            static_cast<std::uint8_t>(g == CanopenSdo::Read ? 1 : 0), {}});
        }
    }
    // Rows come in the page's order; writeManufacturerObjects needs them ascending.
    Sort_SDO_Subs(out);
    return {};
}

void Sort_SDO_Subs(std::vector<SDO_Index>& list) {
    for (SDO_Index& s : list)
        for (bool swapped = true; swapped;) {
            // Passes repeat until one finds nothing to swap. 3, 1, 2 becomes 1, 3, 2 and then 1,
            // 2, 3 in the first pass, and the second pass ends the loop. Equal neighbours are not
            // swapped, which also keeps the loop finite.
            swapped = false;
            for (std::size_t i = 1; i < s.Sub_Indexs.size(); ++i)
                if (s.Sub_Indexs[i - 1].subIndex > s.Sub_Indexs[i].subIndex) {
                    std::swap(s.Sub_Indexs[i - 1], s.Sub_Indexs[i]);
                    swapped = true;
                }
        }
}

std::string Build_EDS_Text(const PdoLists& pdos, const std::vector<SDO_Index>& sdos, const Stamp& stamp) {
    Writer w;
    writeHeader(w, pdos, stamp);
    writeObjectLists(w, pdos, sdos);
    writeFixedObjects(w);
    // List positions start at 0 but the names count from 1: the first receive PDO is number 1 at
    // index 0x1400.
    const auto n = [](std::size_t i) { return std::to_string(i + 1); };
    const auto at = [](unsigned base, std::size_t i) { return base + static_cast<unsigned>(i); };
    for (std::size_t i = 0; i < pdos.receive.size(); ++i)
        writeCommunication(w, at(0x1400, i), "Receive PDO Communication Parameter " + n(i), pdos.receive[i]);
    // Mapping and data sections are tied by position: receive PDO i maps 0x7000 + i and transmit
    // PDO i maps 0x7050 + i, the indexes under which writeData describes the bytes further down.
    for (std::size_t i = 0; i < pdos.receive.size(); ++i)
        writeMapping(w, at(0x1600, i), "Receive PDO Mapping Parameter", pdos.receive[i], at(0x7000, i));
    for (std::size_t i = 0; i < pdos.transmit.size(); ++i)
        writeCommunication(w, at(0x1800, i), "Transmit PDO Communication Parameter " + n(i), pdos.transmit[i]);
    for (std::size_t i = 0; i < pdos.transmit.size(); ++i)
        writeMapping(w, at(0x1A00, i), "Transmit PDO Mapping Parameter " + n(i), pdos.transmit[i], at(0x7050, i));
    // at() throws when there are more PDOs than prefixes, so a longer page needs longer prefix
    // tables too.
    for (std::size_t i = 0; i < pdos.receive.size(); ++i)
        writeData(w, at(0x7000, i), "RPDO" + n(i), pdos.receive[i], kReceivePrefixes.at(i), "ro", "rww");
    for (std::size_t i = 0; i < pdos.transmit.size(); ++i)
        writeData(w, at(0x7050, i), "TPDO" + n(i), pdos.transmit[i], kTransmitPrefixes.at(i), "rw", "rwr");
    writeManufacturerObjects(w, sdos);
    return w.finish();
}

Status Write_EDS_File(const fs::path& folder, const fs::path& file, const TextTable& texts, const Stamp& stamp) {
    PdoLists pdos;
    // Both lists are read in full before any text is built, so a refusal in either leaves the
    // target file as it was.
    if (Status s = Read_PDO_Lists(folder, texts, pdos); !s) return s;
    std::vector<SDO_Index> sdos;
    if (Status s = Read_SDO_List(folder, texts, sdos); !s) return s;
    return writeFileAtomic(file, Build_EDS_Text(pdos, sdos, stamp));
}

} // namespace telvari::variants::eds
