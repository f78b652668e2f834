/*
 * Shows the history of the open project as a list, with the differences between the chosen entry
 * and the project's present state below it. refresh() reads the entries and fills the list; each
 * change of selection leads to showChosen(), which compares and fills the lower table. List rows
 * and entries_ share their index, and chosen() relies on that. Restoring a kept save goes through
 * reportKept() and then reads the list again.
 */
#include "history/TFHistory.h"

#include "app/Shell.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "history/ProjectDiff.h"
#include "history/SaveWithHistory.h"
#include "i18n/TextTable.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace telvari::gui {
namespace {

constexpr int kTitleText = 10506; // project
constexpr int kListHeaders[] = {10507, 10508, 10509};
constexpr int kKeptText = 10510;
constexpr int kLoadedText = 10511;
constexpr int kExitCodeText = 10512; // code
constexpr int kNotEndedText = 10513;
constexpr int kUnreadableText = 10514;
constexpr int kRestoreText = 10515;
constexpr int kRestoreQuestion = 10516; // file
constexpr int kCloseText = 10517;
constexpr int kDiffHeaders[] = {10518, 10519, 10520, 10521, 10522, 10523};
constexpr int kNoDifferenceText = 10525;
constexpr int kDifferencesText = 10526; // count
constexpr int kFirmwareOnlyText = 10527;
constexpr int kNotComparedText = 10528; // reason

// What a cell held before and what it holds now.
const QColor kOldColour(0xFF, 0xD0, 0xD0);
const QColor kNewColour(0xC8, 0xF5, 0xC8);

QTableWidget* makeTable(QWidget* parent, const char* name, int columns) {
    auto* table = new QTableWidget(0, columns, parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // The row height follows the font: a font 16 pixels high gives rows of 22.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// The item has no owner until setItem() hands it to a table, which then deletes it.
QTableWidgetItem* cell(const std::string& text) { return new QTableWidgetItem(qs(text)); }

} // namespace

TFHistory::TFHistory(Shell& shell, Prompter& prompter, QWidget* parent)
    : QDialog(parent), shell_(shell), prompter_(prompter) {
    setObjectName(QStringLiteral("FHistory"));
    applyWindowLook(this);
    list_ = makeTable(this, "LV_History", 3);
    list_->setColumnWidth(0, 170);
    list_->setColumnWidth(1, 220);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("L_History_Diff"));
    summary_->setTextFormat(Qt::PlainText);
    diff_ = makeTable(this, "SG_History_Diff", 6);
    // Five widths for six columns: the last one, the new value, stretches over what remains.
    const int widths[] = {170, 170, 50, 150, 160};
    for (int c = 0; c < 5; ++c) diff_->setColumnWidth(c, widths[c]);
    restore_ = makeButton(this, "Btn_Restore", 0, 0, 110, 28);
    restore_->setMinimumSize(110, 28);
    close_ = makeButton(this, "Btn_Close", 0, 0, 110, 28);
    close_->setMinimumSize(110, 28);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(restore_);
    buttons->addStretch();
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 2);
    layout->addWidget(summary_);
    layout->addWidget(diff_, 3);
    layout->addLayout(buttons);
    resize(900, 560);

    connect(list_, &QTableWidget::itemSelectionChanged, this, &TFHistory::showChosen);
    connect(restore_, &QPushButton::clicked, this, &TFHistory::Btn_RestoreClick);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    // Runs last because it writes to both tables and both buttons and calls showChosen(), which
    // also needs the summary label.
    Set_Lang();
}

// Can be called while entries are listed: headers, captions and title are set again, and so are
// the result texts, the only list column made from the text table.
void TFHistory::Set_Lang() {
    const TextTable& t = shell_.texts;
    QStringList list, diff;
    for (int i : kListHeaders) list << qs(t[i]);
    for (int i : kDiffHeaders) diff << qs(t[i]);
    list_->setHorizontalHeaderLabels(list);
    diff_->setHorizontalHeaderLabels(diff);
    restore_->setText(qs(t[kRestoreText]));
    close_->setText(qs(t[kCloseText]));
    setTitle();
    for (int r = 0; r < list_->rowCount() && r < static_cast<int>(entries_.size()); ++r)
        list_->item(r, 2)->setText(resultText(entries_[static_cast<std::size_t>(r)]));
    // The summary also holds translated text, so the comparison is run again for the current
    // entry.
    showChosen();
}

void TFHistory::setTitle() {
    setWindowTitle(qs(formatArgs(shell_.texts[kTitleText], std::vector<std::string>{shell_.settings.projectName})));
}

// The order of the tests matters: a kept save is settled before any load result is looked at, and
// a missing exit code is ruled out before it is dereferenced. An exit code of 0 gives the loaded
// text, while 3 gives the exit code text with "3" in it.
QString TFHistory::resultText(const history::Entry& e) const {
    const TextTable& t = shell_.texts;
    if (e.kind == history::Entry::Kind::Save) return qs(t[kKeptText]);
    if (!e.readable) return qs(t[kUnreadableText]);
    if (!e.exitCode) return qs(t[kNotEndedText]);
    if (*e.exitCode == 0) return qs(t[kLoadedText]);
    return qs(formatArgs(t[kExitCodeText], std::vector<std::string>{std::to_string(*e.exitCode)}));
}

// Reads the history afresh and selects the first entry. Without an open project the list is
// emptied. Pointers from an earlier chosen() are invalid afterwards, since entries_ is replaced.
void TFHistory::refresh() {
    setTitle();
    entries_ = shell_.projectOpen() ? history::listHistory(shell_.projectFolder) : std::vector<history::Entry>{};
    // Changing the row count or the selection would otherwise run showChosen() while rows and
    // entries_ do not match yet. The block lasts to the end of the method, which is why
    // showChosen() is called by hand below.
    const QSignalBlocker quiet(list_);
    list_->setRowCount(static_cast<int>(entries_.size()));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const history::Entry& e = entries_[i];
        const int r = static_cast<int>(i);
        list_->setItem(r, 0, cell(history::readableStamp(e.stamp)));
        list_->setItem(r, 1, cell(e.kind == history::Entry::Kind::Save ? e.file : e.address));
        list_->setItem(r, 2, new QTableWidgetItem(resultText(e)));
    }
    if (!entries_.empty()) list_->selectRow(0);
    showChosen();
}

// Returns null when nothing is chosen. The current row can remain set after the selection is
// cleared, so the selection is checked as well. The pointer leads into entries_ and holds only
// until the next refresh().
const history::Entry* TFHistory::chosen() const {
    const int r = list_->currentRow();
    if (r < 0 || r >= static_cast<int>(entries_.size()) || list_->selectedItems().isEmpty()) return nullptr;
    return &entries_[static_cast<std::size_t>(r)];
}

// Clears the old comparison first, so that each early return leaves an empty table with at most a
// message above it.
void TFHistory::showChosen() {
    const history::Entry* e = chosen();
    // Only a kept save can be restored; a load leaves the button disabled, as does an empty
    // selection.
    restore_->setEnabled(e && e->kind == history::Entry::Kind::Save);
    diff_->setRowCount(0);
    summary_->clear();
    if (!e) return;
    const TextTable& t = shell_.texts;
    // A load without an image has nothing to compare with the project.
    if (e->kind == history::Entry::Kind::Load && e->image.empty()) {
        summary_->setText(qs(t[kFirmwareOnlyText]));
        return;
    }
    // A save's copy against its file now; a load's image against what the project compiles
    // to now, which is what a load would change on the device.
    const history::DiffResult r =
        e->kind == history::Entry::Kind::Save
            ? history::diffPaths(e->path, shell_.projectFolder / e->file, t)
            : history::diffPaths(e->image, shell_.projectFolder, t);
    // A failed comparison is reported with its reason, and must be told apart before the empty
    // list of differences is read as "no difference".
    if (!r.ok()) {
        summary_->setText(qs(formatArgs(t[kNotComparedText], std::vector<std::string>{r.error})));
        return;
    }
    if (r.differences.empty()) {
        summary_->setText(qs(t[kNoDifferenceText]));
        return;
    }
    summary_->setText(
        qs(formatArgs(t[kDifferencesText], std::vector<std::string>{std::to_string(r.differences.size())})));
    diff_->setRowCount(static_cast<int>(r.differences.size()));
    for (std::size_t i = 0; i < r.differences.size(); ++i) {
        const history::Difference& d = r.differences[i];
        const int row = static_cast<int>(i);
        // The order matches kDiffHeaders. A row number of 0 or less is left blank.
        const std::string cells[] = {d.file, d.grid, d.row > 0 ? std::to_string(d.row) : std::string(), d.column,
                                     d.oldValue, d.newValue};
        for (int c = 0; c < 6; ++c) diff_->setItem(row, c, cell(cells[c]));
        // The colours go on after the loop because item() returns null until setItem() has filled
        // the cell.
        diff_->item(row, 4)->setBackground(kOldColour);
        diff_->item(row, 5)->setBackground(kNewColour);
    }
}

void TFHistory::Btn_RestoreClick() {
    const history::Entry* e = chosen();
    // Checked here too, so the method does not depend on the button's enabled state.
    if (!e || e->kind != history::Entry::Kind::Save) return;
    const TextTable& t = shell_.texts;
    if (!prompter_.confirm(this, qs(formatArgs(t[kRestoreQuestion], std::vector<std::string>{e->file})))) return;
    // Two boxes can follow each other: reportKept() warns when no version was kept, then an error
    // appears if the restore itself failed.
    if (const Status s = reportKept(this, shell_, prompter_,
                                    history::restore(shell_.projectFolder, *e, shell_.settings.historyKeep));
        !s)
        prompter_.error(this, qs(s.text(t)));
    // Runs after a failure as well, so the list shows what is in the history now. It replaces
    // entries_, so e must not be used after it.
    refresh();
}

} // namespace telvari::gui
