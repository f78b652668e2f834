/*
 * Takes the MIB export from the save dialog, which proposes no name, to the written file, and
 * shows an error when the export's status is a failure.
 */
#include "pages/variants/SnmpMibExport.h"

#include "app/Shell.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "pages/variants/SnmpMib.h"

#include <QFileInfo>

namespace telvari::gui {

SnmpMibExport::SnmpMibExport(Shell& shell, Prompter& prompter)
    : shell_(shell), prompter_(prompter) {}

void SnmpMibExport::Export_MIB(QWidget* parent) {
    QString chosen = prompter_.saveFileName(parent, qs(shell_.projectFolder.string()), QString(),
                                            QStringLiteral("Management Information Base (*.mib)"));
    if (chosen.isEmpty()) return;
    // Done ahead of the existence test, which would otherwise miss an existing "plant.mib" when
    // the user typed just "plant".
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".mib");
    if (QFileInfo::exists(chosen) && !prompter_.confirm(parent, qs(shell_.texts[905]))) return;
    const Status s = variants::exportMib(shell_.projectFolder, chosen.toStdString(), shell_.texts);
    if (!s) prompter_.error(parent, qs(s.text(shell_.texts)));
}

} // namespace telvari::gui
