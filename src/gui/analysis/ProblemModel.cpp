/*
 * Holds the list of problems as a table model and gives it a proxy that filters and sorts. The
 * model makes cell texts on request, so the severity names and headers need only change signals
 * after a language change. The proxy reads the Problem records through problem() and sortsBefore()
 * rather than data(), which ties it to a ProblemModel as its source.
 */
#include "analysis/ProblemModel.h"

#include "common/Look.h"
#include "i18n/TextTable.h"

#include <algorithm>

namespace telvari::gui {
namespace {

using analysis::Problem;
using analysis::Severity;

} // namespace

ProblemModel::ProblemModel(const TextTable& texts, QObject* parent) : QAbstractTableModel(parent), texts_(texts) {}

void ProblemModel::setProblems(std::vector<Problem> problems) {
    // The reset makes views and the proxy drop the indexes they hold, so a caller that needs a row
    // afterwards has to find it again.
    beginResetModel();
    problems_ = std::move(problems);
    endResetModel();
}

int ProblemModel::count(Severity severity) const {
    return static_cast<int>(
        std::count_if(problems_.begin(), problems_.end(), [severity](const Problem& p) { return p.severity == severity; }));
}

bool ProblemModel::sortsBefore(int a, int b, int column) const {
    const Problem& p = problem(a);
    const Problem& q = problem(b);
    // Each case is a strict less-than: equal values give false both ways, as sorting requires.
    switch (column) {
    case SeverityCol: return p.severity < q.severity;
    case FileCol: return p.file < q.file;
    case SectionCol: return p.grid < q.grid;
    case RowCol: return p.row < q.row;
    case ColumnCol: return p.columnName < q.columnName;
    case MessageCol: return p.message < q.message;
    case CodeCol: return p.code < q.code;
    default: return false;
    }
}

void ProblemModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
    // Of the cells, only the severity names come from the text table. An empty list is skipped
    // because its last row would be -1.
    if (!problems_.empty()) emit dataChanged(index(0, SeverityCol), index(rowCount() - 1, SeverityCol));
}

int ProblemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(problems_.size());
}

int ProblemModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant ProblemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Problem& p = problems_[static_cast<std::size_t>(index.row())];
    const bool error = p.severity == Severity::Error;
    if (role == Qt::ForegroundRole && index.column() == SeverityCol)
        return error ? QColor(0xb0, 0x00, 0x00) : QColor(0x9a, 0x5b, 0x00);
    if (role == kSortRole) {
        if (index.column() == SeverityCol) return static_cast<int>(p.severity);
        // Row 0 sorts as a number here but is displayed as an empty cell. The remaining columns
        // fall through and sort as text.
        if (index.column() == RowCol) return p.row;
    }
    if (role != Qt::DisplayRole && role != kSortRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
    case SeverityCol: return qs(texts_[severityText(p.severity)]);
    case FileCol: return qs(p.file);
    case SectionCol: return qs(p.grid);
    case RowCol: return p.row > 0 ? QVariant(p.row) : QVariant();
    case ColumnCol: return qs(p.columnName);
    case MessageCol: return qs(p.message);
    case CodeCol: return qs(p.code);
    default: return {};
    }
}

QVariant ProblemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The range test comes before the cast, since headerText() adds the column to a base index:
    // RowCol, 3, gives 10268.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns) return {};
    return qs(texts_[headerText(static_cast<Column>(section))]);
}

ProblemFilter::ProblemFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(ProblemModel::kSortRole);
}

void ProblemFilter::setFilter(const QString& file, std::optional<Severity> severity) {
    file_ = file.toStdString();
    severity_ = severity;
    invalidateFilter();
}

bool ProblemFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const Problem& p = static_cast<const ProblemModel*>(sourceModel())->problem(sourceRow);
    return (file_.empty() || p.file == file_) && (!severity_ || p.severity == *severity_);
}

bool ProblemFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // Qt passes indexes of the source model here, so their rows are positions in the problem list.
    return static_cast<const ProblemModel*>(sourceModel())->sortsBefore(left.row(), right.row(), left.column());
}

} // namespace telvari::gui
