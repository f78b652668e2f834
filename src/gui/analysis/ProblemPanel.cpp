/*
 * Lists the problems of the open project and passes an activated one to `openAt`. refresh()
 * collects them, and setProblems() loads them into the model, renews the file filter and the
 * title, and restores the choice. The view's indexes count rows of filter_, while the model and
 * problem() count rows of the full list, so each crossing goes through mapToSource() or
 * mapFromSource(). Changing a filter touches only the proxy; the model keeps the whole list.
 */
#include "analysis/ProblemPanel.h"

#include "analysis/ProblemModel.h"
#include "app/Shell.h"
#include "common/Look.h"
#include "i18n/TextTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace telvari::gui {
namespace {

using analysis::Problem;
using analysis::Severity;

constexpr int kTitleText = 10264; // project, errors, warnings
constexpr int kAllFilesText = 10274;
constexpr int kAllSeveritiesText = 10275;
constexpr int kCheckAgainText = 10276;
constexpr int kHintText = 10277;

} // namespace

ProblemPanel::ProblemPanel(Shell& shell, Opener openAt, QWidget* parent)
    : QWidget(parent, Qt::Window), shell_(shell), openAt_(std::move(openAt)) {
    setObjectName(QStringLiteral("ProblemPanel"));
    applyWindowLook(this);
    model_ = new ProblemModel(shell_.texts, this);
    filter_ = new ProblemFilter(this);
    filter_->setSourceModel(model_);

    fileFilter_ = new QComboBox(this);
    fileFilter_->setObjectName(QStringLiteral("CB_Problem_File"));
    fileFilter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    severityFilter_ = new QComboBox(this);
    severityFilter_->setObjectName(QStringLiteral("CB_Problem_Severity"));
    // Three blanks that Set_Lang() fills in. applyFilter() goes by position, so 0, 1 and 2 must
    // stay all, errors and warnings.
    severityFilter_->addItems({QString(), QString(), QString()});
    checkAgain_ = makeButton(this, "Btn_CheckAgain", 0, 0, 120, 26);
    checkAgain_->setMinimumSize(120, 26);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("LV_Problems"));
    view_->setModel(filter_);
    // Enabling sorting sorts at once by the header's current section, so the sortByColumn() call
    // has to come after it.
    view_->setSortingEnabled(true);
    view_->sortByColumn(-1, Qt::AscendingOrder); // the check's own order until a header is clicked
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->horizontalHeader()->setStretchLastSection(false);
    view_->horizontalHeader()->setSectionResizeMode(ProblemModel::MessageCol, QHeaderView::Stretch);
    // The 0 marks the message column, which stretches and gets no fixed width.
    const int widths[ProblemModel::kColumns] = {70, 120, 160, 45, 110, 0, 170};
    for (int c = 0; c < ProblemModel::kColumns; ++c)
        if (widths[c]) view_->setColumnWidth(c, widths[c]);

    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("L_Problem_Hint"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(fileFilter_);
    filters->addWidget(severityFilter_);
    filters->addStretch();
    filters->addWidget(checkAgain_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(view_);
    layout->addWidget(hint_);
    resize(1040, 440);

    // Connected after the severity items are added, so building the panel does not run the filter.
    connect(fileFilter_, &QComboBox::currentIndexChanged, this, &ProblemPanel::applyFilter);
    connect(severityFilter_, &QComboBox::currentIndexChanged, this, &ProblemPanel::applyFilter);
    connect(checkAgain_, &QPushButton::clicked, this, &ProblemPanel::refresh);
    connect(view_, &QAbstractItemView::activated, this, &ProblemPanel::open);
    Set_Lang();
}

void ProblemPanel::refresh() {
    setProblems(shell_.projectOpen() ? analysis::collectProblems(shell_.projectFolder, shell_.texts)
                                     : std::vector<Problem>{});
}

void ProblemPanel::setProblems(std::vector<Problem> problems) {
    // The chosen problem stays chosen while it is still in the list.
    const QModelIndex current = filter_->mapToSource(view_->currentIndex());
    // Held as a copy, because loading the new list invalidates the index and replaces the record
    // behind it.
    std::optional<Problem> chosen;
    if (current.isValid()) chosen = model_->problem(current.row());
    model_->setProblems(std::move(problems));
    // Must run before the choice is mapped back, since the filter decides whether the problem has
    // a row in the view.
    fillFileFilter();
    setTitle();
    if (!chosen) return;
    const auto& list = model_->problems();
    // Compares whole problems, not rows, so one that moved from row 7 to row 4 is found again.
    const auto at = std::find(list.begin(), list.end(), *chosen);
    if (at == list.end()) return;
    const QModelIndex shown = filter_->mapFromSource(model_->index(static_cast<int>(at - list.begin()), 0));
    // The index is invalid when the filters hide the problem; then nothing is chosen here.
    if (shown.isValid()) view_->setCurrentIndex(shown);
}

void ProblemPanel::Set_Lang() {
    const TextTable& t = shell_.texts;
    severityFilter_->setItemText(0, qs(t[kAllSeveritiesText]));
    severityFilter_->setItemText(1, qs(t[ProblemModel::severityText(Severity::Error)]));
    severityFilter_->setItemText(2, qs(t[ProblemModel::severityText(Severity::Warning)]));
    severityFilter_->setAccessibleName(qs(t[ProblemModel::headerText(ProblemModel::SeverityCol)]));
    fileFilter_->setAccessibleName(qs(t[ProblemModel::headerText(ProblemModel::FileCol)]));
    // The box is empty until fillFileFilter() first runs, so there may be no entry to rename.
    if (fileFilter_->count() > 0) fileFilter_->setItemText(0, qs(t[kAllFilesText]));
    checkAgain_->setText(qs(t[kCheckAgainText]));
    // A text 110 pixels wide gives 134; one of 80 gives 104 and stays at 120.
    checkAgain_->setMinimumWidth(std::max(120, checkAgain_->fontMetrics().horizontalAdvance(checkAgain_->text()) + 24));
    hint_->setText(qs(t[kHintText]));
    model_->retranslate();
    // The problems are collected with the text table, so a visible panel collects them again after
    // a language change; a hidden one renews only its title.
    if (isVisible()) refresh();
    else setTitle();
}

void ProblemPanel::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier goes on to the base class, like the other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The files of the list in the order the check met them, after "all files"; the file
// chosen stays chosen while the list still has it.
void ProblemPanel::fillFileFilter() {
    // Index 0 is the entry for all files and -1 an empty box; neither counts as a chosen file.
    const QString chosen = fileFilter_->currentIndex() > 0 ? fileFilter_->currentText() : QString();
    QStringList files;
    for (const Problem& p : model_->problems()) {
        const QString f = qs(p.file);
        if (!files.contains(f)) files << f;
    }
    // Clearing and refilling change the index and would run applyFilter() on a half-filled box. It
    // is called once at the end instead, which also covers the case where the index ends up the
    // same.
    const QSignalBlocker block(fileFilter_);
    fileFilter_->clear();
    fileFilter_->addItem(qs(shell_.texts[kAllFilesText]));
    fileFilter_->addItems(files);
    // findText() gives -1 for a file that is no longer listed, and max() turns that into 0, all
    // files.
    fileFilter_->setCurrentIndex(std::max(0, fileFilter_->findText(chosen)));
    applyFilter();
}

void ProblemPanel::applyFilter() {
    std::optional<Severity> severity;
    if (severityFilter_->currentIndex() == 1) severity = Severity::Error;
    if (severityFilter_->currentIndex() == 2) severity = Severity::Warning;
    // Entry 0 is a translated label, not a file name, so it is passed on as an empty string.
    filter_->setFilter(fileFilter_->currentIndex() > 0 ? fileFilter_->currentText() : QString(), severity);
}

void ProblemPanel::setTitle() {
    const std::string pattern = shell_.texts[kTitleText];
    // The counts come from the model, not the proxy, so the title gives the totals whatever the
    // filters hide.
    const std::string args[] = {shell_.settings.projectName, std::to_string(model_->count(Severity::Error)),
                                std::to_string(model_->count(Severity::Warning))};
    setWindowTitle(qs(formatArgs(pattern, args)));
}

void ProblemPanel::open(const QModelIndex& index) {
    const QModelIndex source = filter_->mapToSource(index);
    if (!source.isValid() || !openAt_) return;
    // A copy: the page's OK checks the project again and replaces the list.
    const Problem problem = model_->problem(source.row());
    openAt_(problem);
}

} // namespace telvari::gui
