// English texts added beside the original table, from index 10000 on. Each feature has a
// block of its own, so that two can grow at once without taking each other's indices:
//   10000-10049 pages and readers        10350-10399 data-array map and report
//   10050-10099 pages of other variants  10400-10449 tables (CSV)
//   10100-10149 translations, Qt texts   10450-10499 editing
//   10150-10249 update protocol          10500-10549 history
//   10250-10349 problem list             10550-10599 BACnet/IP verify
//                                        10600-10649 guide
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
    {10150, "The converter holds firmware version %d. The file %s holds version %d, an older one. Load the older firmware?"},
};

} // namespace

std::span<const std::pair<int, const char*>> addedDefaults() { return kAdded; }

} // namespace telvari
