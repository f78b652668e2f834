#include "i18n/TextsInUse.h"

#include "common/AtomicFile.h"
#include "i18n/TextTable.h"

#include <algorithm>

namespace telvari {
namespace {

// Kept to the indices each window's Set_Lang and messages read, so that a translator is
// asked for no text that a user of this variant cannot see.
constexpr TextRange kInUse[] = {
    // Main window; 27-38 caption the step buttons of other variants.
    {0, 26, "main window"},
    {100, 110, "new configuration dialog"},
    {200, 207, "open configuration dialog"},
    {300, 321, "software options"},
    // Set Communication; its other blocks hold groups of other variants, and 1290-1291
    // name the scan box that this variant never shows.
    {400, 403, "Set Communication"},
    {409, 410, "Set Communication"},
    {424, 439, "Set Communication"},
    {463, 466, "Set Communication"},
    {481, 505, "Set Communication"},
    {588, 599, "Set Communication"},
    {1200, 1216, "Set Communication"},
    {1292, 1293, "Set Communication"},
    // DALI Access: device table, access rules, functions and their checks.
    {600, 673, "DALI Access"},
    {758, 759, "DALI Access"},
    {762, 763, "DALI Access"},
    {2500, 2505, "DALI Access"},
    {2507, 2510, "DALI Access"},
    {2513, 2519, "DALI Access"},
    {2521, 2524, "DALI Access"},
    {2527, 2536, "DALI Access"},
    {2539, 2566, "DALI Access"},
    // Row copy and paste of the DALI Access grids.
    {900, 902, "grid rows"},
    {802, 803, "update dialog"},
    {806, 806, "update dialog"},
    {814, 824, "update dialog"},
    {832, 837, "update dialog"},
    // What the configurator adds of its own: unreadable files, write errors, box titles.
    {2661, 2670, "configurator messages"},
    {2672, 2677, "DALI access page messages"},
    {10037, 10039, "questions before a blank key row with typed cells is dropped"},
    // Texts added for the other variants' pages and exports are translated as they are
    // written, so that a variant's languages are complete on the day its pages ship.
    {10050, 10056, "EDS and MIB exports"},
    {10070, 10077, "EDE import"},
    {10150, 10150, "updater window: question before an older firmware is loaded"},
    // The problems of a project as a whole, which the project check lists beside the pages'.
    {10250, 10261, "project problems"},
    // The problem panel and the Check Project button below the main window's steps.
    {10262, 10277, "problem panel"},
    // The Map button below the main window's steps and the data-array map window.
    {10350, 10360, "data-array map"},
    // The Report and Chains buttons below the main window's steps, the points list the Report
    // button saves in the user's language, and the chains view.
    {10375, 10399, "points list and function chains"},
    // Export Table and Import Table on the context menu of every grid, the import report.
    {10400, 10408, "table export and import, import report"},
    {10410, 10415, "import report: reasons a line is not taken"},
    {10420, 10425, "table import: files refused whole"},
    // Undo, the clipboard, fills and find on every grid.
    {10450, 10467, "grid editing: undo, clipboard, fill, find"},
    // The history of saves and loads, its window and the number kept in the options.
    {10500, 10528, "history: kept versions, load records, the History window"},
    {10530, 10534, "history dialog: why two versions cannot be compared"},
    {10550, 10569, "update dialog: the BACnet/IP check and its table"},
    // Names a screen reader speaks: address bytes, group buttons, grid cells.
    {10650, 10658, "accessible names"},
};

} // namespace

std::span<const TextRange> textRangesInUse() { return kInUse; }

std::vector<int> textIndicesInUse() {
    TextTable defaults;
    defaults.Set_Default_Texts();
    std::vector<int> indices;
    for (const TextRange& r : kInUse)
        for (int i = r.first; i <= r.last; ++i)
            if (defaults[i] != " ") indices.push_back(i);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

std::vector<int> missingTexts(std::string_view utf8) {
    std::vector<int> set = languageTextIndices(utf8);
    std::sort(set.begin(), set.end());
    std::vector<int> missing;
    for (const int i : textIndicesInUse())
        if (!std::binary_search(set.begin(), set.end(), i)) missing.push_back(i);
    return missing;
}

Status missingTexts(const std::filesystem::path& file, std::vector<int>& missing) {
    std::string bytes;
    if (Status s = readWholeFile(file, bytes); !s) return s;
    missing = missingTexts(decodeText(bytes));
    return {};
}

} // namespace telvari
