// The second floor for the start-up figure: a Qt window that draws one text label in the
// configurator's font, shown and processed. Against it the start-up figure leaves out what
// every application that draws text pays (loading a font face, shaping the first text).
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    // The windows' font as the configurator asks for it (Look.cpp).
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    window.setFont(font);
    QLabel label(QStringLiteral("New Configuration"), &window);
    label.move(16, 16);
    window.show();
    QApplication::processEvents();
    return 0;
}
