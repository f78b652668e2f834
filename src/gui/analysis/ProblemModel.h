#pragma once

#include "analysis/Problem.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <optional>
#include <vector>

namespace telvari {
class TextTable;
}

namespace telvari::gui {

// The problems of a project as a table, one problem a row. The display role shows the
// cells; the sort role gives the severity and the row as numbers.
class ProblemModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { SeverityCol, FileCol, SectionCol, RowCol, ColumnCol, MessageCol, CodeCol, kColumns };
    static constexpr int kSortRole = Qt::UserRole;
    // The text of a column's header, and of a severity's name.
    static constexpr int headerText(Column column) { return 10265 + column; }
    static constexpr int severityText(analysis::Severity s) { return s == analysis::Severity::Error ? 10272 : 10273; }

    explicit ProblemModel(const TextTable& texts, QObject* parent = nullptr);

    void setProblems(std::vector<analysis::Problem> problems);
    const std::vector<analysis::Problem>& problems() const { return problems_; }
    const analysis::Problem& problem(int row) const { return problems_.at(static_cast<std::size_t>(row)); }
    int count(analysis::Severity severity) const;
    // Whether problem a sorts before problem b by `column`: as the sort role reads them (the
    // severity and the row as numbers, the others as texts), without making a QString of
    // either at each comparison.
    bool sortsBefore(int a, int b, int column) const;
    // After a language change: the headers and the severity names.
    void retranslate();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TextTable& texts_;
    std::vector<analysis::Problem> problems_;
};

// The problems of one file, of one severity, or both; sorted as the sort role reads them.
class ProblemFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ProblemFilter(QObject* parent = nullptr);

    // An empty file name or no severity: every problem passes on that count.
    void setFilter(const QString& file, std::optional<analysis::Severity> severity);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    std::string file_;
    std::optional<analysis::Severity> severity_;
};

} // namespace telvari::gui
