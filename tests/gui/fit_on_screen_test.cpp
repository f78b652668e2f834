// Every window on a scaled screen: run at 200 % on a 1920 x 1200 screen (see CMakeLists.txt),
// each window lies inside the screen's free area, and its OK and Cancel are on the screen and
// in view, not scrolled away.
#include "WindowViews.h"

#include <QPixmap>
#include <QScreen>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

class FitOnScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Misplaced windows and buttons are collected and reported together at the end, so one run
    // names each of them; a window that fails to show ends the test at once.
    void everyWindowInsideTheScreen() {
        // A run at ratio 1 fails here rather than passing without having tested scaling.
        QVERIFY2(qApp->primaryScreen()->devicePixelRatio() > 1.0, "runs on a scaled screen only");
        EveryWindowFixture f;
        QStringList outside;
        for (const WindowView& view : everyWindowView(*f.app)) {
            QVERIFY2(f.show(view), qPrintable(view.name));
            const QRect free = view.window->screen()->availableGeometry();
            // frameGeometry counts the title bar and borders, which geometry() would leave out.
            if (!free.contains(view.window->frameGeometry()))
                outside << QStringLiteral("%1: the window %2 is not inside %3")
                               .arg(view.name, toString(view.window->frameGeometry()), toString(free));
            for (const char* name : {"Btn_OK", "Btn_Cancel"}) {
                const QWidget* b = view.window->findChild<QWidget*>(QString::fromLatin1(name));
                // A window that lacks the button, or hides it on purpose, is no failure.
                if (!b || !b->isVisibleTo(view.window)) continue;
                const QRect onScreen(b->mapToGlobal(QPoint(0, 0)), b->size());
                // A button scrolled partly out of its area can still have a rectangle inside the
                // screen, but its visible region is then smaller than its own rectangle.
                if (!free.contains(onScreen) || b->visibleRegion().boundingRect() != b->rect())
                    outside << QStringLiteral("%1: %2 at %3 is not wholly in view on %4")
                                   .arg(view.name, QString::fromLatin1(name), toString(onScreen), toString(free));
            }
            const QByteArray dir = qgetenv("TELVARI_SCREENSHOT_DIR");
            // Window 0 stands for the whole screen, so the picture shows the window in its place.
            if (!dir.isEmpty())
                view.window->screen()->grabWindow(0).save(QDir(QString::fromLocal8Bit(dir)).filePath(view.name + "-200.png"));
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join('\n')));
    }

private:
    static QString toString(const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
};

QTEST_MAIN(FitOnScreenTest)
#include "fit_on_screen_test.moc"
