/*
 * Shows the chains as a tree and turns an activated item into a place on the DALI page. refresh()
 * rebuilds the tree from the project folder, and each item carries its kind, row, column and grid
 * as item data, so open() needs nothing but the item. A fault item at the end of a chain carries
 * the cell that holds the reference, not a row of its own. Set_Lang() sets the fixed texts and,
 * while the window is visible, runs refresh() because the item texts use the text table too.
 */
#include "analysis/ChainsView.h"

#include "analysis/Chains.h"
#include "analysis/PointsList.h"
#include "app/Shell.h"
#include "common/Look.h"
#include "i18n/TextTable.h"
#include "pages/dali/DaliAccess.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace telvari::gui {
namespace {

using namespace analysis::text;

// "5 hall": the function's number and mnemonic, or its Function when it has no mnemonic.
QString functionLabel(const analysis::FunctionChains& chains, int f) {
    // A negative number turns into a huge index here, so both range checks fail and just the
    // number is shown.
    const auto at = static_cast<std::size_t>(f);
    const std::string& mnemonic = at < chains.mnemonics.size() ? chains.mnemonics[at] : std::string();
    const std::string& name = at < chains.names.size() ? chains.names[at] : std::string();
    const std::string& shown = mnemonic.empty() ? name : mnemonic;
    return shown.empty() ? QString::number(f) : QString::number(f) + QLatin1Char(' ') + qs(shown);
}

// Row 0, the default, means the item has no cell to open, and open() ignores it. The column
// defaults to the one for function rows, so rule and fault items pass their own.
QTreeWidgetItem* item(QTreeWidgetItem* parent, const QString& text, ChainsView::Kind kind, int row = 0,
                      bool rulesGrid = false, int column = dali::FunFunction) {
    auto* i = new QTreeWidgetItem(parent, {text});
    i->setData(0, ChainsView::kKindRole, kind);
    i->setData(0, ChainsView::kRowRole, row);
    i->setData(0, ChainsView::kColumnRole, column);
    i->setData(0, ChainsView::kRulesGridRole, rulesGrid);
    return i;
}

// Loops and missing numbers stand out.
void markFault(QTreeWidgetItem* i) {
    i->setForeground(0, QColor(0xb0, 0x00, 0x00));
    QFont bold = i->font(0);
    bold.setBold(true);
    i->setFont(0, bold);
}

} // namespace

ChainsView::ChainsView(Shell& shell, Opener openAt, QWidget* parent)
    : QWidget(parent, Qt::Window), shell_(shell), openAt_(std::move(openAt)) {
    setObjectName(QStringLiteral("ChainsView"));
    applyWindowLook(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TV_Chains"));
    tree_->setColumnCount(1);
    tree_->setUniformRowHeights(true);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("L_Chains_Error"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #b00000"));
    error_->hide();
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("L_Chains_Hint"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(error_);
    layout->addWidget(tree_);
    layout->addWidget(hint_);
    resize(520, 560);
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* i) { open(i); });
    // Runs last because it writes to tree_ and hint_. The window is not visible yet, so no chains
    // are read here; that takes a refresh().
    Set_Lang();
}

void ChainsView::refresh() {
    // The chosen item's data is copied before clear(), which deletes the items and leaves this
    // pointer dangling. The parent's text is kept too, since the same function can stand under
    // several rules with the same kind and row.
    const QTreeWidgetItem* current = tree_->currentItem();
    const QVariant chosenKind = current ? current->data(0, kKindRole) : QVariant();
    const QVariant chosenRow = current ? current->data(0, kRowRole) : QVariant();
    const QString chosenParent = current && current->parent() ? current->parent()->text(0) : QString();

    tree_->clear();
    error_->hide();
    const TextTable& t = shell_.texts;
    setWindowTitle(qs(t[kChainsTitle]) + QStringLiteral(" - ") + qs(shell_.settings.projectName));
    if (!shell_.projectOpen()) return;
    const analysis::ChainsResult result = analysis::functionChains(shell_.projectFolder);
    // An error does not end the build: whatever chains came with it are still listed below the
    // message.
    if (!result.error.empty()) {
        error_->setText(qs(result.error));
        error_->show();
    }
    const analysis::FunctionChains& chains = result.chains;
    for (const analysis::RuleChain& rule : chains.rules) {
        QTreeWidgetItem* r = item(tree_->invisibleRootItem(), qs(formatArgs(t[kRule], std::array{std::to_string(rule.rule)})),
                                  RuleItem, rule.rule, true, dali::RuleFunction);
        for (const int f : rule.functions) item(r, functionLabel(chains, f), FunctionItem, f);
        // The end opens the cell that names where the chain goes: the last function's Next
        // Function, or the rule's own Function.
        const bool own = rule.functions.empty();
        const int row = own ? rule.rule : rule.functions.back();
        const int column = own ? int{dali::RuleFunction} : int{dali::FunNext};
        // Example: rule 3 runs 5 then 8, and 8 names 5 as its next function. The loop item then
        // names 5 but opens row 8, column FunNext, on the functions' grid. The !own test matters
        // because row indexes chains.next, which needs a function number.
        if (rule.end == analysis::ChainEnd::Loop && !own) {
            const int back = chains.next[static_cast<std::size_t>(row)];
            markFault(item(r, qs(formatArgs(t[kLoopBack], std::array{std::to_string(back)})), LoopItem, row, false, column));
            markFault(r);
        } else if (rule.end == analysis::ChainEnd::Missing) {
            // With no functions in the chain, the missing name is the rule's own, so `own` selects
            // the rules' grid; otherwise the last function's row is opened on the functions' grid.
            markFault(item(r, qs(formatArgs(t[kMissing], std::array{rule.missing})), MissingItem, row, own, column));
            markFault(r);
        }
    }
    if (!chains.unreached.empty()) {
        QTreeWidgetItem* group = item(tree_->invisibleRootItem(), qs(t[kUnreached]), UnreachedGroup);
        for (const int f : chains.unreached) item(group, functionLabel(chains, f), FunctionItem, f);
    }
    tree_->expandAll();

    // The chosen item again, when the project still has it.
    if (!chosenKind.isValid()) return;
    // Walks the tree from the top and stops at the first item whose kind, row and parent text all
    // match.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        QTreeWidgetItem* i = *it;
        const QString parent = i->parent() ? i->parent()->text(0) : QString();
        if (i->data(0, kKindRole) == chosenKind && i->data(0, kRowRole) == chosenRow && parent == chosenParent) {
            tree_->setCurrentItem(i);
            break;
        }
    }
}

void ChainsView::Set_Lang() {
    const TextTable& t = shell_.texts;
    tree_->setHeaderLabels({qs(t[kChainsHeader])});
    hint_->setText(qs(t[kChainsOpenHint]));
    if (isVisible()) refresh();
}

void ChainsView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChainsView::open(QTreeWidgetItem* i) {
    if (!i || !openAt_) return;
    const int row = i->data(0, kRowRole).toInt();
    // The unreached group has row 0 and ends here, so activating it opens nothing.
    if (row <= 0) return;
    analysis::Problem place;
    place.file = dali::kRulesFile;
    place.grid = i->data(0, kRulesGridRole).toBool() ? dali::kRulesSection : dali::kFunctionsSection;
    place.row = row;
    place.column = i->data(0, kColumnRole).toInt();
    openAt_(place);
}

} // namespace telvari::gui
