#include "pages/variants/TFSNMP_Trap_Access.h"

#include "common/GridModel.h"
#include "common/GridView.h"

namespace telvari::gui {

namespace {
constexpr TableFormLayout kLayout{"FSNMP_Trap_Access", 1256, 337, 1901, "PageControl1",
                                  {1902, 1903, 1904, 1905, 1906, 1907}, {1910, 1911, 1912, 1913, 1914, 1915}};
} // namespace

TFSNMP_Trap_Access::TFSNMP_Trap_Access(Shell& shell, Prompter& prompter, QWidget* parent)
    : TableForm(shell, prompter, std::make_unique<variants::SnmpTrap>(), kLayout, parent) {
    makeSizeable();
}

void TFSNMP_Trap_Access::buildOnFirstShow() {
    TableForm::buildOnFirstShow();
    for (std::size_t g = 0; g < model().gridCount(); ++g) {
        GridModel& cells = gridView(g).gridModel();
        // A click on one Enable box changes one cell; renumbering then tells the whole grid,
        // which is not one cell and so does not come back here.
        connect(&cells, &QAbstractItemModel::dataChanged, this,
                [this, g, &cells](const QModelIndex& first, const QModelIndex& last) {
                    if (first != last || GridModel::gridCol(first) != 1) return;
                    values().Index_Row_Build(g);
                    cells.gridChanged();
                });
    }
}

} // namespace telvari::gui
