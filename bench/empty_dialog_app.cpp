// The floor for the start-up figure: an empty Qt dialog shown and processed.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.show();
    QApplication::processEvents();
    return 0;
}
