// Every window works from the keyboard alone: grids let Tab go, tabs switch with
// Ctrl+PageDown, buttons answer Alt+letter in every shipped language without a change to
// their texts, and each window opens on its first field.
#include "GuiTestSupport.h"

#include "app/Shell.h"
#include "app/TFSoftOptions.h"
#include "common/Look.h"
#include "common/GridModel.h"
#include "common/FocusRing.h"
#include "common/GridView.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/TFDALI_Access.h"
#include "pages/pargen/TFParGen.h"
#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"
#include "update/TFBoot.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

struct DaliKeys : PlantPageFixture<TFDALI_Access> {
    DaliKeys() : PlantPageFixture(&Application::daliAccess) {}
    dali::DaliAccess& values() { return page().values(); }
    void focusGrid(const char* name, int row, int col) {
        auto* g = w<GridView>(name);
        g->setCurrentIndex(g->gridModel().cellIndex(row, col));
        g->setFocus();
        QTRY_VERIFY(g->hasFocus());
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
};

// The text buttons a window shows now, with the key each answers.
QStringList buttonKeys(QWidget* window) {
    QStringList keys;
    for (const QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisibleTo(window) && !b->text().isEmpty())
            keys << b->objectName() + "=" + b->shortcut().toString(QKeySequence::PortableText);
    return keys;
}

} // namespace

class KeyboardAccessTest : public QObject {
    Q_OBJECT

private slots:
    void tabLeavesEveryGrid() {
        DaliKeys f;
        f.open();
        f.w<QTabWidget>("PC_DALI")->setCurrentIndex(TFDALI_Access::SetAccess);
        f.focusGrid("ASG", 3, 2);
        // Arrows move between cells; Tab and Ctrl+Tab go on to the buttons, Shift+Tab back.
        QTest::keyClick(f.focus(), Qt::Key_Right);
        QCOMPARE(f.values().rules.currentCol(), 3);
        QTest::keyClick(f.focus(), Qt::Key_Tab);
        QCOMPARE(f.focus(), f.w("Btn_OK"));
        QTest::keyClick(f.focus(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f.focus(), f.w("ASG"));
        QTest::keyClick(f.focus(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(f.focus(), f.w("Btn_OK"));
        QCOMPARE(f.values().rules.currentRow(), 3);

        // Ctrl+PageDown and Ctrl+PageUp switch the tabs from inside a grid.
        f.focusGrid("ASG", 3, 2);
        QTest::keyClick(f.focus(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(f.w<QTabWidget>("PC_DALI")->currentIndex(), int(TFDALI_Access::Functions));
        QTest::keyClick(f.focus(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(f.w<QTabWidget>("PC_DALI")->currentIndex(), int(TFDALI_Access::SetAccess));

        // Tab in an open cell editor keeps what was typed and leaves the grid too.
        f.w<QTabWidget>("PC_DALI")->setCurrentIndex(TFDALI_Access::Functions);
        f.focusGrid("ACG", 2, dali::FunMnemonic);
        QTest::keyClick(f.focus(), 'h');
        QTest::keyClicks(f.focus(), "all");
        QVERIFY(qobject_cast<QLineEdit*>(f.focus()));
        QTest::keyClick(f.focus(), Qt::Key_Tab);
        QCOMPARE(f.values().functions.text(2, dali::FunMnemonic), "hall");
        QCOMPARE(f.focus(), f.w("Btn_OK"));
    }

    void buttonsAnswerAltLetters_data() { shippedLanguageRows(); }
    void buttonsAnswerAltLetters() {
        QFETCH(QString, language);
        DaliKeys f;
        f.restartIn(language);
        QCOMPARE(f.app->shell().settings.language, language.toStdString());
        const TextTable& t = f.app->shell().texts;

        // Every text button of every window has a key of its own, and the texts stay the
        // table's.
        f.app->boot().Form_Type = TFBoot::kEthernetForm;
        for (QDialog* window : std::initializer_list<QDialog*>{&f.app->softOptions(), &f.app->parGen(), &f.app->daliAccess(),
                                                               &f.app->boot(), &f.app->newProject(), &f.app->openConf()}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            if (window == &f.page()) f.w<QTabWidget>("PC_DALI")->setCurrentIndex(TFDALI_Access::SetAccess);
            const QStringList keys = buttonKeys(window);
            QVERIFY(!keys.isEmpty());
            QStringList seen;
            for (const QString& entry : keys) {
                const QString key = entry.section('=', 1);
                QVERIFY2(key.startsWith(QStringLiteral("Alt+")) && key.size() == 5, qPrintable(entry));
                QVERIFY2(!seen.contains(key), qPrintable(keys.join(' ')));
                seen << key;
            }
            window->hide();
        }
        f.open();
        QCOMPARE(f.w<QPushButton>("Btn_OK")->text(), qs(t[602]));
        QCOMPARE(f.w<QPushButton>("Btn_Cancel")->text(), qs(t[603]));

        // The key acts as a click: Alt+<Insert Row's letter> inserts a row on Set Access.
        f.w<QTabWidget>("PC_DALI")->setCurrentIndex(TFDALI_Access::SetAccess);
        f.focusGrid("ASG", 1, 2);
        f.values().rules.setText(1, dali::RuleMnemonic, "first");
        const QKeySequence insert = f.w<QPushButton>("Btn_InsRow")->shortcut();
        QTest::keySequence(f.focus(), insert);
        // The button shows its press before it acts, as a click by mouse does.
        QTRY_COMPARE(f.values().rules.text(2, dali::RuleMnemonic), "first");
        QCOMPARE(f.w<QPushButton>("Btn_InsRow")->text(), QStringLiteral("Insert Row"));
    }

    void focusShowsAsARing() {
        DaliKeys f;
        f.open();
        f.page().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page()));
        const auto contrast = [](const QColor& a, const QColor& b) {
            const auto luminance = [](const QColor& c) {
                const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
                return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
            };
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        // Around a button: two rings of pixels just outside it, in a colour that stands out
        // 3:1 against the band; the button itself keeps its look.
        QWidget* ok = f.w("Btn_OK");
        const QImage before = f.page().grab().toImage();
        ok->setFocus();
        QTRY_VERIFY(ok->hasFocus());
        const QImage image = f.page().grab().toImage();
        const QPoint corner = ok->mapTo(&f.page(), QPoint(0, 0));
        const QColor band = before.pixelColor(corner - QPoint(2, 2));
        QVERIFY(contrast(kFocusRingColour, band) >= 3.0);
        for (const QPoint& at : {corner + QPoint(-2, 10), corner + QPoint(-3, 10), corner + QPoint(40, -2), corner + QPoint(40, -3)})
            QCOMPARE(image.pixelColor(at), kFocusRingColour);
        QCOMPARE(image.pixelColor(corner + QPoint(40, 14)), before.pixelColor(corner + QPoint(40, 14)));

        // In a grid: on the current cell, standing out 3:1 from the cell's own background,
        // selected (the highlight) or not (the column's colour).
        f.w<QTabWidget>("PC_DALI")->setCurrentIndex(TFDALI_Access::SetAccess);
        f.focusGrid("ASG", 2, dali::RuleMnemonic);
        auto* grid = f.w<GridView>("ASG");
        for (const bool selected : {true, false}) {
            if (!selected) grid->selectionModel()->clearSelection();
            QCOMPARE(grid->selectionModel()->isSelected(grid->currentIndex()), selected);
            const QRect cell = grid->visualRect(grid->currentIndex());
            const QImage cells = grid->viewport()->grab().toImage();
            const QColor inside = cells.pixelColor(cell.center() + QPoint(cell.width() / 3, 0));
            const QColor ring = selected ? kFocusRingOnSelection : kFocusRingColour;
            QVERIFY(contrast(ring, inside) >= 3.0);
            for (const QPoint& at : {cell.topLeft() + QPoint(0, 5), cell.topLeft() + QPoint(1, 5), cell.topRight() + QPoint(-1, 5)})
                QCOMPARE(cells.pixelColor(at), ring);
        }
    }

    void controlsNamedForAScreenReader() {
        DaliKeys f;
        f.open();
        // Check-box cells speak their column, row and state; grids are named by their tab.
        f.w<QTabWidget>("PC_DALI")->setCurrentIndex(TFDALI_Access::SetAccess);
        auto* grid = f.w<GridView>("ASG");
        QCOMPARE(grid->accessibleName(), QStringLiteral("Set Access"));
        const QModelIndex enable = grid->gridModel().cellIndex(3, dali::RuleEnable);
        QCOMPARE(enable.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Enable, row 3: on"));
        QVERIFY(grid->gridModel().setData(enable, Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(enable.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Enable, row 3: off"));
        f.values().rules.setText(2, dali::RuleMnemonic, "hall");
        QCOMPARE(grid->gridModel().cellIndex(2, dali::RuleMnemonic).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Mnemonic, row 2: hall"));
        // An open cell editor speaks for its cell.
        f.focusGrid("ASG", 2, dali::RuleMnemonic);
        QTest::keyClick(f.focus(), 'x');
        QCOMPARE(f.focus()->accessibleName(), QStringLiteral("Mnemonic, row 2"));
        f.page().reject();

        // Set Communication: the address bytes by row and place, fields by their labels,
        // the group buttons by what they do; the BACnet group's follow its caption.
        TFParGen& pargen = f.app->parGen();
        pargen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pargen));
        const auto name = [&pargen](const char* control) {
            return QAccessible::queryAccessibleInterface(pargen.findChild<QWidget*>(control))->text(QAccessible::Name).trimmed();
        };
        QCOMPARE(name("E_BACnetIP_IP1"), QStringLiteral("IP address, byte 1"));
        QCOMPARE(name("E_BACnetIP_SM2"), QStringLiteral("Subnet mask, byte 2"));
        QCOMPARE(name("E_BACnetIP_GAT4"), QStringLiteral("Gateway, byte 4"));
        QCOMPARE(name("E_BACnetIP_Port"), QStringLiteral("Port"));
        // A list's name is the item it shows; a reader finds its label through the relation.
        const auto labels = QAccessible::queryAccessibleInterface(pargen.findChild<QWidget*>("CB_BACnet_Type"))
                                ->relations(QAccessible::Label);
        QStringList labelTexts;
        for (const auto& [label, relation] : labels) labelTexts << label->text(QAccessible::Name).trimmed();
        QVERIFY2(labelTexts.contains(QStringLiteral("Type")), qPrintable(labelTexts.join('|')));
        QCOMPARE(name("Btn_Collapse_DALI"), QStringLiteral("Collapse DALI"));
        pargen.findChild<QComboBox*>("CB_BACnet_Type")->setCurrentIndex(1);
        QCOMPARE(name("E_BACnet_Ser_MaxMaster"), QStringLiteral("Max Master"));
        QCOMPARE(name("Btn_Expand_BACnet"), QStringLiteral("Expand Ethernet Update"));
        pargen.hide();
    }

    void windowsOpenOnTheirFirstField() {
        AppFixture f;
        QDir(f.folder.path()).mkpath("PROJECTS/Plant/bin");
        f.rememberProject("Plant");
        f.start();
        TFParGen& pargen = f.app->parGen();
        pargen.show();
        QVERIFY(QTest::qWaitForWindowActive(&pargen));
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(&pargen, "E_BACnetIP_IP1"));
        QCOMPARE(f.find<QLineEdit>(&pargen, "E_BACnetIP_IP1")->selectedText(),
                 f.find<QLineEdit>(&pargen, "E_BACnetIP_IP1")->text());
        pargen.reject();

        // The options open on the first language, which Space chooses (the question comes
        // first); the tabs' controls come before OK and Cancel.
        QVERIFY(QFile::copy(QStringLiteral(TELVARI_LANGUAGE_DIR "/Deutsch.lng"), f.path("LANGUAGE/Deutsch.lng")));
        TFSoftOptions& options = f.app->softOptions();
        options.show();
        QVERIFY(QTest::qWaitForWindowActive(&options));
        auto* first = f.find<QLabel>(&options, "L_L1");
        QCOMPARE(QApplication::focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Space);
        QCOMPARE(f.prompter.messages.size(), std::size_t(1));
        QCOMPARE(f.prompter.messages.front().kind, QStringLiteral("confirm"));
        f.find<QTabWidget>(&options, "PC_Options")->setCurrentIndex(2);
        f.find<QWidget>(&options, "CB_DoubleClick_Auto_Size")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(&options, "SE_History_Keep"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(&options, "Btn_OK"));
        options.reject();
    }
};

QTEST_MAIN(KeyboardAccessTest)
#include "keyboard_access_test.moc"
