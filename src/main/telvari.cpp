// The configurator's entry: no command-line arguments; the program folder is the
// executable's own folder.
#include "app/Application.h"
#include "common/Prompter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if ((!platform || !*platform) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fputs("telvari: no display found. Start it from a desktop session, or under a virtual one:\n"
                   "  xvfb-run -a ./telvari\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    telvari::gui::MessageBoxPrompter prompter;
    telvari::gui::Application configurator(QCoreApplication::applicationDirPath().toStdString(), prompter,
                                            [](const QUrl& url) { QDesktopServices::openUrl(url); });
    prompter.setTexts(&configurator.shell().texts);
    if (!configurator.startUpStatus())
        std::fprintf(stderr, "telvari: %s\n", configurator.startUpStatus().error().c_str());
    configurator.mainWindow().show();
    return app.exec();
}
