/*
 * Connects the grids of the DALI page and of the table pages to CSV export and import. openPage
 * picks an adapter by project file name and loads the file, openGrid finds one grid in it by name,
 * and the codec reads or fills that grid through a GridTable. An import runs in a fixed order:
 * load, parse, apply in memory, check, then save through the history, and a stop before the save
 * leaves the project file as it was. A GridTable holds a raw pointer into its page, so the page
 * has to outlive it.
 */
#include "tables/ProjectTables.h"

#include "common/ValueChecks.h"
#include "history/History.h"
#include "i18n/TextTable.h"
#include "pages/dali/DaliAccess.h"
#include "pages/variants/PageRegistry.h"
#include "pages/variants/TablePage.h"
#include "project/ProjectFiles.h"

#include <memory>

namespace telvari::tables {

namespace fs = std::filesystem;

namespace {

// The order is the mapping: daliTable gives the first key grid column 1, so Recall_Level is column
// 3.
constexpr const char* kDeviceKeys[] = {"Enable", "Min_Max_Value", "Recall_Level"};

template <typename Keys>
GridTable daliTable(Grid& grid, const Grid& reset, const Keys& keys) {
    // The blank row comes from a separate reset grid because row 1 of the grid itself may already
    // hold project data.
    GridTable t{&grid, {}, blankRowOf(reset)};
    // Numbering starts at 1, so grid column 0 gets no key and stays out of table files.
    int col = 1;
    for (const char* key : keys) t.columns.push_back({col++, key});
    return t;
}

const dali::DaliAccess& freshDali() {
    // Built on the first call and kept; no file is loaded into it, so its grids stay as
    // construction left them.
    static const dali::DaliAccess fresh;
    return fresh;
}

bool present(const fs::path& file) {
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code ec;
    return fs::exists(file, ec);
}

class DaliDevices final : public LoadedPage {
public:
    // The outcome goes out through loaded because the object exists even when reading failed; test
    // it before using the grids.
    DaliDevices(const fs::path& file, const TextTable& texts, Status& loaded) : file_(file) {
        page_.setTexts(texts);
        loaded = page_.loadDevices(file_);
    }
    std::vector<PageGrid> tables() override { return {{dali::kDevicesRoot, daliDevicesTable(page_), true}}; }
    // The device table has no check of its own.
    std::optional<std::string> check(const TextTable&) const override { return std::nullopt; }
    Status save() const override { return page_.saveDevices(file_); }

private:
    dali::DaliAccess page_;
    fs::path file_;
};

class DaliRules final : public LoadedPage {
public:
    DaliRules(const fs::path& file, const TextTable& texts, Status& loaded) : file_(file) {
        page_.setTexts(texts);
        loaded = page_.loadRules(file_);
    }
    std::vector<PageGrid> tables() override {
        return {{dali::kRulesSection, daliRulesTable(page_), false},
                {dali::kFunctionsSection, daliFunctionsTable(page_), false}};
    }
    std::optional<std::string> check(const TextTable& texts) const override {
        // The page's own check comes first; dropped rows are looked at only when it finds nothing,
        // and just the first one is reported.
        if (const std::optional<CheckMessage> m = page_.Controllo_dati(Get_Decimal_Separator())) return m->format(texts);
        if (const std::vector<CheckMessage> dropped = page_.droppedRows(); !dropped.empty())
            return dropped.front().format(texts);
        return std::nullopt;
    }
    Status save() const override { return page_.saveRules(file_); }

private:
    dali::DaliAccess page_;
    fs::path file_;
};

class TableFile final : public LoadedPage {
public:
    TableFile(std::unique_ptr<variants::TablePage> page, const fs::path& folder, const fs::path& file,
              const TextTable& texts, Status& loaded)
        : page_(std::move(page)), file_(file) {
        // The page reads the project from the folder before its own file, even when that file lies
        // elsewhere. The parameter page is already moved from here, so the body has to use page_.
        ProjectFiles files;
        files.setFolder(folder);
        page_->readProject(files);
        loaded = page_->load(file_);
        page_->setTexts(texts);
    }
    std::vector<PageGrid> tables() override {
        std::vector<PageGrid> out;
        const variants::PageDef& def = page_->definition();
        for (std::size_t g = 0; g < page_->gridCount(); ++g) {
            const char* section = page_->gridDef(g).section;
            // A grid without a key column is one of fixed rows; a grid without a section goes by
            // the root's name.
            out.push_back({section ? section : def.root, pageTable(*page_, g), page_->keyColumn(g) < 0});
        }
        return out;
    }
    std::optional<std::string> check(const TextTable& texts) const override {
        if (const std::optional<CheckMessage> m = page_->Controllo_dati()) return m->format(texts);
        for (std::size_t g = 0; g < page_->gridCount(); ++g)
            if (const std::optional<DroppedRow> d = page_->droppedRow(g)) return page_->droppedQuestion(g, *d, texts);
        return std::nullopt;
    }
    Status save() const override { return page_->save(file_); }

private:
    std::unique_ptr<variants::TablePage> page_;
    fs::path file_;
};

} // namespace

std::unique_ptr<LoadedPage> openPage(const fs::path& folder, std::string_view file, const TextTable& texts,
                                     Status& loaded, const fs::path& source) {
    // A source changes only where the content is read and later saved; the page is still chosen by
    // file.
    const fs::path path = source.empty() ? folder / file : source;
    if (file == dali::kDevicesFile) return std::make_unique<DaliDevices>(path, texts, loaded);
    if (file == dali::kRulesFile) return std::make_unique<DaliRules>(path, texts, loaded);
    for (const variants::VariantStep& step : variants::variantSteps()) {
        if (!step.page) continue;
        // The page is built just to ask for its file name; the first match in registry order is
        // then reused for loading.
        std::unique_ptr<variants::TablePage> page = step.page();
        if (file == page->definition().fileName())
            return std::make_unique<TableFile>(std::move(page), folder, path, texts, loaded);
    }
    return nullptr;
}

namespace {

// The loaded page and its named grid, or the reason there is none.
Status openGrid(const fs::path& folder, std::string_view file, std::string_view grid, const TextTable& texts,
                std::unique_ptr<LoadedPage>& page, GridTable& table) {
    // Stays a success when openPage finds no page, which is why the null test below has to come
    // first.
    Status loaded;
    page = openPage(folder, file, texts, loaded);
    if (!page) return Status::failure("No page keeps a file named " + std::string(file));
    if (!loaded) return loaded;
    for (PageGrid& g : page->tables())
        if (g.name == grid) {
            // The list of tables ends with the loop, but the grid pointer moved out of it stays
            // valid as long as the caller keeps page.
            table = std::move(g.table);
            return {};
        }
    return Status::failure(std::string(file) + " has no grid " + std::string(grid));
}

} // namespace

GridTable daliDevicesTable(dali::DaliAccess& page) { return daliTable(page.devices, freshDali().devices, kDeviceKeys); }
GridTable daliRulesTable(dali::DaliAccess& page) {
    return daliTable(page.rules, freshDali().rules, dali::kRuleAttributes);
}
GridTable daliFunctionsTable(dali::DaliAccess& page) {
    return daliTable(page.functions, freshDali().functions, dali::kFunctionAttributes);
}

GridTable pageTable(variants::TablePage& page, std::size_t g) {
    GridTable t{&page.grid(g), {}, {}};
    const auto columns = page.gridDef(g).columns;
    // Blank cells are indexed by grid column, so columns without an attribute get one too: with
    // three columns and no attribute on the middle one, blank has 3 cells and columns names 0 and
    // 2.
    t.blank.resize(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        t.blank[c].text = columns[c].initial;
        if (columns[c].attribute) t.columns.push_back({static_cast<int>(c), columns[c].attribute});
    }
    return t;
}

std::vector<ProjectGrid> projectGrids(const fs::path& folder) {
    // The DALI grids are listed without looking for their files; the rules file appears twice
    // because it holds two grids.
    std::vector<ProjectGrid> out = {{dali::kDevicesFile, dali::kDevicesRoot},
                                    {dali::kRulesFile, dali::kRulesSection},
                                    {dali::kRulesFile, dali::kFunctionsSection}};
    for (const variants::VariantStep& step : variants::variantSteps()) {
        if (!step.page) continue;
        const std::unique_ptr<variants::TablePage> page = step.page();
        const variants::PageDef& def = page->definition();
        if (!present(folder / def.fileName())) continue;
        for (const variants::GridDef& g : def.grids) out.push_back({def.fileName(), g.section ? g.section : def.root});
    }
    return out;
}

Status exportProjectTable(const fs::path& folder, std::string_view file, std::string_view grid, const TextTable& texts,
                          std::string& csv) {
    std::unique_ptr<LoadedPage> page;
    GridTable table;
    // page stays in scope until the export is done, since table points into it; on failure csv is
    // left untouched.
    if (Status s = openGrid(folder, file, grid, texts, page, table); !s) return s;
    csv = exportTable(table);
    return {};
}

ProjectImport importProjectTable(const fs::path& folder, std::string_view file, std::string_view grid,
                                 std::string_view bytes, const std::string& tableName, const TextTable& texts,
                                 int historyKeep) {
    ProjectImport out;
    std::unique_ptr<LoadedPage> page;
    GridTable table;
    if (Status s = openGrid(folder, file, grid, texts, page, table); !s) {
        out.failure = std::move(s);
        return out;
    }
    TableImport in = readTable(bytes, table, tableName);
    if (!in.failure) {
        out.failure = std::move(in.failure);
        return out;
    }
    // applyImport could skip refused rows, but here one rejection stops the whole import, so the
    // file never takes part of a table.
    if (!in.rejected.empty()) {
        out.rejected = std::move(in.rejected);
        return out;
    }
    // Only the loaded page changes here. The check needs the merged grid, and if it objects the
    // page is discarded with the changes.
    applyImport(in, table);
    if ((out.problem = page->check(texts))) return out;
    history::SaveOutcome saved = history::saveKeeping(folder / std::string(file), historyKeep, [&] { return page->save(); });
    // Taken over before the save result is tested, so a history problem is reported even when the
    // write failed.
    out.kept = std::move(saved.kept);
    if (!saved.saved) {
        out.failure = std::move(saved.saved);
        return out;
    }
    out.written = true;
    return out;
}

} // namespace telvari::tables
