#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace telvari::gui {

// Asks where an export writes: the folder the dialog opens in, the name it proposes and its
// filter; the chosen path, or empty on Cancel. The caller asks its own overwrite question.
// Tests put a scripted answer in its place, as they do for the Prompter.
using SaveFileAsker =
    std::function<QString(QWidget* parent, const QString& folder, const QString& name, const QString& filter)>;

// The system's save dialog.
SaveFileAsker systemSaveFileAsker();

} // namespace telvari::gui
