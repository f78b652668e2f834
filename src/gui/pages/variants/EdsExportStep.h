#pragma once

#include <QObject>

class QWidget;

namespace telvari {
class Shell;
}

namespace telvari::gui {

class Prompter;

// The main window's EDS step: asks where to save the CANopen EDS file of the open project
// and writes it, or shows why it cannot.
class EdsExportStep final : public QObject {
    Q_OBJECT
public:
    EdsExportStep(Shell& shell, Prompter& prompter, QWidget* parent);

    // The save dialog in the project folder, proposing the project's name with ".eds" (added
    // to a name typed without an ending), then the export; nothing when cancelled.
    void Build_EDS_File();

private:
    Shell& shell_;
    Prompter& prompter_;
    QWidget* parent_;
};

} // namespace telvari::gui
