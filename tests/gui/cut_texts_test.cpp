// Every window in every shipped language shows its texts whole: no label, button or check
// box text is wider than its control, and no control runs past its window's edge.
#include "GuiTestSupport.h"

#include "app/TFSoftOptions.h"
#include "common/Look.h"
#include "pages/dali/TFDALI_Access.h"
#include "pages/pargen/TFParGen.h"
#include "update/TFBoot.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocument>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

// Starts at the parent, so a view is not counted as lying inside itself. Widgets within tables and
// lists are left out because the view places and sizes them.
bool insideItemView(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p)) return true;
    return false;
}

// horizontalAdvance() measures a string as a single line, so a text with line breaks is split and
// its longest line decides. An empty text gives 0.
int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Why the text of `w` does not show whole, or nothing.
QString cutText(const QWidget* w) {
    QString text;
    int needed = 0;
    // The plain case: the text has the area inside the control's margins. Branches that measure
    // with sizeHint() use the full width instead, because the hint already includes the margins.
    int room = w->contentsRect().width();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        text = label->text();
        if (text.isEmpty()) return {};
        if (label->wordWrap()) {
            // Wrapped labels grow downwards: judged by the height the text needs.
            if (label->heightForWidth(label->width()) > label->height())
                return QStringLiteral("needs %1 px of height, has %2").arg(label->heightForWidth(label->width())).arg(label->height());
            return {};
        }
        // Font metrics would count the tags of a rich text as letters. The label's own size hint
        // measures the text as it is laid out.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        needed = rich ? label->sizeHint().width() : widestLine(label->fontMetrics(), text);
        if (rich) room = label->width();
    } else if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
        text = box->text();
        // The hint takes in the tick box and its gap as well as the caption.
        needed = box->sizeHint().width();
        room = box->width();
    } else if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
        text = radio->text();
        needed = radio->sizeHint().width();
        room = radio->width();
    } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        text = button->text();
        QString shown = text;
        // A single & marks the shortcut letter and is not drawn, while && draws one. The pairs are
        // parked as character 1 so that removing the single ones cannot eat them: "A && &B"
        // becomes "A & B".
        shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QChar(1), QLatin1Char('&'));
        // An icon takes its own width plus 4 pixels of gap away from the caption.
        needed = widestLine(button->fontMetrics(), shown) + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    } else {
        return {};
    }
    if (needed > room) return QStringLiteral("\"%1\" needs %2 px, has %3").arg(text).arg(needed).arg(room);
    const QWidget* parent = w->parentWidget();
    // Both values are in the parent's coordinates, and right() is left + width - 1. In a parent
    // 200 wide the last column is 199, so a control at x = 100 with width 101 ends at 200 and runs
    // 1 px past.
    if (parent && w->geometry().right() > parent->rect().right())
        return QStringLiteral("\"%1\" runs %2 px past the edge of %3")
            .arg(text)
            .arg(w->geometry().right() - parent->rect().right())
            .arg(parent->objectName());
    return {};
}

// The cut texts of the window's controls as it shows now, every tab of its tab widgets in turn.
QStringList cutTexts(QWidget* window) {
    QStringList found;
    const auto scan = [&] {
        for (const QWidget* w : window->findChildren<QWidget*>()) {
            // isVisibleTo() asks whether the control would show if the window did. Controls on a
            // tab that is not in front do not count, which is why the tabs are turned below.
            if (!w->isVisibleTo(window) || insideItemView(w)) continue;
            const QString why = cutText(w);
            const QString entry = window->objectName() + "/" + w->objectName() + ": " + why;
            // Controls outside the tabs come up again in each scan, so an entry already found is
            // not added twice.
            if (!why.isEmpty() && !found.contains(entry)) found << entry;
        }
    };
    const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    scan();
    for (QTabWidget* tab : tabs) {
        const int current = tab->currentIndex();
        for (int i = 0; i < tab->count(); ++i) {
            tab->setCurrentIndex(i);
            scan();
        }
        // Put back so that the screenshot taken afterwards shows the window as it was opened.
        tab->setCurrentIndex(current);
    }
    return found;
}

} // namespace

class CutTextsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. The widths depend on the font, so a run with
    // some other fallback font would judge the layouts by the wrong measure.
    void initTestCase() {
        // The windows' font, as the program finds it: Verdana, else the sans font beside it.
        const QString family = QFontInfo(verdana(11)).family();
        QVERIFY2(family == QStringLiteral("Verdana") || family == QStringLiteral("DejaVu Sans"), qPrintable(family));
    }

    // Supplies one row per shipped language; noTextIsCut() then runs once for each row.
    void noTextIsCut_data() { shippedLanguageRows(); }
    void noTextIsCut() {
        QFETCH(QString, language);
        PlantPageFixture<TFDALI_Access> f(&Application::daliAccess);
        f.restartIn(language);
        QVERIFY(f.app->startUpStatus());
        // Makes sure the restart took the language; otherwise the same texts would be measured
        // over and over and pass under another name.
        QCOMPARE(f.app->shell().settings.language, language.toStdString());

        // Collected over the windows and checked at the end, so one run lists every cut text
        // instead of stopping at the first.
        QStringList cut;
        TFTelvarieFirmWare& main = f.app->mainWindow();
        main.show();
        // The announcement of a new version shows only when there is one.
        f.find<QLabel>(&main, "LL_Update")->show();
        // The update label has to be shown by now, since the scan skips hidden controls.
        cut << cutTexts(&main);
        saveScreenshot(&main, language + "-main");
        f.find<QLabel>(&main, "LL_Update")->hide();

        f.app->boot().Form_Type = TFBoot::kEthernetForm;
        // The windows have different classes, so the list needs QDialog* spelled out as its common
        // type.
        for (QDialog* window : std::initializer_list<QDialog*>{&f.app->softOptions(), &f.app->parGen(),
                                                               &f.app->daliAccess(), &f.app->boot()}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            cut << cutTexts(window);
            saveScreenshot(window, language + "-" + window->objectName());
            // Closed before the next one opens, so the dialogs are measured one at a time.
            window->reject();
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }
};

QTEST_MAIN(CutTextsTest)
#include "cut_texts_test.moc"
