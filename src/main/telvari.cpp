// The configurator's entry: no command-line arguments; the program folder is the
// executable's own folder, and the build's layout says where the data lie.
#include "app/Application.h"
#include "app/Folders.h"
#include "common/Prompter.h"
#include "i18n/TextTable.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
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
    // Ties the windows to the menu entry and its icon (an installed icon; none when portable).
    QGuiApplication::setDesktopFileName(QStringLiteral("telvari"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("telvari")));
    telvari::gui::MessageBoxPrompter prompter;
    telvari::Folders folders;
    if (const telvari::Status s = telvari::Folders::of(telvari::buildLayout(),
                                                       QCoreApplication::applicationDirPath().toStdString(),
                                                       telvari::Environment::ofProcess(), folders);
        !s) {
        // No language can be read without the data folder: the message is in English.
        telvari::TextTable defaults;
        defaults.Set_Default_Texts();
        std::fprintf(stderr, "telvari: %s\n", s.error().c_str());
        prompter.setTexts(&defaults);
        prompter.error(nullptr, QString::fromStdString(s.text(defaults)));
        return 1;
    }
    telvari::gui::Application configurator(std::move(folders), prompter,
                                            [](const QUrl& url) { QDesktopServices::openUrl(url); });
    prompter.setTexts(&configurator.shell().texts);
    configurator.show();
    return app.exec();
}
