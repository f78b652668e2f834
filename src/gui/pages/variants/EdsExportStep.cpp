/*
 * Runs the EDS export from the save dialog to the written file. A cancelled dialog or a declined
 * question ends it silently; after that, the writer's status alone decides whether an error is
 * shown.
 */
#include "pages/variants/EdsExportStep.h"

#include "app/Shell.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "pages/variants/EdsExport.h"

#include <QFileInfo>
#include <QWidget>

namespace telvari::gui {

EdsExportStep::EdsExportStep(Shell& shell, Prompter& prompter, QWidget* parent)
    : QObject(parent), shell_(shell), prompter_(prompter), parent_(parent) {}

void EdsExportStep::Build_EDS_File() {
    const QString folder = qs(shell_.projectFolder.string());
    const QString proposed = qs(shell_.projectFolder.filename().string()) + QStringLiteral(".eds");
    QString file = prompter_.saveFileName(parent_, folder, proposed, QStringLiteral("Electronic Data Sheet (*.eds)"));
    if (file.isEmpty()) return;
    // The ending is completed before the existence test, so the test sees the name that is
    // written: "line" becomes "line.eds", while "line.txt" keeps its own ending.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".eds");
    if (QFileInfo::exists(file) && !prompter_.confirm(parent_, qs(shell_.texts[905]))) return;
    const Status s = variants::eds::Write_EDS_File(shell_.projectFolder, file.toStdString(),
                                                   shell_.texts);
    if (!s) prompter_.error(parent_, qs(s.text(shell_.texts)));
}

} // namespace telvari::gui
