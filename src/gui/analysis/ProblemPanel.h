#pragma once

#include "analysis/Problem.h"
#include "common/LanguageForm.h"

#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class ProblemFilter;
class ProblemModel;

// Every problem of the open project in one list: each page's check run to the end and the
// problems of the project as a whole. It stays open beside the main window; a double-click
// (or Enter) on a problem asks `openAt` to open its page there.
class ProblemPanel final : public QWidget, public LanguageForm {
    Q_OBJECT
public:
    using Opener = std::function<void(const analysis::Problem&)>;

    ProblemPanel(Shell& shell, Opener openAt, QWidget* parent = nullptr);

    // Checks the open project again; the list keeps its sort, filter and chosen problem.
    void refresh();
    // Shows the given problems, as a check would have found them.
    void setProblems(std::vector<analysis::Problem> problems);
    // The headers, filters and hint in the new language, and the messages checked again.
    void Set_Lang() override;

    QTableView& view() { return *view_; }
    ProblemModel& model() { return *model_; }
    ProblemFilter& filter() { return *filter_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyFilter();
    void fillFileFilter();
    void setTitle();
    void open(const QModelIndex& index);

    Shell& shell_;
    Opener openAt_;
    ProblemModel* model_;
    ProblemFilter* filter_;
    QComboBox* fileFilter_;
    QComboBox* severityFilter_;
    QPushButton* checkAgain_;
    QTableView* view_;
    QLabel* hint_;
};

} // namespace telvari::gui
