#pragma once

#include "analysis/Problem.h"
#include "common/LanguageForm.h"

#include <QWidget>

#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace telvari {
class Shell;
}

namespace telvari::gui {

// The function chain each enabled DALI rule of the open project starts, as a tree: a rule,
// then its functions in the order they run, then where the chain ends when it loops or names
// a function that is not there; after the rules, the functions no rule reaches. It stays open
// beside the main window; a double-click (or Enter) on a rule or a function asks `openAt` to
// open the DALI page on its row.
class ChainsView final : public QWidget, public LanguageForm {
    Q_OBJECT
public:
    using Opener = std::function<void(const analysis::Problem&)>;

    // Item data: what an item stands for, and the cell of the DALI page it opens (the
    // grid's column, on the rules' or the functions' grid).
    enum Kind { RuleItem = 1, FunctionItem, LoopItem, MissingItem, UnreachedGroup };
    static constexpr int kKindRole = Qt::UserRole;
    static constexpr int kRowRole = Qt::UserRole + 1;
    static constexpr int kColumnRole = Qt::UserRole + 2;
    static constexpr int kRulesGridRole = Qt::UserRole + 3;

    ChainsView(Shell& shell, Opener openAt, QWidget* parent = nullptr);

    // Reads the open project's chains again; the tree keeps the chosen item where it can.
    void refresh();
    void Set_Lang() override;

    QTreeWidget& tree() { return *tree_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(QTreeWidgetItem* item);

    Shell& shell_;
    Opener openAt_;
    QTreeWidget* tree_;
    QLabel* error_;
    QLabel* hint_;
};

} // namespace telvari::gui
