/*
 * Runs a page of XML-backed rows from its PageDef: the constructor builds one Grid per GridDef,
 * with row 0 as header and column 0 for row numbers, and the grids then hold the page's data.
 * Loading sizes and resets the grids before it reads the file over them, so cells the file does
 * not reach keep their initial values. Saving, the page check and the ASCII check walk rows from 1
 * up to listEnd, so they agree on which rows count. Pages vary this through virtual hooks for row
 * counts, loaded rows, the key column and the check steps.
 */
#include "pages/variants/TablePage.h"

#include "common/Text.h"
#include "common/Xml.h"
#include "i18n/TextTable.h"

#include <algorithm>

namespace telvari::variants {

namespace fs = std::filesystem;

namespace {

// The cast matters where char is signed: byte 0xC3 would compare as -61 and pass as ASCII, while
// as unsigned char it is 195 and fails.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// A count of zero or less adds no numbers, and the max keeps a negative one from turning into a
// huge reserve. For example, first {"-"} with count 3 gives "-", "0", "1", "2".
std::vector<std::string> numberItems(std::initializer_list<std::string_view> first, int count) {
    std::vector<std::string> out(first.begin(), first.end());
    out.reserve(first.size() + static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) out.push_back(std::to_string(i));
    return out;
}

// Keeps a reference to the definition rather than a copy, so def and the column tables its spans
// point to must outlive the page.
TablePage::TablePage(const PageDef& def) : def_(def) {
    grids_.reserve(def.grids.size());
    for (const GridDef& g : def.grids) {
        // One row more than the definition's count, because row 0 holds the header; data rows
        // therefore run from 1 to g.rows.
        Grid& grid = grids_.emplace_back(g.rows + 1, static_cast<int>(g.columns.size()));
        for (int c = 0; c < grid.colCount(); ++c) {
            const ColumnDef& col = g.columns[static_cast<std::size_t>(c)];
            grid.setEditor(c, col.editor, {col.items.begin(), col.items.end()});
            if (col.hidden) grid.setHidden(c, true);
            grid.setMaxLength(c, col.maxLength);
        }
    }
    reset();
}

// Writes row 0 only, so it can be called again for another language without touching the data. A
// negative header index gives an empty header cell.
void TablePage::setTexts(const TextTable& texts) {
    for (std::size_t g = 0; g < grids_.size(); ++g)
        for (int c = 0; c < grids_[g].colCount(); ++c) {
            const int header = def_.grids[g].columns[static_cast<std::size_t>(c)].header;
            grids_[g].setText(0, c, header >= 0 ? texts[header] : std::string());
        }
}

std::vector<std::string> TablePage::hints(std::size_t g, const TextTable& texts) const {
    std::vector<std::string> out;
    const auto columns = gridDef(g).columns;
    // An empty result means that no column has a hint. Once one column has a hint, the others get
    // "" so that entry c - 1 still belongs to column c.
    if (std::none_of(columns.begin(), columns.end(), [](const ColumnDef& c) { return c.hint >= 0; })) return out;
    for (std::size_t c = 1; c < columns.size(); ++c) out.push_back(columns[c].hint >= 0 ? texts[columns[c].hint] : "");
    return out;
}

// Works on the current row count of each grid, which load may have changed just before. Headers
// are left to setTexts.
void TablePage::reset() {
    for (std::size_t g = 0; g < grids_.size(); ++g) {
        Grid& grid = grids_[g];
        grid.numberRows();
        grid.clearBody();
        for (int c = 1; c < grid.colCount(); ++c) {
            const char* initial = def_.grids[g].columns[static_cast<std::size_t>(c)].initial;
            // An empty initial text needs no pass over the rows, since the body has just been
            // cleared.
            if (*initial)
                for (int r = 1; r < grid.rowCount(); ++r) grid.setText(r, c, initial);
        }
    }
}

void TablePage::readProject(const ProjectFiles&) {}

void TablePage::loadedRow(std::size_t, int, const pugi::xml_node&) {}

std::optional<int> TablePage::rowsChosenAtLoad(std::size_t, const fs::path&) const { return std::nullopt; }

Status TablePage::load(const fs::path& file) {
    // Remembers which grids had their row count set by the hook, because surplus rows in the file
    // are not reported for those.
    std::vector<bool> chosen(grids_.size(), false);
    for (std::size_t g = 0; g < grids_.size(); ++g)
        if (const std::optional<int> rows = rowsChosenAtLoad(g, file)) {
            // The count must be set before the reset, so that numbering and initial values cover
            // the rows now in use. With 32 rows in the definition, an answer of 40 gives 33 grid
            // rows with the header, and -1 leaves the header alone.
            grids_[g].setRowCount(std::clamp(*rows, 0, def_.grids[g].rows) + 1);
            chosen[g] = true;
        }
    reset();
    pugi::xml_document doc;
    bool present = false;
    // Rows are the root's children, or its sections' on pages with sections.
    xml::RowLimit limit{def_.grids[0].section ? 2 : 1, 0, {}};
    // One limit serves the whole document, so it has to be the largest row count of the page's
    // grids; a smaller grid would otherwise cut off rows that a larger one can hold.
    for (const GridDef& gd : def_.grids) limit.keep = std::max(limit.keep, gd.rows);
    if (Status s = xml::loadIfPresent(doc, file, present, &limit); !s || !present) return s;
    const std::string name = file.string();
    const pugi::xml_node root = xml::root(doc);

    // Holds the first missing section or surplus of rows while the remaining grids are still read;
    // later ones do not replace it. A Status tests true while there is no failure.
    Status problem;
    for (std::size_t g = 0; g < grids_.size(); ++g) {
        const GridDef& gd = def_.grids[g];
        const pugi::xml_node parent = gd.section ? root.child(gd.section) : root;
        const char* where = gd.section ? gd.section : root.name();
        if (!parent) {
            if (problem) problem = Status::failure(msg::kNoElement, {name, gd.section});
            continue;
        }
        Grid& grid = grids_[g];
        // Taken from the grid and not from the definition, since the hook may have lowered it.
        const int rows = grid.rowCount() - 1;
        std::vector<std::string> values(gd.columns.size());
        int count = 0;
        Status missing;
        xml::forEachElement(parent, [&](pugi::xml_node element) {
            // Counts past the last row that fits, and past a failed row as well, because the total
            // below needs the number of elements and not of rows stored.
            const int row = ++count;
            if (row > rows || !missing) return;
            // The whole row is read before any cell changes, so a row that lacks a required
            // attribute leaves no half of itself behind.
            for (std::size_t c = 1; c < gd.columns.size(); ++c) {
                const ColumnDef& col = gd.columns[c];
                if (!col.attribute) continue;
                if (const pugi::xml_attribute a = element.attribute(col.attribute))
                    values[c] = a.value();
                else if (col.whenMissing)
                    values[c] = col.whenMissing;
                else {
                    missing = Status::failure(msg::kRowLacksAttribute, {name, std::to_string(row), where, col.attribute});
                    return;
                }
            }
            // Columns without an attribute are skipped and keep their reset value. Moving the
            // texts out is fine, as the loop above assigns each attribute column again for the
            // next row.
            for (std::size_t c = 1; c < gd.columns.size(); ++c)
                if (gd.columns[c].attribute) grid.setText(row, static_cast<int>(c), std::move(values[c]));
            loadedRow(g, row, element);
        });
        // Reading stops at a row that lacks a required attribute: what follows it might be
        // shifted or of another kind, so nothing after it is trusted.
        if (!missing) return missing;
        // Adds the rows the limit kept out of the document to those counted. If the grids hold 32
        // and 64 rows and the first section has 70, the count is 64 and 6 lie beyond, so the
        // message names 70 against 32.
        const long long total = count + limit.beyond(parent);
        if (total > rows && !chosen[g] && problem)
            problem = Status::failure(msg::kTooManyRows, {name, std::to_string(total), where, std::to_string(rows)});
    }
    return problem;
}

// Writes the opposite of load, with the same sections and attributes. Rows from the first blank
// key on are not written, so callers ask droppedRow beforehand if the user should be warned.
Status TablePage::save(const fs::path& file) const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(def_.root);
    if (def_.versionComment) doc.append_child(pugi::node_comment).set_value(def_.versionComment);
    for (std::size_t g = 0; g < grids_.size(); ++g) {
        const GridDef& gd = def_.grids[g];
        const Grid& grid = grids_[g];
        pugi::xml_node parent = gd.section ? root.append_child(gd.section) : root;
        // The end is exclusive: with keys in rows 1 to 3 and a blank one in row 4, it is 4 and
        // three rows are written.
        for (int r = 1, end = listEnd(g); r < end; ++r) {
            pugi::xml_node row = parent.append_child(def_.rowElement);
            for (std::size_t c = 1; c < gd.columns.size(); ++c) {
                const ColumnDef& col = gd.columns[c];
                if (col.attribute)
                    row.append_attribute(col.attribute)
                        .set_value(col.savedAs ? col.savedAs : grid.text(r, static_cast<int>(c)).c_str());
            }
        }
    }
    return xml::save(doc, file);
}

// With trim and ignoreCase both set, " y " switches the row on; with neither, the cell must be
// exactly "Y". A blank cell leaves the row off.
bool TablePage::switchedOn(std::size_t g, int row) const {
    const EnableRule& rule = gridDef(g).enable;
    if (rule.column < 0) return true;
    std::string_view text = grid(g).text(row, rule.column);
    if (rule.trim) text = trimmed(text);
    return rule.ignoreCase ? equalsIgnoringCase(text, "Y") : text == "Y";
}

// Goes through the virtual keyColumn, so a page that moves its key changes saving and checking
// together.
int TablePage::listEnd(std::size_t g) const {
    const int key = keyColumn(g);
    return key < 0 ? grid(g).rowCount() : firstBlankRow(grid(g), key);
}

// A grid without a key column saves all its rows, so nothing can be dropped.
std::optional<DroppedRow> TablePage::droppedRow(std::size_t g) const {
    const int key = keyColumn(g);
    if (key < 0) return std::nullopt;
    return firstDroppedRow(grid(g), key);
}

int TablePage::gridNameText(std::size_t g) const {
    const int tab = gridDef(g).tabText;
    return tab >= 0 ? tab : def_.captionText;
}

// Expects a result of droppedRow for the same grid, which also ensures that there is a key column
// to name.
std::string TablePage::droppedQuestion(std::size_t g, const DroppedRow& dropped, const TextTable& texts) const {
    // The header as shown, where a page words it by a setting; the column's own text otherwise.
    const std::string& shown = grid(g).text(0, keyColumn(g));
    const std::string key = shown.empty() ? texts[gridDef(g).columns[static_cast<std::size_t>(keyColumn(g))].header] : shown;
    const std::string& gridName = texts[gridNameText(g)];
    const std::string row = std::to_string(dropped.row);
    // Here the filled row is itself the one whose key is blank. Otherwise the list ended at an
    // earlier row, and the question names both.
    if (dropped.row == dropped.emptyRow) {
        const std::string args[] = {gridName, row, key, key, row};
        return formatArgs(texts[msg::kBlankKeyRowNotSaved], args);
    }
    const std::string args[] = {gridName, row, std::to_string(dropped.emptyRow), key, key, row};
    return formatArgs(texts[msg::kRowsNotSaved], args);
}

// Stops at the first cell that fails, going row by row and, within a row, in the order of
// `columns`. Rows beyond the list's end are not looked at, but switched-off rows are.
Status TablePage::requireAscii(std::size_t g, std::span<const int> columns, const TextTable& texts) const {
    const Grid& cells = grid(g);
    for (int r = 1, end = listEnd(g); r < end; ++r)
        for (int c : columns)
            if (!isAscii(cells.text(r, c))) {
                const int header = gridDef(g).columns[static_cast<std::size_t>(c)].header;
                return Status::failure(msg::kNotAscii,
                                       {texts[gridNameText(g)], std::to_string(r), texts[header], cells.text(r, c)});
            }
    return {};
}

// The row goes in twice: into the message for its text, and beside grid and column as the place of
// the failure. The run's answer is passed back, so a page's test should return when it is false.
bool RowCheck::fail(RowFailure f, int column) {
    CheckMessage m;
    m.textIndex = f.text;
    m.prefixText = prefix_;
    m.row = row_;
    m.bound = f.bound;
    m.suffixText = f.suffixText;
    m.tail = std::move(f.tail);
    return run_.fail({std::move(m), grid_, row_, column});
}

// Uses the same check as a full walk; only the mode of the run makes it end at the first failure.
std::optional<CheckMessage> TablePage::Controllo_dati() const {
    CheckRun run(CheckRun::FirstFailure);
    check(run);
    return run.first();
}

void TablePage::checkRows(CheckRun& run, std::size_t g, const std::function<void(RowCheck& row)>& test) const {
    // The run is asked before each row, so a failure that stops it keeps later rows from being
    // tested. Within a row, the test itself has to heed what fail returns.
    for (int r = 1, end = listEnd(g); r < end && !run.stopped(); ++r) {
        if (!switchedOn(g, r)) continue;
        RowCheck row(run, static_cast<int>(g), r, gridDef(g).errorPrefix);
        test(row);
    }
}

} // namespace telvari::variants
