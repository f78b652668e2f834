/*
 * Runs a table page from a TablePage model and a PageWindow description. The controls are built
 * once, at the first show, with a grid view over each of the model's grids; each later opening
 * reads the project again and reloads the model through FormShow. The row buttons act on the grid
 * in front, and OK checks the data, asks about losses and saves before it closes. The views point
 * into the model's grids, so the model has to outlive them.
 */
#include "pages/variants/TableForm.h"

#include "analysis/ProjectRules.h"
#include "app/Shell.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "history/SaveWithHistory.h"
#include "tables/ProjectTables.h"
#include "tables/TableMenu.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>

#include <algorithm>

namespace telvari::gui {

using namespace variants;

namespace {

constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 28;
// Indexed by the Button enum, like the captions below and the handlers in createControls; a change
// of order has to be made in all of them.
constexpr const char* kButtonNames[TableForm::kButtons] = {"Btn_OK",    "Btn_Cancel",  "Btn_DelRow",
                                                           "Btn_InsRow", "Btn_CopyRow", "Btn_PasteRow"};
// Starting captions. Set_Lang replaces those of the first `captioned` buttons, and the rest keep
// these.
constexpr const char* kButtonCaptions[TableForm::kButtons] = {"OK",         "Cancel",   "Delete Row",
                                                              "Insert Row", "Copy Row", "Paste Row"};

QStringList toQt(const std::vector<std::string>& texts) {
    QStringList out;
    for (const auto& t : texts) out << qs(t);
    return out;
}

// The width the window manager's frame adds to a window, as a window already on the screen
// shows it: `window` itself, or else the window that owns it; 0 while neither is shown.
int frameWidth(const QWidget* window) {
    // Climbs from the window to its owners until one is visible. With an outer width of 816 and an
    // inner width of 800, for example, the result is 16.
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w->isVisible()) return w->frameGeometry().width() - w->width();
    return 0;
}

// Falls back to the primary screen when the window has none, and to 0 when there is no screen at
// all.
int availableWidth(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 0;
}

} // namespace

// copied_ is sized through page_, so page_ has to stay declared before it in the class. The window
// description is held by reference and must outlive the form.
TableForm::TableForm(Shell& shell, Prompter& prompter, std::unique_ptr<TablePage> page, const PageWindow& window,
                     QWidget* parent)
    : PageDialog(shell.texts, prompter, parent), shell_(shell), prompter_(prompter), page_(std::move(page)),
      window_(window), copied_(page_->gridCount(), false) {
    setObjectName(QString::fromLatin1(window.objectName));
    applyWindowLook(this);
    makeFixedDialogFrame(this, window.width, window.height);
    if (window.sizeable) makeSizeable();
}

// Deleting the tab widget also deletes the tab pages and the views on them; without tabs the views
// are direct children and are deleted one by one. Qt takes a deleted child off its parent's list,
// so nothing is deleted twice.
TableForm::~TableForm() {
    // The grid views show the model's grids; they go before the model does, not with the
    // dialog's other children after it.
    if (tabs_) delete tabs_;
    else
        for (GridView* v : views_) delete v;
}

void TableForm::buildOnFirstShow() {
    // The screen a fixed window will stand on is known now, and the frame of the window it
    // opens over; a sizeable one is the user's to size.
    if (!window_.sizeable) setFixedSize(window_.clientWidth(frameWidth(this), availableWidth(this)), window_.height);
    // The bands are laid out from width() and height(), so the final size has to be set before
    // this; Set_Lang comes after it because it writes to the labels and buttons made here.
    createControls();
    Set_Lang();
}

void TableForm::createControls() {
    const TitleBand title = makeTitleBand(this, width());
    titleBand_ = title.band;
    L_SW_Desc = title.desc;

    // A single grid sits directly on the form, and tabs_ stays null; the other methods use that to
    // tell the two layouts apart.
    const bool tabbed = page_->gridCount() > 1;
    if (tabbed) {
        tabs_ = new QTabWidget(this);
        tabs_->setObjectName(QString::fromLatin1(window_.pageControl));
    }
    for (std::size_t g = 0; g < page_->gridCount(); ++g) {
        const GridDef& def = page_->gridDef(g);
        QWidget* holder = this;
        if (tabbed) {
            holder = new QWidget(tabs_);
            holder->setObjectName(QString::fromLatin1(def.tabName));
            tabs_->addTab(holder, QString());
        }
        auto* view = new GridView(shell_, prompter_, page_->grid(g), RowFamily::Plain, holder);
        view->setObjectName(QString::fromLatin1(def.name));
        view->setCellHelpers(def.cellHelpers);
        view->setRowClick(def.rowClick);
        if (def.enable.column >= 0)
            view->gridModel().setCheckReading(def.enable.column, [this, g](int row) { return page_->switchedOn(g, row); });
        // A series of positions leaves each row the bytes it takes.
        view->setSeriesStep([this, g](int row, int col) { return analysis::rowBytes(*page_, g, row, col); });
        views_.push_back(view);
        const PageDef& page = page_->definition();
        // The table's name is the file name without its extension, then the section, or the root
        // element where the grid has no section: a file rows.xml with section Read gives
        // rows_Read.
        const std::string name = std::filesystem::path(page.fileName()).stem().string() + "_" +
                                 (def.section ? def.section : page.root);
        // The table is obtained through a callback, so it is taken from the model when the menu
        // asks for it, not as it stands now, before the file is loaded.
        tableMenus_.push_back(
            addTableMenu(*view, shell_, prompter_, [this, g] { return tables::pageTable(*page_, g); }, name));
        applyColumnLooks(g);
    }

    QFrame* band = makeButtonBand(this, width(), height());
    void (TableForm::*const handlers[kButtons])() = {&TableForm::Btn_OKClick,     &TableForm::reject,
                                                     &TableForm::Btn_DelRowClick, &TableForm::Btn_InsRowClick,
                                                     &TableForm::Btn_CopyRowClick, &TableForm::Btn_PasteRowClick};
    // A page may show fewer buttons than the enum has; the entries not made stay null, and
    // Set_Lang skips them.
    for (int b = 0; b < window_.buttons.shown; ++b) {
        // The step of 118 is the button width of 110 plus a gap of 8, so the buttons start at 16,
        // 134, 252 and so on.
        buttons_[b] = makeButton(band, kButtonNames[b], 16 + 118 * b, 6, kButtonWidth, kButtonHeight);
        buttons_[b]->setText(QString::fromLatin1(kButtonCaptions[b]));
        connect(buttons_[b], &QPushButton::clicked, this, handlers[b]);
    }
    // A page's own buttons start at 16 + 118 * 6 = 724, even where fewer standard buttons are
    // shown.
    addBandButtons(band, 16 + 118 * kButtons);
    // Set only after the title band and the views exist, because resizeEvent takes a non-null
    // buttonBand_ as the sign that placeControls can run.
    buttonBand_ = band;
    placeControls();
}

void TableForm::placeControls() {
    const int w = width(), h = height();
    titleBand_->setGeometry(0, 0, w, kTitleBandHeight);
    buttonBand_->setGeometry(0, h - kButtonBandHeight, w, kButtonBandHeight);
    // The grids get the height left between the two bands; this has to be worked out again at each
    // change of size.
    const QRect area(0, kTitleBandHeight, w, h - kTitleBandHeight - kButtonBandHeight);
    if (!tabs_) {
        views_.front()->setGeometry(area);
        return;
    }
    tabs_->setGeometry(area);
    // The tab bar and the frame take their share of the control.
    for (GridView* v : views_) v->setGeometry(0, 0, area.width() - 6, area.height() - 28);
}

// Called from the constructor, after the fixed frame was set, so the size limits below replace the
// fixed ones. Changing window flags hides a visible window, which does no harm before the first
// show.
void TableForm::makeSizeable() {
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // As narrow as the band's six buttons allow, as high as the page was laid out.
    setMinimumSize(std::min(16 + 118 * kButtons - 8 + 16, window_.width), window_.height);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(window_.width, window_.height);
}

void TableForm::resizeEvent(QResizeEvent* event) {
    PageDialog::resizeEvent(event);
    // A resize can arrive before the first show has built the bands, when there is nothing to
    // place.
    if (buttonBand_) placeControls();
}

void TableForm::applyColumnLooks(std::size_t g) {
    const GridDef& def = page_->gridDef(g);
    for (std::size_t c = 0; c < def.columns.size(); ++c) {
        const ColumnDef& col = def.columns[c];
        // A colour of 0 stands for no colour and is passed as an invalid QColor; columns of data
        // check boxes are centred.
        views_[g]->setColumnLook(static_cast<int>(c), col.width, col.colour ? QColor(QRgb(col.colour)) : QColor(),
                                 col.editor == CellEditor::DataCheckBox ? Qt::AlignCenter : Qt::Alignment());
    }
}

void TableForm::addBandButtons(QFrame*, int) {}

void TableForm::beforeLoad() {}

void TableForm::Set_Lang() {
    if (!built()) return;
    const TextTable& t = shell_.texts;
    setWindowTitle(qs(t[page_->definition().captionText]));
    L_SW_Desc->setText(qs(t[window_.descText]));
    L_SW_Desc->adjustSize();
    const BandButtons& band = window_.buttons;
    for (int b = 0; b < kButtons; ++b) {
        if (!buttons_[b]) continue;
        // With captioned = 4 and firstCaption = 1102, buttons 0 to 3 take texts 1102 to 1105 and
        // the last two keep their English captions.
        if (b < band.captioned) buttons_[b]->setText(qs(t[band.firstCaption + b]));
        // A negative firstHint means the page has no button hints.
        if (band.firstHint >= 0) buttons_[b]->setToolTip(hintText(t[band.firstHint + b]));
    }
    // Done before the loop, so that the model already holds the new language when the views are
    // refreshed.
    page_->setTexts(t);
    for (std::size_t g = 0; g < views_.size(); ++g) {
        if (tabs_) tabs_->setTabText(static_cast<int>(g), qs(t[page_->gridDef(g).tabText]));
        const std::vector<std::string> hints = page_->hints(g, t);
        if (!hints.empty()) views_[g]->setHints(toQt(hints));
        views_[g]->refresh();
    }
}

void TableForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show made by the program reloads the page; restoring a minimised window must not
    // replace the user's edits with the file's contents.
    if (!event->spontaneous()) FormShow();
}

void TableForm::FormShow() {
    // The order matters: the project's other files are read first, then the page's hook runs, and
    // only then is the page's own file loaded.
    page_->readProject(shell_.files);
    beforeLoad();
    std::vector<int> rows;
    for (std::size_t g = 0; g < views_.size(); ++g) rows.push_back(page_->grid(g).rowCount());
    const Status loaded = page_->load(shell_.files[page_->definition().file]);
    // Kept for confirmSave, which asks before a file that was not read in full is replaced. The
    // page still opens after a failed load.
    unreadable_ = !loaded;
    // A row copied during an earlier opening can no longer be pasted through the button.
    copied_.assign(copied_.size(), false);
    for (std::size_t g = 0; g < views_.size(); ++g) {
        GridView* v = views_[g];
        // A page whose row count the project sets may come back with another count.
        if (page_->grid(g).rowCount() != rows[g]) {
            v->gridModel().gridReshaped();
            applyColumnLooks(g);
            v->refresh();
        }
        v->refreshCells();
        v->showGridCurrent();
    }
    if (tabs_) tabs_->setCurrentIndex(0);
    centreOnScreen(this);
    views_.front()->setFocus();
    markShownState();
    if (!loaded) errorAfterPaint(qs(loaded.text(shell_.texts)));
}

bool TableForm::keepsFile(std::string_view fileName) const { return fileName == page_->definition().fileName(); }

void TableForm::showProblem(const analysis::Problem& problem) {
    CheckedFile file;
    // sectionOf needs the page to turn a grid index into its section, which is how the problem
    // names its grid.
    file.page = page_.get();
    std::size_t g = 0; // a problem of the whole file: the first tab
    for (std::size_t i = 0; i < views_.size(); ++i)
        if (analysis::sectionOf(file, static_cast<int>(i)) == problem.grid) g = i;
    // The tab comes to the front before the cell is selected, so the cell is on a visible page.
    if (tabs_) tabs_->setCurrentIndex(static_cast<int>(g));
    showGridCell(*views_[g], problem.row, problem.column);
}

std::size_t TableForm::activeGrid() const { return tabs_ ? static_cast<std::size_t>(tabs_->currentIndex()) : 0; }

void TableForm::Btn_CopyRowClick() {
    const std::size_t g = activeGrid();
    views_[g]->copyRow();
    // The clipboard holds one row, so only the grid it came from may paste it.
    copied_.assign(copied_.size(), false);
    copied_[g] = true;
}

void TableForm::Btn_PasteRowClick() {
    const std::size_t g = activeGrid();
    // After a copy on tab 0 and then one on tab 1, only tab 1 passes true here; tab 0 passes
    // false.
    views_[g]->pasteRow(copied_[g]);
}

void TableForm::Btn_InsRowClick() {
    const std::size_t g = activeGrid();
    views_[g]->insertRow(page_->gridDef(g).insertMarksFirst);
}

void TableForm::Btn_DelRowClick() {
    const std::size_t g = activeGrid();
    // A true result ends the work here. Otherwise the question below is about the grid's current
    // row, whose number is appended as it is.
    if (views_[g]->deleteSelectedRows(false)) return;
    const int row = page_->grid(g).currentRow();
    if (!prompter_.confirm(this, qs(shell_.texts[page_->gridDef(g).deleteQuestion] + std::to_string(row)))) return;
    views_[g]->deleteRow(false);
}

bool TableForm::Controllo_dati() {
    if (const std::optional<CheckMessage> m = page_->Controllo_dati()) {
        prompter_.error(this, qs(m->format(shell_.texts)));
        return false;
    }
    return true;
}

// Asks in turn about each grid that reports a dropped row; the first refusal stops the save and
// leaves the page open. The question about an incomplete file comes last, and only if loading had
// failed.
bool TableForm::confirmSave() {
    const TextTable& t = shell_.texts;
    for (std::size_t g = 0; g < page_->gridCount(); ++g)
        if (const std::optional<DroppedRow> d = page_->droppedRow(g);
            d && !prompter_.confirm(this, qs(page_->droppedQuestion(g, *d, t))))
            return false;
    // A file the page could not read in full may still be repaired by hand.
    const std::string file[] = {page_->definition().fileName()};
    return !unreadable_ || prompter_.confirm(this, qs(formatArgs(t[msg::kReplaceIncomplete], file)));
}

void TableForm::Btn_OKClick() {
    // The check runs first, so the user is not asked to confirm losses for data that would be
    // refused anyway.
    if (!Controllo_dati() || !confirmSave()) return;
    const std::filesystem::path& file = shell_.files[page_->definition().file];
    // The write is passed as a callback for saveWithHistory to run. If it reports a failure, the
    // error is shown and the dialog stays open with the rows as typed.
    if (const Status s = saveWithHistory(this, shell_, prompter_, file, [&] { return page_->save(file); }); !s) {
        prompter_.error(this, qs(s.text(shell_.texts)));
        return;
    }
    unreadable_ = false;
    accept();
}

} // namespace telvari::gui
