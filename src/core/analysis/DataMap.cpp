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

namespace telvari::analysis {

namespace fs = std::filesystem;

Layout daliLayout(pugi::xml_node rulesSection) {
    Layout out{dali::kMaxPosition + 1, {}, dali::RulePosition};
    int row = 0;
    xml::forEachElement(rulesSection, [&](pugi::xml_node e) {
        const int r = ++row;
        const pugi::xml_attribute enable = e.attribute("Enable");
        if (!dali::ruleEnabled(enable ? enable.value() : nullptr)) return;
        // A position that is missing or not a number of 0 or more does not count.
        const int position = strToIntDef(e.attribute("Position").value(), -1);
        if (position < 0 || position > dali::kMaxPosition) return;
        RowBytes rule{r, {}, e.attribute("Mnemonic").value()};
        const int bytes = dali::ruleBytes(e.attribute("DeviceSensor").value(), e.attribute("NumBytes").value());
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
    const auto mnemonic = std::find_if(columns.begin(), columns.end(),
                                       [](const variants::ColumnDef& c) { return c.attribute && !std::strcmp(c.attribute, "Mnemonic"); });
    const Grid& cells = page.grid(g);
    for (int r = 1, end = page.listEnd(g); r < end; ++r) {
        if (!page.switchedOn(g, r)) continue;
        Claim bytes = area.claim(page, g, r);
        std::erase_if(bytes, [](int b) { return b < 0; });
        if (bytes.empty()) continue;
        out.rows.push_back({r, std::move(bytes),
                            mnemonic == columns.end() ? std::string() : cells.text(r, static_cast<int>(mnemonic - columns.begin()))});
    }
    return out;
}

DataMap dataMap(std::string file, std::string grid, const Layout& layout) {
    DataMap map{std::move(file), std::move(grid), layout.size, layout.positionColumn, {}, {}, {}};
    const int size = std::max(layout.size, 0);
    // The rows on each byte of the area, ascending as the layout gives them.
    std::vector<std::vector<int>> on(static_cast<std::size_t>(size));
    for (const RowBytes& rule : layout.rows) {
        std::vector<int> bytes = rule.bytes;
        std::sort(bytes.begin(), bytes.end());
        bytes.erase(std::unique(bytes.begin(), bytes.end()), bytes.end());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i == 0 || bytes[i] != bytes[i - 1] + 1) map.used.push_back({bytes[i], bytes[i], rule.row, rule.mnemonic});
            map.used.back().to = bytes[i];
            if (bytes[i] < size) on[static_cast<std::size_t>(bytes[i])].push_back(rule.row);
        }
    }
    std::stable_sort(map.used.begin(), map.used.end(), [](const MapUse& a, const MapUse& b) { return a.from < b.from; });
    for (int b = 0; b < size; ++b) {
        const std::vector<int>& rows = on[static_cast<std::size_t>(b)];
        const bool joins = b > 0 && rows == on[static_cast<std::size_t>(b - 1)];
        if (rows.empty()) {
            if (joins) map.free.back().to = b;
            else map.free.push_back({b, b});
        } else if (rows.size() > 1) {
            if (joins) map.overlaps.back().to = b;
            else map.overlaps.push_back({b, b, rows});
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
