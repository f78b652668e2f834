/*
 * Writes a grid to a file and reads one back, started from a popup menu on the cells. Both
 * directions first commit the open cell editor and later ask table_ for the current grid, so
 * neither works on a stale view. An import reads, parses and, if lines were rejected, asks the
 * user; the grid is touched in the last step, inside one recordEdit call.
 */
#include "tables/TableMenu.h"

#include "app/Shell.h"
#include "common/AtomicFile.h"
#include "common/GridEdit.h"
#include "common/GridView.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "tables/TFImportReport.h"

#include <QFileInfo>
#include <QMenu>

#include <memory>

namespace telvari::gui {

using namespace tables::text;

TableMenu::TableMenu(GridView& view, Shell& shell, Prompter& prompter, std::function<tables::GridTable()> table,
                     std::string name)
    : view_(view), shell_(shell), prompter_(prompter), table_(std::move(table)), name_(std::move(name)) {}

void TableMenu::exportTable() {
    view_.commitOpenEditor();
    const TextTable& t = shell_.texts;
    QString file = prompter_.saveFileName(view_.window(), qs(shell_.projectFolder.string()), qs(name_ + ".csv"),
                                          qs(t[kFileFilter]));
    if (file.isEmpty()) return;
    // The suffix is added before the existence check, so the question is about the file really
    // written: "list" becomes "list.csv", while "list.txt" stays as it is.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".csv");
    // Text 905 is the configurator's question before a file is replaced.
    if (QFileInfo::exists(file) && !prompter_.confirm(view_.window(), qs(t[905]))) return;
    if (const Status s = writeFileAtomic(file.toStdString(), tables::exportTable(table_())); !s)
        prompter_.error(view_.window(), qs(s.text(t)));
}

bool TableMenu::importTable() {
    view_.commitOpenEditor();
    const TextTable& t = shell_.texts;
    const QString file = prompter_.openFileName(view_.window(), qs(shell_.projectFolder.string()), qs(t[kFileFilter]));
    if (file.isEmpty()) return false;
    std::string bytes;
    if (const Status s = readWholeFile(file.toStdString(), bytes); !s) {
        prompter_.error(view_.window(), qs(s.text(t)));
        return false;
    }
    const tables::GridTable table = table_();
    const std::string name = QFileInfo(file).fileName().toStdString();
    const tables::TableImport in = tables::readTable(bytes, table, name);
    // failure converts to false when it holds an error, like the Status results above, so this is
    // the branch for a file that could not be read as a table.
    if (!in.failure) {
        prompter_.error(view_.window(), qs(in.failure.text(t)));
        return false;
    }
    if (!in.rejected.empty()) {
        TFImportReport report(t, in, name, view_.window());
        // Declining the report returns before recordEdit, so the grid stays as it was and no edit
        // is recorded.
        if (!prompter_.choose(report)) return false;
    }
    // Applied to the same table object the file was parsed against; asking table_ again could give
    // a different one.
    view_.recordEdit([&](GridEdit&) { tables::applyImport(in, table); });
    view_.refreshCells();
    return true;
}

std::shared_ptr<TableMenu> addTableMenu(GridView& view, Shell& shell, Prompter& prompter, std::function<tables::GridTable()> table,
                  std::string name) {
    auto menu = std::make_shared<TableMenu>(view, shell, prompter, std::move(table), std::move(name));
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda holds a share of the menu object, and the view as context ends the connection,
    // and with it that share, when the view is destroyed. The shell is held by reference and must
    // outlive the view.
    QObject::connect(&view, &QWidget::customContextMenuRequested, &view, [&view, &shell, menu](const QPoint& at) {
        QMenu popup(&view);
        popup.setObjectName(QStringLiteral("PM_Table"));
        popup.addAction(qs(shell.texts[kExportTable]), [menu] { menu->exportTable(); });
        popup.addAction(qs(shell.texts[kImportTable]), [menu] { menu->importTable(); });
        popup.addSeparator();
        view.addEditEntries(popup);
        // The position arrives in viewport coordinates, so it is mapped from the viewport and not
        // from the view. exec returns after the popup has closed, which is why a local QMenu is
        // enough.
        popup.exec(view.viewport()->mapToGlobal(at));
    });
    return menu;
}

} // namespace telvari::gui
