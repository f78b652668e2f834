/*
 * Turns the rows of a project's grids into the bytes they occupy, then into runs of used, shared
 * and free bytes. daliLayout and tableLayout each produce a Layout, dataMap reduces a Layout to
 * runs, and projectMaps feeds it the DALI rules first and the grids of the table pages after them.
 * Row numbers count from 1 and include skipped rows, so a map can be matched to its grid. Bytes
 * past the area remain in the used runs but take no part in overlaps or free ranges.
 */
#include "analysis/DataMap.h"

#include "analysis/DataArea.h"
#include "analysis/ProjectRules.h"
#include "common/IntConv.h"
#include "common/Xml.h"
#include "pages/ProjectCheck.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/DaliLists.h"
#include "pages/variants/TablePage.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace telvari::analysis {

namespace fs = std::filesystem;

Layout daliLayout(pugi::xml_node rulesSection) {
    Layout out{dali::kMaxPosition + 1, {}, dali::RulePosition};
    int row = 0;
    xml::forEachElement(rulesSection, [&](pugi::xml_node e) {
        // Counted before the tests below, so a rule that is off or has no usable position still
        // uses up its number: with the first of three rules off, the others stay rows 2 and 3.
        const int r = ++row;
        const pugi::xml_attribute enable = e.attribute("Enable");
        // A missing attribute goes in as null, not as the empty string pugixml gives for it, so
        // ruleEnabled can tell absent from empty.
        if (!dali::ruleEnabled(enable ? enable.value() : nullptr)) return;
        // A position that is missing or not a number of 0 or more does not count.
        const int position = strToIntDef(e.attribute("Position").value(), -1);
        if (position < 0 || position > dali::kMaxPosition) return;
        RowBytes rule{r, {}, e.attribute("Mnemonic").value()};
        const int bytes = dali::ruleBytes(e.attribute("DeviceSensor").value(), e.attribute("NumBytes").value());
        // A two-byte rule at kMaxPosition also yields kMaxPosition + 1, one past the area; it is
        // kept here and dataMap leaves it out of its per-byte count.
        for (int b = position; b < position + bytes; ++b) rule.bytes.push_back(b);
        out.rows.push_back(std::move(rule));
    });
    return out;
}

Layout tableLayout(const variants::TablePage& page, std::size_t g) {
    const Area area = areaOf(page, g);
    Layout out{area.size, {}, area.positionColumn};
    if (area.size <= 0) return out;
    const auto columns = page.gridDef(g).columns;
    // The null test comes first because strcmp on a null name is undefined. The place found here
    // doubles as the column index of the cell read below.
    const auto mnemonic = std::find_if(columns.begin(), columns.end(),
                                       [](const variants::ColumnDef& c) { return c.attribute && !std::strcmp(c.attribute, "Mnemonic"); });
    const Grid& cells = page.grid(g);
    for (int r = 1, end = page.listEnd(g); r < end; ++r) {
        if (!page.switchedOn(g, r)) continue;
        Claim bytes = area.claim(page, g, r);
        // Negative entries stand for no byte. Dropping them keeps the rule that RowBytes holds
        // none below 0, and a row left with nothing is omitted.
        std::erase_if(bytes, [](int b) { return b < 0; });
        if (bytes.empty()) continue;
        out.rows.push_back({r, std::move(bytes),
                            mnemonic == columns.end() ? std::string() : cells.text(r, static_cast<int>(mnemonic - columns.begin()))});
    }
    return out;
}

DataMap dataMap(std::string file, std::string grid, const Layout& layout) {
    DataMap map{std::move(file), std::move(grid), layout.size, layout.positionColumn, {}, {}, {}};
    // A negative size counts as 0, so the casts below cannot turn it into a huge area.
    const std::size_t size = static_cast<std::size_t>(std::max(layout.size, 0));
    // The rows on each byte of the area, ascending as the layout gives them: byte b's rows
    // are rows[first[b]] to rows[first[b + 1]] - 1.
    std::vector<int> first(size + 1, 0), rows;
    std::vector<std::vector<int>> bytesOf;
    bytesOf.reserve(layout.rows.size());
    for (const RowBytes& rule : layout.rows) {
        // Sorted and without duplicates, so a row that names a byte twice does not overlap itself
        // and runs show up by comparing neighbours.
        std::vector<int> bytes = rule.bytes;
        std::sort(bytes.begin(), bytes.end());
        bytes.erase(std::unique(bytes.begin(), bytes.end()), bytes.end());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // A gap opens a new run and the next line stretches the current one: bytes 4, 5 and 8
            // give the uses 4-5 and 8-8.
            if (i == 0 || bytes[i] != bytes[i - 1] + 1) map.used.push_back({bytes[i], bytes[i], rule.row, rule.mnemonic});
            map.used.back().to = bytes[i];
            // Counted one slot up, so that the running sum turns first[b] into the start of byte
            // b's rows.
            if (static_cast<std::size_t>(bytes[i]) < size) ++first[static_cast<std::size_t>(bytes[i]) + 1];
        }
        bytesOf.push_back(std::move(bytes));
    }
    // Stable, so uses with the same first byte keep the row order of the layout.
    std::stable_sort(map.used.begin(), map.used.end(), [](const MapUse& a, const MapUse& b) { return a.from < b.from; });
    // With size 3, row 1 on bytes 0 and 1 and row 2 on byte 1, the counts 0, 1, 2, 0 become 0, 1,
    // 3, 3: byte 1 owns rows[1] and rows[2], byte 2 owns none.
    for (std::size_t b = 0; b < size; ++b) first[b + 1] += first[b];
    rows.resize(static_cast<std::size_t>(first[size]));
    // The next open slot of each byte; a copy, because `on` still needs the bounds in `first`.
    std::vector<int> filled(first.begin(), first.end() - 1);
    for (std::size_t k = 0; k < layout.rows.size(); ++k)
        for (int b : bytesOf[k])
            if (static_cast<std::size_t>(b) < size) rows[static_cast<std::size_t>(filled[static_cast<std::size_t>(b)]++)] = layout.rows[k].row;

    const auto on = [&](std::size_t b) {
        return std::span<const int>(rows.data() + first[b], static_cast<std::size_t>(first[b + 1] - first[b]));
    };
    for (std::size_t b = 0; b < size; ++b) {
        const std::span<const int> here = on(b);
        // A byte extends the previous run when exactly the same rows hold it. Equal rows also mean
        // the previous byte took the same branch below, so back() exists and is that run. Rows 1
        // and 2 on byte 4 but 1, 2 and 3 on byte 5 give two overlaps.
        const bool joins = b > 0 && std::ranges::equal(here, on(b - 1));
        const int at = static_cast<int>(b);
        if (here.empty()) {
            if (joins) map.free.back().to = at;
            else map.free.push_back({at, at});
        } else if (here.size() > 1) {
            if (joins) map.overlaps.back().to = at;
            else map.overlaps.push_back({at, at, std::vector<int>(here.begin(), here.end())});
        }
    }
    return map;
}

ProjectMaps projectMaps(const fs::path& projectFolder) {
    ProjectMaps out;
    pugi::xml_document doc;
    bool present = false;
    out.rulesRead = xml::loadIfPresent(doc, projectFolder / dali::kRulesFile, present);
    const pugi::xml_node root = xml::rootNamed(doc, dali::kRulesRoot);
    // An absent file has no root element either; testing `present` keeps that from being reported
    // as a failure.
    if (present && out.rulesRead && !root) out.rulesRead = Status::failure(msg::kNoElement, {dali::kRulesFile, dali::kRulesRoot});
    out.maps.push_back(dataMap(dali::kRulesFile, dali::kRulesSection, daliLayout(root.child(dali::kRulesSection))));
    readTablePages(projectFolder, [&](const CheckedFile& file) {
        for (std::size_t g = 0; g < file.page->gridCount(); ++g) {
            const Layout layout = tableLayout(*file.page, g);
            if (layout.size > 0) out.maps.push_back(dataMap(file.fileName, sectionOf(file, static_cast<int>(g)), layout));
        }
    });
    return out;
}

} // namespace telvari::analysis
