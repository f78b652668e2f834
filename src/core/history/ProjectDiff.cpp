/*
 * Compares two versions of a project and reports each value that differs. A path is first
 * classified as a project folder, a page file or an image, and the pair of kinds picks the route:
 * two projects walk pageFiles() in order, two pages are compared alone, and a pair with an image
 * but no page is brought to two decoded images for diffImages. A failure travels up as an optional
 * Failure to run, which drops the differences gathered so far and returns only the error text. The
 * page list and the English text table are built on first use and then shared.
 */
#include "history/ProjectDiff.h"

#include "common/AtomicFile.h"
#include "common/Status.h"
#include "i18n/TextTable.h"
#include "image/BankCompiler.h"
#include "image/BankPrint.h"
#include "image/Codes.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"
#include "pages/variants/PageRegistry.h"
#include "tables/ProjectTables.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace telvari::history {
namespace {

namespace fs = std::filesystem;
using tables::PageGrid;

// Must stay the same text as kFolderName in History.h: classify compares with it to climb from a
// copy to the project the copy belongs to.
constexpr std::string_view kHistoryFolder = ".history";

// A failure of the diff: what went wrong, and the reader's or compiler's reason behind it.
struct Failure {
    // The main message. For a project that gives no image this is kNoImage, and the compiler's or
    // decoder's own reason goes into cause.
    Status what;
    Status cause = {};
    // A null table selects the Status's own error() text. The cause, when it is a failure, follows
    // on a line of its own.
    std::string text(const TextTable* texts) const {
        std::string out = texts ? what.text(*texts) : what.error();
        if (!cause) out += '\n' + (texts ? cause.text(*texts) : cause.error());
        return out;
    }
};

// Grid pages are opened with these default texts whichever table the caller passed; the caller's
// table is used only to word a failure. The static is filled once, on the first call.
const TextTable& englishTexts() {
    static const TextTable texts = [] {
        TextTable t;
        t.Set_Default_Texts();
        return t;
    }();
    return texts;
}

// ---- What a path names ----

enum class Kind { Project, Page, Image };

// What classify found out about one path. For an image only kind and path are set; for a project,
// folder equals path.
struct Side {
    Kind kind = Kind::Project;
    fs::path path;
    std::string page;  // the page file, for a page
    fs::path folder;   // the project the page belongs to, whose other files its page reads
};

// An empty string is no number, so a name that ends in a bare '-' is not taken to carry a clash
// number. The unsigned char parameter keeps isdigit defined for bytes above 127.
bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The case of the extension does not matter: BANK.BIN counts as an image too.
bool endsWithBin(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".bin";
}

std::optional<Failure> classify(const fs::path& path, Side& side) {
    side.path = path;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return Failure{Status::failure(text::kNoSuchPath, {path.string()})};
    if (fs::is_directory(st)) {
        side.kind = Kind::Project;
        side.folder = path;
        return std::nullopt;
    }
    if (!fs::is_regular_file(st)) return Failure{Status::failure(text::kNotComparable, {path.string()})};
    if (endsWithBin(path)) {
        side.kind = Kind::Image;
        return std::nullopt;
    }
    side.kind = Kind::Page;
    side.page = pageFileOf(path.filename().string());
    if (side.page.empty()) return Failure{Status::failure(text::kNotComparable, {path.string()})};
    // A page may read other files of its project, so a copy needs the project folder and not the
    // history folder: proj/.history/X.xml.<stamp> gives proj. A copy is therefore read beside the
    // project's present files. A bare file name has an empty parent, which becomes ".".
    fs::path folder = path.parent_path();
    if (folder.filename() == kHistoryFolder) folder = folder.parent_path();
    side.folder = folder.empty() ? fs::path(".") : folder;
    return std::nullopt;
}

// ---- Pages ----

// The keys of ParGen.xml as its file holds them: the typed text, or the number of a check
// box or a list.
std::vector<std::string> parGenValues(const pargen::ParGen& page) {
    std::vector<std::string> out;
    // Values are stored in the order of kKeys, so that index k names the same key here and in
    // diffParGen.
    for (std::size_t k = 0; k < pargen::kKeyCount; ++k) {
        const auto key = static_cast<pargen::Key>(k);
        out.push_back(pargen::kKeys[k].kind == pargen::Kind::Edit ? page.text(key)
                      : pargen::kKeys[k].kind == pargen::Kind::CheckBox
                          ? std::to_string(page.checked(key) ? 1 : 0)
                          : std::to_string(page.selection(key)));
    }
    return out;
}

// The error_code overload does not throw; a file whose state cannot be determined counts as
// absent.
bool present(const fs::path& file) {
    std::error_code ec;
    return fs::exists(file, ec);
}

// One side of a page: the file it is read from, or none when the page has no file there.
struct PageSource {
    // The project folder, from which a grid page reads its other files, even when `file` is a copy
    // in the history.
    fs::path folder;
    fs::path file;
    bool present() const { return !file.empty(); }
};

// Turns a Status into the optional the callers return on, so each read can be checked and left in
// one statement.
std::optional<Failure> readFailure(const Status& s) {
    if (s) return std::nullopt;
    return Failure{s};
}

// A side without a file is never loaded, and its values count as "" rather than as the defaults of
// a fresh ParGen. A check box that is off in a file only the new side has is thus reported as ""
// against "0", while an empty text field gives no difference.
std::optional<Failure> diffParGen(const PageSource& a, const PageSource& b, std::vector<Difference>& out) {
    pargen::ParGen pa, pb;
    if (a.present())
        if (auto f = readFailure(pa.load(a.file))) return f;
    if (b.present())
        if (auto f = readFailure(pb.load(b.file))) return f;
    const std::vector<std::string> va = parGenValues(pa), vb = parGenValues(pb);
    for (std::size_t k = 0; k < pargen::kKeyCount; ++k) {
        // The conditional yields a temporary string, whose life the const reference extends to the
        // end of the loop body.
        const std::string& oldValue = a.present() ? va[k] : std::string();
        const std::string& newValue = b.present() ? vb[k] : std::string();
        if (oldValue != newValue) out.push_back({pargen::kFileName, "", 0, pargen::kKeys[k].element, oldValue, newValue});
    }
    return std::nullopt;
}

// Whether row r is a row of the side's file: every row of a grid of fixed rows, else a row
// that is not as a reset leaves it.
bool rowIn(const PageGrid* g, int r) {
    // The null test must come first. The row test is needed because diffGrid counts up to the
    // longer grid, so r can lie past the end of the shorter one.
    if (!g || r >= g->table.grid->rowCount()) return false;
    return g->fixedRows || !tables::sameAsBlank(g->table, r);
}

// At least one of a and b must be non-null; diffGridPage sees to that. The columns are taken from
// a when it exists and are used to read both sides, so both grids must come from the same page.
void diffGrid(const std::string& file, const PageGrid* a, const PageGrid* b, std::vector<Difference>& out) {
    const PageGrid& shape = a ? *a : *b;
    const int rows = std::max(a ? a->table.grid->rowCount() : 0, b ? b->table.grid->rowCount() : 0);
    // Starts at 1; row 0 in a Difference stands for a value outside any grid.
    for (int r = 1; r < rows; ++r) {
        const bool inA = rowIn(a, r), inB = rowIn(b, r);
        if (!inA && !inB) continue;
        for (const tables::TableColumn& c : shape.table.columns) {
            // A row missing on one side reads as "" in every column. If row 5 is filled only in b,
            // with three non-empty cells, it gives three differences and its empty cells give
            // none.
            const std::string_view oldValue =
                inA ? tables::fileValue(*a->table.grid, a->table.grid->cell(r, c.col), c.col) : std::string_view();
            const std::string_view newValue =
                inB ? tables::fileValue(*b->table.grid, b->table.grid->cell(r, c.col), c.col) : std::string_view();
            if (oldValue != newValue)
                out.push_back({file, shape.name, r, c.key, std::string(oldValue), std::string(newValue)});
        }
    }
}

// `file` tells openPage which page to build, and the source's own path tells it what to read,
// since a history copy has another name than its page. `loaded` is shared by both sides, so it
// must be checked before the second page is opened.
std::optional<Failure> diffGridPage(const std::string& file, const PageSource& a, const PageSource& b,
                                    std::vector<Difference>& out) {
    const TextTable& texts = englishTexts();
    Status loaded;
    std::unique_ptr<tables::LoadedPage> pa, pb;
    if (a.present()) {
        pa = tables::openPage(a.folder, file, texts, loaded, a.file);
        if (auto f = readFailure(loaded)) return f;
    }
    if (b.present()) {
        pb = tables::openPage(b.folder, file, texts, loaded, b.file);
        if (auto f = readFailure(loaded)) return f;
    }
    std::vector<PageGrid> ga = pa ? pa->tables() : std::vector<PageGrid>();
    std::vector<PageGrid> gb = pb ? pb->tables() : std::vector<PageGrid>();
    // Grids are paired by their position in the page. When one side has no page, its list is empty
    // and each grid of the other side is compared with null, which reports all its non-empty
    // cells.
    const std::size_t count = std::max(ga.size(), gb.size());
    for (std::size_t g = 0; g < count; ++g)
        diffGrid(file, g < ga.size() ? &ga[g] : nullptr, g < gb.size() ? &gb[g] : nullptr, out);
    return std::nullopt;
}

// A page that neither side has is no difference and no failure. ParGen.xml holds keys instead of
// grids, so it goes to a reader of its own.
std::optional<Failure> diffPage(const std::string& file, const PageSource& a, const PageSource& b,
                                std::vector<Difference>& out) {
    if (!a.present() && !b.present()) return std::nullopt;
    if (file == pargen::kFileName) return diffParGen(a, b, out);
    return diffGridPage(file, a, b, out);
}

// A missing file gives an empty path, which PageSource::present() takes as absent; in a project
// that is a normal state and not an error.
PageSource inProject(const fs::path& folder, const std::string& file) {
    const fs::path path = folder / file;
    return {folder, present(path) ? path : fs::path()};
}

// Stops at the first page that cannot be read. The differences already added to `out` are cleared
// by run.
std::optional<Failure> diffProjects(const fs::path& a, const fs::path& b, std::vector<Difference>& out) {
    for (const std::string& file : pageFiles())
        if (auto f = diffPage(file, inProject(a, file), inProject(b, file), out)) return f;
    return std::nullopt;
}

// ---- Images ----

std::optional<Failure> readImage(const fs::path& file, image::DecodedImage& out) {
    std::string bytes;
    if (Status s = readWholeFile(file, bytes); !s) return Failure{s};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The decoder is given bytes alone, so the file's name is put before its reason here.
    if (Status s = image::decodeImage({data, bytes.size()}, out); !s)
        return Failure{Status::failure(file.string() + ": " + s.error())};
    return std::nullopt;
}

// Compiles the project and then decodes the result, so that a project and an image file reach
// diffImages through the same decoder. A failure of either step is reported as kNoImage for the
// folder, with the step's reason as the cause.
std::optional<Failure> compileImage(const fs::path& folder, image::DecodedImage& out) {
    image::BankCompiler compiler;
    if (Status s = compiler.Build_Bank(folder); !s)
        return Failure{Status::failure(text::kNoImage, {folder.string()}), s};
    if (Status s = image::decodeImage(compiler.image(), out); !s)
        return Failure{Status::failure(text::kNoImage, {folder.string()}), s};
    return std::nullopt;
}

// Takes any side that is not an image as a project to compile, so it must not be called for a
// page.
std::optional<Failure> decodeSide(const Side& side, image::DecodedImage& out) {
    return side.kind == Kind::Image ? readImage(side.path, out) : compileImage(side.folder, out);
}

// `digits` is the least width, filled with zeros: 0x1A with 4 digits gives "0x001A". The buffer
// suits the widths used here, at most 8 digits plus "0x" and the terminator.
std::string hex(std::uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

// A code by its name, or its number when it has none.
std::string named(const std::string& name, unsigned code) { return name.empty() ? std::to_string(code) : name; }

using Fields = std::vector<std::pair<const char*, std::string>>;

// The list has the same names in the same order for every rule, whatever the values; diffSlots
// pairs the fields of two records by position and relies on it.
Fields ruleFields(const image::DecodedRule& r) {
    return {{"key", hex(r.key, 8)},
            {"object", r.object == 1 ? "Sensor" : "Device"},
            {"type", named(image::typeName(static_cast<int>(r.object), static_cast<int>(r.type)), r.type)},
            {"channel", std::to_string(r.channel)},
            {"instance", std::to_string(r.instance)},
            {"event", std::to_string(r.event)},
            {"two_bytes", std::to_string(r.twoBytes)},
            {"command", std::to_string(r.command)},
            {"time_send", std::to_string(r.timeSend)},
            {"time_out", std::to_string(r.timeOut)},
            {"position", std::to_string(r.position)},
            {"function", std::to_string(r.function)}};
}

// Same demand as for ruleFields: a fixed number and order of fields. Codes without a name appear
// as their number, so two unknown codes still compare as different.
Fields functionFields(const image::DecodedFunction& f) {
    return {{"function", named(image::functionName(static_cast<int>(f.function)), f.function)},
            {"condition", named(image::conditionName(static_cast<int>(f.condition)), f.condition)},
            {"value", image::floatText(f.value)},
            {"channel", named(image::channelName(static_cast<int>(f.channel)), f.channel)},
            {"brightness", std::to_string(f.brightness)},
            {"next", std::to_string(f.next)}};
}

// A channel's word as its flags; "" for a channel the image leaves out.
std::string channelFlags(std::uint16_t w) {
    if (w == 0) return {};
    // The whole word goes first, so two words that differ only in bits without a name below still
    // give different texts.
    std::string out = hex(w, 4);
    const auto flag = [&](bool on, const char* name) {
        if (on) out += std::string(" ") + name;
    };
    flag(w & image::chan::kPresent, "present");
    flag(w & image::chan::kStartBreak, "start_break");
    flag(w & image::chan::kMinMaxOnly, "min_max_only");
    flag(w & image::chan::kRecallMinMax, "recall_min_max");
    flag(w & image::chan::kRecallOldValue, "recall_old_value");
    return out;
}

// Slots of a table matched by their number; a slot one side lacks gives "" on that side.
template <typename Record>
void diffSlots(const std::string& file, const char* group, const std::vector<Record>& a, const std::vector<Record>& b,
               int rowOffset, Fields (*fields)(const Record&), std::vector<Difference>& out) {
    // Walks both lists in step like a merge, which needs each of them ascending by slot.
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const Record* ra = i < a.size() ? &a[i] : nullptr;
        const Record* rb = j < b.size() ? &b[j] : nullptr;
        // With slot 3 next in a and slot 5 next in b, rb is set to null: slot 3 is reported
        // against "", only i moves on, and slot 5 waits for a later round.
        if (ra && rb && ra->slot != rb->slot) (ra->slot < rb->slot ? rb : ra) = nullptr;
        const Fields fa = ra ? fields(*ra) : Fields(), fb = rb ? fields(*rb) : Fields();
        // One of ra and rb is non-null here: the loop runs only while a list has records left, and
        // the line above clears one pointer only when both were set.
        const Fields& names = ra ? fa : fb;
        const int row = static_cast<int>((ra ? ra : rb)->slot) + rowOffset;
        // A record on one side only lists its zero fields as well, since "0" differs from "".
        for (std::size_t k = 0; k < names.size(); ++k) {
            const std::string oldValue = ra ? fa[k].second : std::string();
            const std::string newValue = rb ? fb[k].second : std::string();
            if (oldValue != newValue) out.push_back({file, group, row, names[k].first, oldValue, newValue});
        }
        if (ra) ++i;
        if (rb) ++j;
    }
}

std::string generalValue(const image::GeneralField& f) {
    return f.kind == image::GeneralField::Kind::Text ? f.text : std::to_string(f.number);
}

} // namespace

// Fields of the general block are paired by position up to the end of the shorter list. Rules get
// an offset of 1, so slot 0 is shown as row 1, while functions keep their slot as the row.
// Channels are matched by index and keep row 0, as the channel's name stands in the column.
std::vector<Difference> diffImages(const image::DecodedImage& a, const image::DecodedImage& b,
                                   const std::string& file) {
    std::vector<Difference> out;
    for (std::size_t k = 0; k < a.general.size() && k < b.general.size(); ++k) {
        const std::string oldValue = generalValue(a.general[k]), newValue = generalValue(b.general[k]);
        if (oldValue != newValue) out.push_back({file, "general", 0, a.general[k].name, oldValue, newValue});
    }
    // A damaged image can keep every field it was compared on; its checksum tells.
    if (a.checksumHolds() != b.checksumHolds())
        out.push_back({file, "general", 0, "checksum_holds", a.checksumHolds() ? "yes" : "no",
                       b.checksumHolds() ? "yes" : "no"});
    diffSlots(file, "rules", a.rules, b.rules, 1, &ruleFields, out);
    diffSlots(file, "functions", a.functions, b.functions, 0, &functionFields, out);
    for (std::size_t c = 0; c < a.channels.size(); ++c)
        if (a.channels[c] != b.channels[c])
            out.push_back({file, "channels", 0, image::channelName(static_cast<int>(c)), channelFlags(a.channels[c]),
                           channelFlags(b.channels[c])});
    return out;
}

// Each variant page is created just to ask for its file name, which is why the list is kept after
// the first call. Steps without a page are skipped, and a name already listed is not added again;
// the linear search keeps the order of first appearance.
const std::vector<std::string>& pageFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out = {pargen::kFileName, dali::kDevicesFile, dali::kRulesFile};
        for (const variants::VariantStep& step : variants::variantSteps()) {
            if (!step.page) continue;
            const std::string name = step.page()->definition().fileName();
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
        }
        return out;
    }();
    return files;
}

std::string pageFileOf(std::string_view name) {
    const auto known = [](std::string_view n) {
        const std::vector<std::string>& files = pageFiles();
        return std::find(files.begin(), files.end(), n) != files.end();
    };
    // A plain page name is accepted before anything is cut from it. After that a trailing
    // "-<digits>" is dropped, and what remains must end in a stamp.
    if (known(name)) return std::string(name);
    // <page>.<YYYYMMDDTHHMMSS.mmmZ>, then -2, -3 ... on a clash.
    if (const std::size_t dash = name.rfind('-'); dash != std::string_view::npos && digits(name.substr(dash + 1)))
        name = name.substr(0, dash);
    constexpr std::size_t kStamp = 20; // YYYYMMDDTHHMMSS.mmmZ
    // The least length is the stamp, its dot and one character of a page name, 22 in all. The test
    // also keeps the subtractions here and below from wrapping around on short names.
    if (name.size() < kStamp + 2 || name[name.size() - kStamp - 1] != '.') return {};
    const std::string_view stamp = name.substr(name.size() - kStamp);
    // Checks the layout only: digits at 0-7, 9-14 and 16-18, with 'T' at 8, '.' at 15 and 'Z' at
    // 19. Whether the digits form a real date is not tested.
    if (!digits(stamp.substr(0, 8)) || stamp[8] != 'T' || !digits(stamp.substr(9, 6)) || stamp[15] != '.' ||
        !digits(stamp.substr(16, 3)) || stamp[19] != 'Z')
        return {};
    // For "DALI2_Access.xml.20261215T093012.250Z" this is 37 - 20 - 1 = 16 characters,
    // "DALI2_Access.xml". A well-formed stamp after an unknown name still gives an empty result.
    const std::string_view page = name.substr(0, name.size() - kStamp - 1);
    return known(page) ? std::string(page) : std::string();
}

namespace {

DiffResult run(const fs::path& a, const fs::path& b, const TextTable* texts) {
    DiffResult result;
    // Clears the differences, so a result never holds both an error and a partial list.
    const auto fail = [&](const Failure& f) {
        result.differences.clear();
        result.error = f.text(texts);
        return result;
    };
    Side sa, sb;
    // Sides are checked in order, so when neither can be used the error speaks of a.
    if (auto f = classify(a, sa)) return fail(*f);
    if (auto f = classify(b, sb)) return fail(*f);

    std::optional<Failure> f;
    if (sa.kind == Kind::Project && sb.kind == Kind::Project) {
        f = diffProjects(sa.folder, sb.folder, result.differences);
    } else if (sa.kind == Kind::Page && sb.kind == Kind::Page) {
        // Two different pages have no grids or keys in common to match, so the pair is refused
        // before either file is read.
        if (sa.page != sb.page)
            return fail({Status::failure(text::kDifferentPages, {a.string(), sa.page, b.string(), sb.page})});
        f = diffPage(sa.page, {sa.folder, sa.path}, {sb.folder, sb.path}, result.differences);
    } else if (sa.kind != Kind::Page && sb.kind != Kind::Page) {
        // Reached by two images or by a project and an image in either order. The second side is
        // decoded only if the first succeeded, so f keeps the first failure.
        image::DecodedImage da, db;
        if (!(f = decodeSide(sa, da)) && !(f = decodeSide(sb, db))) result.differences = diffImages(da, db);
    } else {
        return fail({Status::failure(text::kMixedPair, {a.string(), b.string()})});
    }
    if (f) return fail(*f);
    return result;
}

} // namespace

// The null table makes the error come out in English.
DiffResult diffPaths(const fs::path& a, const fs::path& b) { return run(a, b, nullptr); }
DiffResult diffPaths(const fs::path& a, const fs::path& b, const TextTable& texts) { return run(a, b, &texts); }

} // namespace telvari::history
