#include "pages/variants/TFSNMP_Trap_Access.h"

#include "common/GridModel.h"
#include "common/GridView.h"

namespace telvari::gui {

TFSNMP_Trap_Access::TFSNMP_Trap_Access(Shell& shell, Prompter& prompter, std::unique_ptr<variants::SnmpTrap> page,
                                       const variants::PageWindow& window, QWidget* parent)
    : TableForm(shell, prompter, std::move(page), window, parent) {}

void TFSNMP_Trap_Access::buildOnFirstShow() {
    TableForm::buildOnFirstShow();
    for (std::size_t g = 0; g < values().gridCount(); ++g) {
        GridModel& cells = view(g).gridModel();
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
