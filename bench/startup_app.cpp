// Builds the whole configurator over a temporary program folder, shows the main window,
// processes what is pending and exits.
#include "app/Application.h"
#include "common/Prompter.h"

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    telvari::gui::MessageBoxPrompter prompter;
    {
        telvari::gui::Application configurator(folder.path().toStdString(), prompter, nullptr);
        configurator.mainWindow().show();
        QApplication::processEvents();
    }
    return 0;
}
