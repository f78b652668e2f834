/*
 * Supplies an asker that opens the system's save dialog; the returned function captures nothing,
 * so it can be kept and called later.
 */
#include "common/SaveFileAsker.h"

#include <QDir>
#include <QFileDialog>

namespace telvari::gui {

SaveFileAsker systemSaveFileAsker() {
    return [](QWidget* parent, const QString& folder, const QString& name, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, QString(), QDir(folder).filePath(name), filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
}

} // namespace telvari::gui
