/*
 * Draws the points list as a PDF and saves a report in the format its file name asks for.
 * saveReport picks the format, reads the project and hands the result of renderReport to the
 * atomic writer. For a PDF, Pages measures the title, identity and table once and then runs the
 * same layout twice: first to count the pages, then to draw them with that count at the foot. The
 * layout methods share y_, the top of the free space on the current page, and advance it in both
 * runs so that they break at the same places.
 */
#include "analysis/PointsReport.h"

#include "common/AtomicFile.h"
#include "i18n/TextTable.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace telvari::analysis {

namespace fs = std::filesystem;

namespace {

// A4 landscape in points, its margins and the table's columns (the chain takes the rest).
constexpr double kPageWidth = 841.89;
constexpr double kPageHeight = 595.28;
constexpr double kMargin = 36;
constexpr double kFootHeight = 18;
constexpr double kPad = 3;
// One width for each column but the last. They add up to 514, which leaves the chain 841.89 - 72 -
// 514 = 255.89 points; widening a column here narrows the chain.
constexpr std::array<double, kPointColumns.size() - 1> kColumnWidths = {30, 50, 76, 48, 50, 66, 56, 52, 50, 36};
constexpr double kTop = kMargin;
// Rows end at 595.28 - 36 - 18 = 541.28, and the foot is drawn below that.
constexpr double kBottom = kPageHeight - kMargin - kFootHeight;

// Pango's layouts and contexts are GObjects, so their owner drops a reference instead of calling
// delete.
struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, Unref>;
using ContextPtr = std::unique_ptr<PangoContext, Unref>;

// Text measured in points: a font's size is its size on paper.
ContextPtr pointContext(cairo_t* cr) {
    ContextPtr context(pango_cairo_create_context(cr));
    // At 72 dots per inch one layout unit is one PDF point, so measured heights can be compared
    // directly with the page constants.
    pango_cairo_context_set_resolution(context.get(), 72);
    return context;
}

// A block of wrapped text with the place of each of its lines, in points from its top.
struct TextBlock {
    struct Line {
        // Borrowed from `layout`, so it is valid as long as the block keeps that layout. Moving a
        // block is fine, since the layout object itself stays where it is.
        PangoLayoutLine* line;
        double top, bottom, baseline;
    };
    LayoutPtr layout;
    std::vector<Line> lines;
    double height() const { return lines.empty() ? 0 : lines.back().bottom; }
};

TextBlock textBlock(PangoContext* context, const std::string& text, const char* font, double width) {
    TextBlock b;
    b.layout.reset(pango_layout_new(context));
    PangoFontDescription* desc = pango_font_description_from_string(font);
    pango_layout_set_font_description(b.layout.get(), desc);
    pango_font_description_free(desc);
    // A width of 0 leaves the text unwrapped, as the foot needs it.
    if (width > 0) {
        // Pango counts in units of 1/PANGO_SCALE, hence the factor here and the divisions below.
        pango_layout_set_width(b.layout.get(), static_cast<int>(width * PANGO_SCALE));
        // Breaks inside a word when the word alone is wider than the column; otherwise it would
        // run into the next cell.
        pango_layout_set_wrap(b.layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(b.layout.get(), text.data(), static_cast<int>(text.size()));
    PangoLayoutIter* it = pango_layout_get_iter(b.layout.get());
    // A layout has at least one line even for empty text, so the body can run before the first
    // test, and an empty cell still gets the height of a line.
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        b.lines.push_back({pango_layout_iter_get_line_readonly(it), double(logical.y) / PANGO_SCALE,
                           double(logical.y + logical.height) / PANGO_SCALE,
                           double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE});
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return b;
}

void drawLine(cairo_t* cr, const TextBlock::Line& line, double x, double baselineY) {
    // Pango places a line by the left end of its baseline, not by its top, so callers pass the
    // baseline.
    cairo_move_to(cr, x, baselineY);
    pango_cairo_show_layout_line(cr, line.line);
}

void drawBlock(cairo_t* cr, const TextBlock& b, double x, double y) {
    for (const TextBlock::Line& l : b.lines) drawLine(cr, l, x, y + l.baseline);
}

struct Row {
    std::vector<TextBlock> cells;
    bool header = false;
    double height() const {
        double h = 0;
        for (const TextBlock& c : cells) h = std::max(h, c.height());
        // The tallest cell sets the height, with padding above and below. Content offsets in
        // putRow and putSegment leave this padding out.
        return h + 2 * kPad;
    }
};

// Lays the document out page by page; draws only when asked, so a first run counts the pages.
class Pages {
public:
    // The blocks made here serve both runs. identity_ holds label and value in turn, which is why
    // run steps through it by two.
    Pages(cairo_t* cr, const PointsList& list, const TextTable& texts) : cr_(cr), context_(pointContext(cr)) {
        PangoContext* pc = context_.get();
        title_ = textBlock(pc, reportTitle(list, texts), "Sans Bold 16", kPageWidth - 2 * kMargin);
        for (const auto& [label, value] : identityRows(list.identity, texts)) {
            identity_.push_back(textBlock(pc, label, "Sans 10", kIdentityLabel - kPad));
            identity_.push_back(textBlock(pc, value, "Sans 10", kPageWidth - 2 * kMargin - kIdentityLabel));
        }
        header_ = row(std::vector<std::string>(kPointColumns.begin(), kPointColumns.end()), "Sans Bold 9");
        header_.header = true;
        rows_.reserve(list.lines.size());
        for (const PointLine& l : list.lines) {
            const auto cells = pointCells(l);
            rows_.push_back(row(std::vector<std::string>(cells.begin(), cells.end()), "Sans 9"));
        }
        foot_ = reportTitle(list, texts);
    }

    // Runs the layout; with `draw`, onto the surface, `total` pages in all. Gives the pages used.
    int run(bool draw, int total) {
        // Everything the layout changes is reset here, so the second run starts exactly as the
        // first did.
        draw_ = draw;
        total_ = total;
        page_ = 1;
        y_ = kTop;
        if (draw_) drawBlock(cr_, title_, kMargin, y_);
        y_ += title_.height() + 8;
        for (std::size_t i = 0; i + 1 < identity_.size(); i += 2) {
            if (draw_) {
                cairo_set_source_rgb(cr_, 0.3, 0.3, 0.3);
                drawBlock(cr_, identity_[i], kMargin, y_);
                cairo_set_source_rgb(cr_, 0, 0, 0);
                drawBlock(cr_, identity_[i + 1], kMargin + kIdentityLabel, y_);
            }
            y_ += std::max(identity_[i].height(), identity_[i + 1].height()) + 2;
        }
        y_ += 12;
        putRow(header_);
        for (const Row& r : rows_) putRow(r);
        // newPage closes the pages before the last; the last one is closed here.
        finishPage();
        return page_;
    }

private:
    static constexpr double kIdentityLabel = 170;

    Row row(const std::vector<std::string>& cells, const char* font) const {
        Row r;
        for (std::size_t c = 0; c < cells.size(); ++c) r.cells.push_back(textBlock(context_.get(), cells[c], font, width(c) - 2 * kPad));
        return r;
    }
    static double width(std::size_t col) {
        // An index past the fixed widths is the chain column, which takes what they leave between
        // the margins.
        if (col < kColumnWidths.size()) return kColumnWidths[col];
        double used = 0;
        for (const double w : kColumnWidths) used += w;
        return kPageWidth - 2 * kMargin - used;
    }

    void finishPage() {
        // The counting run stops here: it must not emit pages, and the total is not known yet.
        if (!draw_) return;
        const std::string foot = foot_ + "    " + std::to_string(page_) + " / " + std::to_string(total_);
        const TextBlock f = textBlock(context_.get(), foot, "Sans 8", 0);
        int w = 0;
        // The unwrapped line's own width is needed to align the foot with the right margin.
        pango_layout_get_size(f.layout.get(), &w, nullptr);
        cairo_set_source_rgb(cr_, 0.4, 0.4, 0.4);
        drawBlock(cr_, f, kPageWidth - kMargin - double(w) / PANGO_SCALE, kBottom + 6);
        // Back to black, because text drawn later, such as the title block, relies on the current
        // colour.
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_show_page(cr_);
    }
    void newPage() {
        finishPage();
        ++page_;
        y_ = kTop;
        // Called directly and not through putRow, which could ask for a new page again. The room
        // is the header's own height, so the header is put whole.
        putSegment(header_, 0, header_.height()); // the header row again
    }

    // Rows go whole onto a page when they fit on one; a taller row is carried on line by line.
    void putRow(const Row& r) {
        // The room for a row on a fresh page, under the repeated header.
        const double full = kBottom - kTop - header_.height();
        // If 60 points are left and a fresh page offers 485, a row of 100 moves to the next page
        // whole, while a row of 600 starts here and is split, unless a cell's first line does not
        // fit. The header is exempt because newPage itself puts it.
        if (y_ + r.height() > kBottom && !r.header && (r.height() <= full || !fitsFirstLine(r))) newPage();
        const double content = r.height() - 2 * kPad;
        // `from` is an offset into the row's content. putSegment returns the full height when
        // done, which exceeds the content by the padding and ends the loop; a smaller value is the
        // top of a line still to be put.
        for (double from = 0;;) {
            from = putSegment(r, from, kBottom - y_);
            if (from >= content) return;
            newPage();
        }
    }

    // Whether the first line of every cell fits below y_.
    bool fitsFirstLine(const Row& r) const {
        for (const TextBlock& c : r.cells)
            if (!c.lines.empty() && c.lines.front().bottom + 2 * kPad > kBottom - y_) return false;
        return true;
    }

    // Puts the lines of row r from content offset `from` on that fit into `room` (on a fresh
    // page at least one line each, whatever its height); gives where the next segment starts,
    // the row's height when all of it is put.
    double putSegment(const Row& r, double from, double room) {
        // The lowest content offset that fits: from 40 with a room of 106, lines ending by 40 +
        // 106 - 6 = 140 are put.
        const double limit = from + room - 2 * kPad;
        // 1e9 means that no line is left over.
        double drawn = from, next = 1e9;
        for (const TextBlock& c : r.cells)
            for (const TextBlock::Line& l : c.lines) {
                // Put on an earlier page. The 0.01 here and below absorbs rounding in the offsets.
                if (l.top + 0.01 < from) continue;
                // A line that starts right at `from` is put even if it is too tall; without this a
                // line higher than a page would make putRow ask for new pages forever.
                if (l.bottom <= limit + 0.01 || l.top < from + 0.01) {
                    drawn = std::max(drawn, l.bottom);
                } else {
                    // The smallest top among the cells' left-over lines, so that no cell loses a
                    // line when the next segment starts there.
                    next = std::min(next, l.top);
                    break;
                }
            }
        // One height for the whole segment, so the boxes of its cells line up however much text
        // each holds.
        const double h = drawn - from + 2 * kPad;
        if (draw_) {
            double x = kMargin;
            for (std::size_t col = 0; col < r.cells.size(); ++col) {
                const double w = width(col);
                if (r.header) {
                    cairo_set_source_rgb(cr_, 0.91, 0.91, 0.91);
                    cairo_rectangle(cr_, x, y_, w, h);
                    cairo_fill(cr_);
                }
                cairo_set_source_rgb(cr_, 0.6, 0.6, 0.6);
                cairo_set_line_width(cr_, 0.5);
                cairo_rectangle(cr_, x, y_, w, h);
                cairo_stroke(cr_);
                cairo_set_source_rgb(cr_, 0, 0, 0);
                // Picks the lines by the same offsets as above; subtracting `from` moves a later
                // segment up to the top of its box.
                for (const TextBlock::Line& l : r.cells[col].lines)
                    if (l.top + 0.01 >= from && l.bottom <= drawn + 0.01)
                        drawLine(cr_, l, x + kPad, y_ + kPad + l.baseline - from);
                x += w;
            }
        }
        y_ += h;
        return next < 1e9 ? next : r.height();
    }

    // Borrowed: pointsPdf creates and destroys it, and it must outlive this object.
    cairo_t* cr_;
    ContextPtr context_;
    TextBlock title_;
    std::vector<TextBlock> identity_;
    Row header_;
    std::vector<Row> rows_;
    std::string foot_;
    bool draw_ = false;
    int total_ = 0;
    int page_ = 1;
    double y_ = kTop;
};

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    // cairo hands over the PDF in pieces. The length is passed on because the data is binary and
    // may contain zero bytes.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string pointsPdf(const PointsList& list, const TextTable& texts) {
    std::string out;
    // The surface keeps the address of `out` and writes to it until it is finished, so the string
    // must stay in place until then.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(appendBytes, &out, kPageWidth, kPageHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, reportTitle(list, texts).c_str());
    cairo_t* cr = cairo_create(surface);
    {
        // The inner scope releases the layouts and the Pango context before the cairo context they
        // were made for is destroyed.
        Pages pages(cr, list, texts);
        // The total can be 0 here, as the foot that shows it is not drawn in this run.
        const int total = pages.run(false, 0);
        pages.run(true, total);
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the document, so `out` is complete only after this call.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return out;
}

std::string renderReport(const PointsList& list, ReportFormat format, const TextTable& texts) {
    switch (format) {
    case ReportFormat::Html: return pointsHtml(list, texts);
    case ReportFormat::Csv: return pointsCsv(list);
    case ReportFormat::Pdf: return pointsPdf(list, texts);
    }
    // Reached just for a value outside the enumeration.
    return {};
}

ReportSave saveReport(const fs::path& projectFolder, const fs::path& target, const TextTable& texts) {
    // The format is settled before the project is read, so a wrong extension is reported even when
    // the project could not be read either.
    const std::optional<ReportFormat> format = reportFormat(target);
    if (!format) return {ReportFault::Format, Status::failure(text::kReportExtension, {target.string()})};
    PointsList list;
    if (const Status s = readPointsList(projectFolder, list); !s) return {ReportFault::Project, s};
    // The whole report is built in memory before the writer is called, so no half-rendered
    // document reaches it.
    if (const Status s = writeFileAtomic(target, renderReport(list, *format, texts)); !s) return {ReportFault::Write, s};
    return {};
}

} // namespace telvari::analysis
