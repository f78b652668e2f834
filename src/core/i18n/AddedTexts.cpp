// English texts added beside the original table, from index 10000 on. Each feature has a
// block of its own, so that two can grow at once without taking each other's indices:
//   10000-10049 pages and readers        10350-10399 data-array map and report
//   10050-10099 pages of other variants  10400-10449 tables (CSV)
//   10100-10149 translations, Qt texts   10450-10499 editing
//   10150-10249 update protocol          10500-10549 history
//   10250-10349 problem list             10550-10599 BACnet/IP verify
//                                        10600-10649 guide
//                                        10650-10699 keyboard and screen reader
// Indices not listed hold a single blank, as in the original table.
#include "i18n/TextTable.h"

#include <vector>

namespace telvari {
namespace {

using Entry = std::pair<int, const char*>;

// Ascending by index.
const std::vector<Entry> kAdded = {
    {10037, "%s - Row %d has filled cells but its %s is empty. Rows are saved only up to the first empty %s, so row %d and the rows after it would be lost. Save without them?"},
    {10038, "Functions - Row %d has filled cells but its Function is empty. Functions are saved only up to the first empty Function, so row %d and the rows after it would be lost. Save without them?"},
    {10039, "Set Access - Row %d has filled cells but its Dev/Sen is empty. Rules are saved only up to the first empty Dev/Sen, so row %d and the rows after it would be lost. Save without them?"},
    {10050, "The EDS file cannot be written: rows %d and %d of %s hold the same Index %s and SubIndex %d, and an EDS file describes each object only once."},
    {10051, "The EDS file cannot be written: row %d of %s and row %d of %s hold Index %s, SubIndex %d with N Byte %d and %d. An object that is read and written is one entry of the EDS file, so its N Byte must be the same in both lists."},
    {10052, "The EDS file cannot be written: row %d of %s holds SubIndex 0 of Index %s, and row %d of %s gives that Index SubIndex %d. In an EDS file, SubIndex 0 of an object with SubIndexes is the count of its entries and cannot hold a value."},
    {10053, "!! [SNMP Read] Community Name must be at most 15 characters long"},
    {10054, "!! [SNMP Write] Community Name must be at most 15 characters long"},
    {10055, "!! [SNMP Read] Description is a name of the module SNMPv2-SMI (such as iso, internet, enterprises or Integer32), which the MIB file cannot define again"},
    {10056, "!! [SNMP Write] Description is a name of the module SNMPv2-SMI (such as iso, internet, enterprises or Integer32), which the MIB file cannot define again"},
    {10070, "!! The BACnet Write table takes no objects of type "},
    {10071, "!! The object cannot be imported, as its instance is not between 0 and 4194303: "},
    {10072, "Instance %s is not between 0 and 4194303: the object cannot be imported."},
    {10073, "The EDE file holds no object to import: it has no \"#mandatory\" line, the line two lines above the first object."},
    {10074, "The EDE file holds no object to import: its fields are separated by \"%s\", not by \";\". Save it with \";\" as the separator."},
    {10075, "The EDE file holds no object to import: its fields are separated by tabs, not by \";\". Save it with \";\" as the separator."},
    {10076, "The EDE file holds no object to import: no line of objects follows the \"#mandatory\" line and the column names."},
    {10077, "The EDE file holds no object to import: none of its %s lines of objects names an object type the page takes (BACnet object types %s)."},
    {10150, "The converter holds firmware version %d. The file %s holds version %d, an older one. Load the older firmware?"},
    {10250, "Enable holds \"%s\", which is neither Y nor N: the row counts as switched on."},
    {10251, "Enable holds \"%s\", which is neither Y nor N: the row counts as switched off."},
    {10252, "Access rule %d starts function %d, whose row is empty."},
    {10253, "Function %d: Next Function \"%s\" is not a function number from 1 to 250 (0 or empty for none)."},
    {10254, "Function %d: Next Function %d names an empty row."},
    {10255, "The Next Functions of functions %s form a loop."},
    {10256, "Access rules %d and %d both use byte %d of the data array."},
    {10257, "Access rule %d: Position %d with %d bytes reaches byte %d, beyond the last position %d."},
    {10258, "Access rule %d addresses DALI channel %d, whose device is not ticked on Select Device."},
    {10259, "Rows %d and %d of %s both take byte %d of the data array."},
    {10260, "Row %d of %s: COB-ID %d is one that CANopen reserves for its own services."},
    {10261, "Row %d of %s has no Position."},
    {10262, "Check Project"},
    {10263, "Runs every check of the open project's pages to the end and lists all the problems found"},
    {10264, "Problems of %s: %d errors, %d warnings"},
    {10265, "Severity"},
    {10266, "File"},
    {10267, "Section"},
    {10268, "Row"},
    {10269, "Column"},
    {10270, "Message"},
    {10271, "Code"},
    {10272, "Error"},
    {10273, "Warning"},
    {10274, "All files"},
    {10275, "All severities"},
    {10276, "Check Again"},
    {10277, "Double-click a problem to open its page at its place."},
    {10400, "Export Table..."},
    {10401, "Import Table..."},
    {10402, "CSV files (*.csv)"},
    {10403, "Import Table"},
    {10404, "%s of the %s lines of %s cannot be taken. Nothing has changed yet: import the other lines, or nothing?"},
    {10405, "Line"},
    {10406, "Reason"},
    {10407, "Import the Rest"},
    {10408, "Import Nothing"},
    {10410, "Beyond the %s rows of the grid"},
    {10411, "%s: \"%s\" is not an item of the column's list"},
    {10412, "%s fields where the first line has %s"},
    {10413, "%s: \"%s\" is not Y or N (nor 1 or 0, true or false)"},
    {10414, "%s: \"%s\" would change a cell that cannot be edited"},
    {10415, "No column of the grid has the key %s: the column is left out"},
    {10420, "%s cannot be imported: the file is empty."},
    {10421, "%s cannot be imported: its first line names none of the grid's columns (%s)."},
    {10422, "%s cannot be imported: its first line names the column %s twice."},
    {10423, "%s cannot be imported: line %s holds a NUL byte, which no table text has."},
    {10424, "%s cannot be imported: the quoted field that begins on line %s is never closed."},
    {10425, "%s cannot be imported: it is larger than %s MB, more than any grid holds."},
    {10450, "Undo"},
    {10451, "Redo"},
    {10452, "Copy Cells"},
    {10453, "Paste Cells"},
    {10454, "Fill Down"},
    {10455, "Fill Series"},
    {10456, "Find..."},
    {10457, "Delete the %s selected rows (%s)?"},
    {10458, "\"%s\" lies beyond the last column of the grid"},
    {10459, "These values were not pasted:"},
    {10460, "Row %s: %s"},
    {10461, "... and %s more"},
    {10462, "A series starts from a whole number: the first selected cell holds none."},
    {10463, "Find:"},
    {10464, "Next"},
    {10465, "Previous"},
    {10466, "Only rows with it"},
    {10467, "Not found"},
    {10550, "Verify"},
    {10551, "Asks the converter at this address over BACnet/IP for its device instance, port and name, and shows them beside the project's"},
    {10552, "BACnet/IP check"},
    {10553, "Property"},
    {10554, "Expected (project)"},
    {10555, "Found (device)"},
    {10556, "Result"},
    {10557, "Device instance"},
    {10558, "UDP port"},
    {10559, "matches"},
    {10560, "differs"},
    {10561, "shown"},
    {10562, "The converter answers with the identity the project gives it."},
    {10563, "The converter answers, but not with the identity the project gives it."},
    {10564, "No answer: %s"},
    {10565, "This check needs BACnet/IP: the project sets the converter to BACnet MS/TP."},
    {10566, "Close"},
    {10567, "\"%s\" is not an IPv4 address of a single device: four numbers from 0 to 255, separated by dots."},
    {10568, "The project cannot be read: %s"},
    {10569, "Asking the converter at %s over BACnet/IP..."},
    {10650, "IP address, byte %d"},
    {10651, "Subnet mask, byte %d"},
    {10652, "Gateway, byte %d"},
    {10653, "Collapse %s"},
    {10654, "Expand %s"},
    {10655, "%s, row %s"},
    {10656, "%s: %s"},
    {10657, "on"},
    {10658, "off"},
};

} // namespace

// Gives a view of the table, not a copy: kAdded is constant and lives as long as the program, so
// the span and its texts stay valid. Call it only once static initialisation is over, since the
// vector is filled then. The indices have gaps (10408 is followed by 10410), so a place in the
// span is not an index, and the first entry is 10037. Placeholders are filled by position, so a
// text's count, order and kind of %s and %d must fit its caller: 10257 takes five numbers. New
// entries go in ascending order of index.
std::span<const std::pair<int, const char*>> addedDefaults() { return kAdded; }

} // namespace telvari
