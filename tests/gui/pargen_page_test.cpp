/*
 * Drives the Set Communication page of a running configurator through its controls and checks what
 * it shows, what it writes to ParGen.xml and what it reports. Each test builds its own PageFixture
 * and plants a file first where it needs one. It then calls open(), finds controls by object name,
 * and reads the outcome from the controls, the file on disk and the messages the prompter
 * recorded. Answers to a question have to be set before the click that raises it; with none set,
 * the answer is No. Layout is compared in exact pixels, so moving a control means changing numbers
 * here.
 */
#include "GuiTestSupport.h"

#include "app/Shell.h"
#include "pages/pargen/ParGen.h"
#include "pages/pargen/TFParGen.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

// A configurator with the project "Plant" open and its Set Communication page.
struct PageFixture : AppFixture {
    // start() comes last so that the project folder and the remembered project are in place when
    // the configurator comes up. ParGen.xml is not created here: a test that wants one writes it
    // before open().
    PageFixture() {
        QDir(folder.path()).mkpath("PROJECTS/Plant/bin");
        rememberProject("Plant");
        start();
    }
    TFParGen& page() { return app->parGen(); }
    QString file() const { return path("PROJECTS/Plant/ParGen.xml"); }
    void writeFile(const QByteArray& content) {
        QFile f(file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Gives an empty array when the file cannot be opened, so a missing file fails the caller's
    // comparison.
    QByteArray readFile() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Uses show(), which returns at once, so the test goes on and can click in the page. Calling
    // it again after the page closed reopens the same page object, and the stored values are read
    // afresh.
    void open() {
        page().show();
        QVERIFY(QTest::qWaitForWindowExposed(&page()));
        // Messages about the file come once the page is painted.
        QCoreApplication::processEvents();
    }
    // Keys go to the focus widget, which only an active window has.
    void activate() {
        page().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page()));
    }
    template <typename T = QWidget> T* w(const char* name) { return find<T>(&page(), name); }
    QLineEdit* edit(const char* name) { return w<QLineEdit>(name); }
    QComboBox* list(const char* name) { return w<QComboBox>(name); }
    QGroupBox* group(const char* name) { return w<QGroupBox>(name); }
    // QAbstractButton covers push buttons, tool buttons and check boxes alike. click() runs the
    // connected slots before it returns, so the result can be checked on the next line; on a
    // disabled button it does nothing.
    void click(const char* name) { w<QAbstractButton>(name)->click(); }
    // Sends a key to whichever control has the focus, as typing does.
    void type(const QString& keys) {
        // The focus widget is asked for again at each character, because a key may move the focus,
        // as "." does in the address edits.
        for (const QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
};

QString wrap(const QString& keys) {
    return "<Par_Gen>" + keys + "</Par_Gen>";
}

} // namespace

// QTest runs each private slot as one test. The fixture is a local of the slot, so its application
// ends with the test.
class ParGenPageTest : public QObject {
    Q_OBJECT

private slots:
    // With no ParGen.xml in the project the page shows the defaults and reports nothing; OK then
    // creates the file from them.
    void newProjectOpensWithDefaultsAndOkWritesThem() {
        PageFixture f;
        f.open();
        saveScreenshot(&f.page(), "pargen-bacnet-ip");
        QCOMPARE(f.page().size(), QSize(312, 596));
        QCOMPARE(f.page().windowTitle(), QStringLiteral("Set Communication"));
        QCOMPARE(f.list("CB_BACnet_Type")->currentText(), QStringLiteral("BACnet/IP"));
        QCOMPARE(f.list("CB_BACnet_Ser_Baud")->currentText(), QStringLiteral("57600"));
        QCOMPARE(f.list("CB_BACnet_Ser_Parity")->currentText(), QStringLiteral("NONE"));
        QCOMPARE(f.edit("E_BACnetIP_IP4")->text(), QStringLiteral("5"));
        QCOMPARE(f.edit("E_BACnetIP_Port")->text(), QStringLiteral("47808"));
        QVERIFY(!f.w<QCheckBox>("CB_BACnetIP_EN_GAT")->isChecked());
        // Filling the controls at opening must not count as a change, or Cancel would ask about
        // edits nobody made.
        QVERIFY(!f.page().Is_Change());

        f.click("Btn_OK");
        QVERIFY(!f.page().isVisible());
        QCOMPARE(f.page().result(), int(QDialog::Accepted));
        QVERIFY(f.prompter.messages.empty());
        pargen::ParGen saved;
        QVERIFY(saved.load(f.file().toStdString()));
        // The round trip shows that the saved values equal a default-constructed ParGen. The byte
        // check after it pins what a tolerant reader would let pass: the root comes first, with no
        // declaration, and no white space follows it.
        QVERIFY(saved == pargen::ParGen{});
        QVERIFY(f.readFile().startsWith("<Par_Gen><BACnet_IP1>192</BACnet_IP1>"));
    }

    void controlsStandWhereDesignedWithTheirTexts() {
        PageFixture f;
        f.open();
        // geometry() is relative to the parent widget, so the numbers of a control inside a group
        // count from the group's corner, not the page's. Down the page the boxes stack with gaps
        // of 6: 70 + 58 + 6 = 134, 134 + 312 + 6 = 452. The buttons follow 13 below the last box,
        // 452 + 90 + 13 = 555, and 555 + 28 + 13 gives the page height of 596.
        const struct {
            const char* name;
            QRect geometry;
            const char* text; // caption or title; nullptr: not checked
            const char* hint;
        } controls[] = {
            {"GB_BACnet_Type", {8, 70, 296, 58}, " BACnet Type ", nullptr},
            {"CB_BACnet_Type", {82, 21, 192, 22}, nullptr, nullptr},
            {"GB_BACnet", {8, 134, 296, 312}, " BACnet ", nullptr},
            {"E_BACnetIP_IP1", {16, 43, 60, 21}, nullptr, "Insert first byte of IP Address"},
            {"E_BACnetIP_IP4", {214, 43, 60, 21}, nullptr, "Insert fourth byte of IP Address"},
            {"E_BACnetIP_SM3", {148, 98, 60, 21}, nullptr, "Insert third byte of SubNet Mask"},
            {"CB_BACnetIP_EN_GAT", {16, 134, 257, 17}, "GATEWAY", "Enable/disable the Default Gateway"},
            {"E_BACnetIP_GAT2", {82, 154, 60, 21}, nullptr, "Insert second byte of Default Gateway"},
            {"E_BACnetIP_Port", {82, 188, 192, 21}, nullptr, nullptr},
            {"E_BACnet_Name_Station",
             {16, 242, 258, 21},
             nullptr,
             "Insert the Name of Station for BACnet Device"},
            {"E_BACnet_Dev_Ide", {148, 276, 126, 21}, nullptr, nullptr},
            {"GB_DALI", {8, 452, 296, 90}, " DALI ", nullptr},
            {"E_DALI_Console_Port",
             {148, 21, 126, 21},
             nullptr,
             "Insert the Port to use with software DALI Console"},
            {"CB_DALI_En_DALI2", {16, 58, 257, 17}, "Enable DALI 2", "Enable the DALI 2 protocol"},
            {"Btn_OK", {71, 555, 112, 28}, "OK", "Confirm and Save the current configuration"},
            {"Btn_Cancel", {192, 555, 112, 28}, "Cancel", "Exit and Discard the current configuration"},
            {"Btn_Collapse_DALI", {280, 10, 11, 11}, nullptr, "Collapse"},
        };
        // A nullptr hint or text skips that check only; existence, visibility and geometry are
        // checked for every row. QVERIFY2 prints the name, which tells which row failed.
        for (const auto& c : controls) {
            QWidget* control = f.w(c.name);
            QVERIFY2(control && control->isVisible(), c.name);
            QCOMPARE(control->geometry(), c.geometry);
            if (c.hint) QCOMPARE(control->toolTip(), QString::fromLatin1(c.hint));
            if (!c.text) continue;
            // A group box keeps its caption in title(), the others in text(). Only group boxes and
            // buttons may carry a text in the table, since anything else gives a null cast here;
            // labels are therefore checked separately below.
            if (auto* g = qobject_cast<QGroupBox*>(control))
                QCOMPARE(g->title(), QString::fromLatin1(c.text));
            else
                QCOMPARE(qobject_cast<QAbstractButton*>(control)->text(), QString::fromLatin1(c.text));
        }
        QCOMPARE(f.w<QLabel>("L_BACnet_Dev_Ident")->text(), QStringLiteral("Device Identifier"));
        QCOMPARE(f.w<QLabel>("L_BACnet_Dev_Ident")->pos(), QPoint(16, 279));
        QCOMPARE(f.w<QLabel>("L_SW_Desc")->text(), QStringLiteral("Set Communication Setting"));
        QCOMPARE(f.w<QLabel>("L_SW_Code")->text(), QStringLiteral("KV41508"));
        QVERIFY(!f.group("GB_BACnet_Serial")->isVisible());
        // Existence is checked along with visibility, so a control that was removed or renamed
        // fails here instead of passing as hidden.
        for (const char* hidden : {"CB_DALI_Disable_Scan", "E_DALI_TimeOut", "CB_DALI_Dimming_Mode",
                                   "L_DALI_Data_Point_ADV", "Btn_Expand_DALI"})
            QVERIFY2(f.w(hidden) && !f.w(hidden)->isVisible(), hidden);
        QCOMPARE(f.list("CB_BACnet_Ser_Baud")->count(), 6);
        QCOMPARE(f.list("CB_BACnet_Ser_Parity")->itemText(2), QStringLiteral("EVEN"));

        // Tab visits the controls in the designed order, skipping hidden ones.
        f.activate();
        // Setting the focus by hand makes each hop independent: one starts at the page's last
        // button, the other at the last edit of the BACnet group.
        f.w("Btn_Cancel")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("E_DALI_Console_Port"));
        f.w("E_BACnet_Dev_Ide")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Btn_Collapse_BACnet"));
    }

    // The page has to be laid out again within the index change itself, as no events are processed
    // between setCurrentIndex and the checks on geometry.
    void typeChangeRelaysThePageOutAtOnce() {
        PageFixture f;
        f.open();
        f.list("CB_BACnet_Type")->setCurrentIndex(1);
        saveScreenshot(&f.page(), "pargen-mstp");
        // The serial box pushes the rest down: 134 + 317 + 6 = 457 for GB_BACnet, 457 + 190 + 6 =
        // 653 for GB_DALI, 653 + 90 + 13 = 756 for the buttons, and 756 + 28 + 13 = 797 for the
        // page.
        QCOMPARE(f.page().size(), QSize(312, 797));
        QCOMPARE(f.group("GB_BACnet_Serial")->geometry(), QRect(8, 134, 296, 317));
        QCOMPARE(f.group("GB_BACnet")->geometry(), QRect(8, 457, 296, 190));
        // The same group box serves both types. For MS/TP it gets another title and shrinks from
        // 312 to 190, because the port, station name and device identifier rows are hidden.
        QCOMPARE(f.group("GB_BACnet")->title(), QStringLiteral(" Ethernet Update "));
        QCOMPARE(f.group("GB_DALI")->geometry(), QRect(8, 653, 296, 90));
        QCOMPARE(f.w("Btn_OK")->y(), 756);
        for (const char* row :
             {"L_BACnet_Port", "E_BACnetIP_Port", "E_BACnet_Name_Station", "E_BACnet_Dev_Ide"})
            QVERIFY2(!f.w(row)->isVisible(), row);
        QVERIFY(f.page().Is_Change());

        // Going back must restore size, title and rows completely, not just hide the serial box.
        f.list("CB_BACnet_Type")->setCurrentIndex(0);
        QCOMPARE(f.page().size(), QSize(312, 596));
        QVERIFY(!f.group("GB_BACnet_Serial")->isVisible());
        QVERIFY(f.edit("E_BACnet_Dev_Ide")->isVisible());
        QCOMPARE(f.group("GB_BACnet")->title(), QStringLiteral(" BACnet "));
    }

    void storedValuesOutsideTheListsAndLongNames() {
        PageFixture f;
        // Each value is one the controls cannot offer or would not take by typing. Type 2 lies
        // beyond the type list and baud index 9 beyond the six rates (0 to 5), the name has 19
        // characters where typing stops at 15, the port is empty, and "true" does not check the
        // gateway box.
        f.writeFile(wrap("<BACnet_Type>2</BACnet_Type><BACnet_Ser_Baudrate>9</BACnet_Ser_Baudrate>"
                         "<BACnet_NAME_STA>averyverylongname20</BACnet_NAME_STA><BACnet_PORT></BACnet_PORT>"
                         "<DALI_DISABLE_SCAN>1</DALI_DISABLE_SCAN><BACnet_EN_GAT>true</BACnet_EN_GAT>")
                        .toUtf8());
        f.open();
        // An index outside the list leaves the combo box with no selection, which is -1, instead
        // of falling back to the first entry.
        QCOMPARE(f.list("CB_BACnet_Type")->currentIndex(), -1);
        QCOMPARE(f.list("CB_BACnet_Ser_Baud")->currentIndex(), -1);
        QCOMPARE(f.page().size(), QSize(312, 797)); // laid out as MS/TP
        QCOMPARE(f.group("GB_BACnet")->title(), QStringLiteral(" Ethernet Update "));
        QCOMPARE(f.edit("E_BACnet_Name_Station")->text(), QStringLiteral("averyverylongname20"));
        QCOMPARE(f.edit("E_BACnetIP_Port")->text(), QString());
        QVERIFY(!f.w<QCheckBox>("CB_BACnetIP_EN_GAT")->isChecked());
        // Even though 2 and 9 turned into -1 in the lists, loading them does not mark the page as
        // changed.
        QVERIFY(!f.page().Is_Change());

        f.click("Btn_OK"); // the empty port is not checked: the MS/TP branch runs
        QVERIFY(f.prompter.messages.empty());
        const QByteArray saved = f.readFile();
        // The type and baud rate are written as the combo boxes' current index, so 2 and 9 come
        // back as -1. The long name, the empty port and the scan key, whose check box is hidden,
        // go through unchanged.
        for (const char* part :
             {"<BACnet_Type>-1</BACnet_Type>", "<BACnet_Ser_Baudrate>-1</BACnet_Ser_Baudrate>",
              "<BACnet_NAME_STA>averyverylongname20</BACnet_NAME_STA>", "<BACnet_PORT></BACnet_PORT>",
              "<DALI_DISABLE_SCAN>1</DALI_DISABLE_SCAN>", "<!--SW_VERSION = 1.107-->"})
            QVERIFY2(saved.contains(part), part);
    }

    // An XML declaration and comments may precede the root element, so a file that starts with
    // them must load like any other and not be reported as unreadable.
    void declarationAndCommentAheadOfTheRootKeepTheValues() {
        PageFixture f;
        const QByteArray stored = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- written by another tool -->\n" +
                                  wrap("<BACnet_IP1>10</BACnet_IP1><BACnet_IP4>77</BACnet_IP4><BACnet_PORT>47809</BACnet_PORT>"
                                       "<BACnet_NAME_STA>HallEast</BACnet_NAME_STA>")
                                      .toUtf8();
        f.writeFile(stored);
        f.open();
        // The recorded errors are joined into the failure message, so a failing run shows what the
        // page complained about.
        QVERIFY2(f.prompter.messages.empty(), qPrintable(f.prompter.errors().join('\n')));
        QCOMPARE(f.edit("E_BACnetIP_IP1")->text(), QStringLiteral("10"));
        QCOMPARE(f.edit("E_BACnetIP_IP4")->text(), QStringLiteral("77"));
        QCOMPARE(f.edit("E_BACnetIP_Port")->text(), QStringLiteral("47809"));
        QCOMPARE(f.edit("E_BACnet_Name_Station")->text(), QStringLiteral("HallEast"));
        saveScreenshot(&f.page(), "pargen-declaration-and-comment");

        // OK writes the values read, not the defaults.
        f.click("Btn_OK");
        QVERIFY2(!f.page().isVisible(), qPrintable(f.prompter.errors().join('\n')));
        // The file is written anew instead of being patched: it now begins with the root, so the
        // declaration and the comment ahead of it are gone while the values stay.
        QVERIFY(f.readFile().startsWith("<Par_Gen><BACnet_IP1>10</BACnet_IP1>"));
        QVERIFY(f.readFile().contains("<BACnet_PORT>47809</BACnet_PORT>"));
    }

    // Two edits are wrong at once, yet each OK reports one error: the address is checked first,
    // and Max Master is reached only after the address is repaired.
    void failedCheckKeepsThePageOpenAndWritesNothing() {
        PageFixture f;
        f.open();
        f.list("CB_BACnet_Type")->setCurrentIndex(1);
        f.edit("E_BACnetIP_IP1")->setText("abc");
        f.edit("E_BACnet_Ser_MaxMaster")->setText("0");
        f.click("Btn_OK");
        // The message names the group by its MS/TP title, "Ethernet Update", since the type was
        // switched above.
        QCOMPARE(f.prompter.errors(), QStringList{QStringLiteral(
                                          "Error Ethernet Update!! IP Address 1 must be between 0 and 255")});
        QVERIFY(f.page().isVisible());
        // The refused text stays in the edit so that the user can correct it.
        QCOMPARE(f.edit("E_BACnetIP_IP1")->text(), QStringLiteral("abc"));
        // The project had no ParGen.xml, so its absence proves that the failed check came before
        // any writing.
        QVERIFY(!QFile::exists(f.file()));

        f.edit("E_BACnetIP_IP1")->setText("10");
        f.click("Btn_OK");
        QCOMPARE(f.prompter.errors().last(),
                 QStringLiteral("Error BACnet!! Max Master must be between 1 and 127"));
        // 127 is the top of the allowed range and must pass. The error count staying at 2 shows
        // that the third OK added none.
        f.edit("E_BACnet_Ser_MaxMaster")->setText("127");
        f.click("Btn_OK");
        QCOMPARE(f.prompter.errors().size(), 2);
        QVERIFY(!f.page().isVisible());
        QVERIFY(f.readFile().contains("<BACnet_IP1>10</BACnet_IP1>"));
    }

    void cancelAsksOnlyAfterAChange() {
        PageFixture f;
        f.open();
        // Without a change Cancel closes the page and asks nothing.
        f.click("Btn_Cancel");
        QVERIFY(!f.page().isVisible());
        QVERIFY(f.prompter.messages.empty());

        // Typing and undoing still counts as a change.
        f.open();
        // The page notes that an edit took place and does not compare with the stored value, so
        // putting 47808 back does not clear the mark.
        f.edit("E_BACnetIP_Port")->setText("1");
        f.edit("E_BACnetIP_Port")->setText("47808");
        f.click("Btn_Cancel"); // answered No
        QVERIFY(f.page().isVisible());
        QCOMPARE(f.prompter.messages.size(), size_t(1));
        QCOMPARE(f.prompter.messages[0].kind, QStringLiteral("confirm"));
        QCOMPARE(f.prompter.messages[0].text, QStringLiteral("Do you want to exit without saving changes?"));

        // The same click now gets Yes: the page closes as Rejected and still no file is written.
        f.prompter.answers = {true};
        f.click("Btn_Cancel");
        QVERIFY(!f.page().isVisible());
        QCOMPARE(f.page().result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(f.file()));

        // A check-box click is a change too; what Cancel left is not shown again.
        f.open();
        f.click("CB_DALI_En_DALI2");
        QVERIFY(f.page().Is_Change());
        f.edit("E_BACnetIP_IP1")->setText("99");
        f.prompter.answers = {true};
        f.click("Btn_Cancel");
        // The page object is the same, so this opening must refill the controls: 192 instead of
        // 99, the DALI 2 box clear and the change mark reset.
        f.open();
        QCOMPARE(f.edit("E_BACnetIP_IP1")->text(), QStringLiteral("192"));
        QVERIFY(!f.w<QCheckBox>("CB_DALI_En_DALI2")->isChecked());
        QVERIFY(!f.page().Is_Change());
    }

    void dotMovesThroughTheAddressEdits() {
        PageFixture f;
        f.open();
        f.activate();
        QLineEdit* ip1 = f.edit("E_BACnetIP_IP1");
        ip1->setFocus();
        // The first key must replace the stored 192, not extend it.
        ip1->selectAll();
        // Each dot is swallowed and moves on to the next edit, where the following digits replace
        // what stood there. Four dots lead from the first address byte through IP2, IP3 and IP4
        // into the first mask byte, which receives 255.
        f.type("10.1.2.33.255");
        for (const auto& [name, text] : {std::pair{"E_BACnetIP_IP1", "10"},
                                         {"E_BACnetIP_IP2", "1"},
                                         {"E_BACnetIP_IP3", "2"},
                                         {"E_BACnetIP_IP4", "33"},
                                         {"E_BACnetIP_SM1", "255"}})
            QCOMPARE(f.edit(name)->text(), QString::fromLatin1(text));
        QCOMPARE(QApplication::focusWidget(), f.w("E_BACnetIP_SM1"));

        // The chain runs on from the mask into the gateway, and the edit reached has its text
        // selected, ready to be overwritten. The gateway edits take the focus even though the
        // gateway box is off.
        f.edit("E_BACnetIP_SM4")->setFocus();
        f.type(".");
        QCOMPARE(QApplication::focusWidget(), f.w("E_BACnetIP_GAT1"));
        QCOMPARE(f.edit("E_BACnetIP_GAT1")->selectedText(), QStringLiteral("192"));
        // The last gateway byte ends the chain: the dot moves nowhere and is not inserted either,
        // so the text stays "1".
        f.edit("E_BACnetIP_GAT4")->setFocus();
        f.type(".");
        QCOMPARE(QApplication::focusWidget(), f.w("E_BACnetIP_GAT4"));
        QCOMPARE(f.edit("E_BACnetIP_GAT4")->text(), QStringLiteral("1"));

        // A next edit that cannot take the focus keeps it where it is.
        f.edit("E_BACnetIP_SM1")->setEnabled(false);
        f.edit("E_BACnetIP_IP4")->setFocus();
        f.type(".");
        QCOMPARE(QApplication::focusWidget(), f.w("E_BACnetIP_IP4"));
        QCOMPARE(f.edit("E_BACnetIP_IP4")->text(), QStringLiteral("33"));
        // Elsewhere "." is an ordinary character.
        f.edit("E_DALI_Console_Port")->setFocus();
        f.type(".");
        QCOMPARE(f.edit("E_DALI_Console_Port")->text(), QStringLiteral("10001."));
    }

    void deviceNamesTakeAtMostFifteenTypedCharacters() {
        PageFixture f;
        // Twenty letters, five more than typing allows, stored for the serial name only.
        f.writeFile(wrap("<BACnet_Ser_NAME_STA>abcdefghijklmnopqrst</BACnet_Ser_NAME_STA>").toUtf8());
        f.open();
        for (const char* name : {"E_BACnet_Name_Station", "E_BACnet_Ser_Name_Station"}) {
            QLineEdit* e = f.edit(name);
            // The edit has to be emptied first, because the stored twenty letters are already over
            // the limit and no typed character would be accepted.
            e->clear();
            // The keys go to the edit itself and not to the focus widget, so this also works for
            // the serial name, whose group is hidden for BACnet/IP.
            QTest::keyClicks(e, "abcdefghij0123456789");
            QCOMPARE(e->text(), QStringLiteral("abcdefghij01234"));
        }
        // A longer stored name stays whole; it can shrink but not grow.
        f.page().reject();
        f.open();
        QLineEdit* serial = f.edit("E_BACnet_Ser_Name_Station");
        QCOMPARE(serial->text(), QStringLiteral("abcdefghijklmnopqrst"));
        // Backspace takes 20 characters down to 19, still above 15, so the "x" is refused and
        // nothing else is lost.
        serial->end(false);
        QTest::keyClick(serial, Qt::Key_Backspace);
        QTest::keyClick(serial, 'x');
        QCOMPARE(serial->text(), QStringLiteral("abcdefghijklmnopqrs"));
        // Selected text counts as gone before the limit applies: 19 - 10 + 1 leaves 10 characters.
        serial->setSelection(0, 10);
        QTest::keyClick(serial, 'Z');
        QCOMPARE(serial->text(), QStringLiteral("Zklmnopqrs"));
        // Pasting fills up to the limit.
        QApplication::clipboard()->setText(QStringLiteral("0123456789"));
        serial->end(false);
        // 10 characters are there and 10 arrive, so only the first five fit and the result has 15.
        QTest::keySequence(serial, QKeySequence::Paste);
        QCOMPARE(serial->text(), QStringLiteral("Zklmnopqrs01234"));
        // However the text arrives: the context menu's paste, an input method, in the middle.
        serial->setText(QStringLiteral("abc"));
        // Pasting after the "a" puts all ten digits in, 13 characters in total, with the cursor
        // behind them at 1 + 10 = 11.
        serial->setCursorPosition(1);
        serial->paste();
        QCOMPARE(serial->text(), QStringLiteral("a0123456789bc"));
        QCOMPARE(serial->cursorPosition(), 11);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("XYZ"));
        // Only two more characters fit, so "XYZ" is cut to "XY". The inserted text is shortened,
        // not the "bc" behind the cursor, and the cursor moves by the two characters that went in.
        QApplication::sendEvent(serial, &commit);
        QCOMPARE(serial->text(), QStringLiteral("a0123456789XYbc"));
        QCOMPARE(serial->cursorPosition(), 13);
    }

    void collapsedGroupsStayCollapsedForTheRun() {
        PageFixture f;
        f.open();
        for (const char* g : {"Type", "BACnet", "DALI"}) {
            // The buttons of the type group are named after BACnet_Type, so "Type" needs the
            // longer suffix. Comparing with a QByteArray compares the characters; two const char*
            // would compare addresses.
            const QByteArray suffix(g == QByteArray("Type") ? "BACnet_Type" : g);
            QCOMPARE(f.w(("Btn_Collapse_" + suffix).constData())->toolTip(), QStringLiteral("Collapse"));
            QCOMPARE(f.w(("Btn_Expand_" + suffix).constData())->toolTip(), QStringLiteral("Expand"));
            f.click(("Btn_Collapse_" + suffix).constData());
        }
        saveScreenshot(&f.page(), "pargen-collapsed");
        // A collapsed box is 26 high: 70 + 26 + 6 = 102, 102 + 26 + 6 = 134, 134 + 26 + 13 = 173
        // for the buttons, and 173 + 28 + 13 = 214.
        QCOMPARE(f.page().size(), QSize(312, 214));
        QCOMPARE(f.group("GB_BACnet_Type")->geometry(), QRect(8, 70, 296, 26));
        QCOMPARE(f.group("GB_BACnet")->geometry(), QRect(8, 102, 296, 26));
        QCOMPARE(f.group("GB_DALI")->geometry(), QRect(8, 134, 296, 26));
        QCOMPARE(f.w("Btn_Cancel")->y(), 173);
        for (const char* hidden : {"L_BACnet_Type_Type", "CB_BACnet_Type", "L_BACnet_IP",
                                   "L_DALI_Console_Port", "E_DALI_Console_Port", "Btn_Collapse_DALI"})
            QVERIFY2(!f.w(hidden)->isVisible(), hidden);
        QVERIFY(f.w("Btn_Expand_DALI")->isVisible());
        // Collapsing affects the view and not the stored values, so the Cancel below closes the
        // page without a question.
        QVERIFY(!f.page().Is_Change());

        // Kept over Cancel and a new opening.
        f.click("Btn_Cancel");
        f.open();
        QCOMPARE(f.page().size(), QSize(312, 214));
        QVERIFY(!f.page().expanded().type && !f.page().expanded().bacnet && !f.page().expanded().dali);
        // Only these two are opened again; GB_BACnet stays collapsed for the type switches that
        // follow.
        f.click("Btn_Expand_BACnet_Type");
        f.click("Btn_Expand_DALI");
        QVERIFY(f.edit("E_DALI_Console_Port")->isVisible());

        // Collapsed with MS/TP, still collapsed after switching to BACnet/IP.
        f.list("CB_BACnet_Type")->setCurrentIndex(1);
        QCOMPARE(f.group("GB_BACnet")->height(), 26);
        f.click("Btn_Collapse_BACnet_Serial");
        QCOMPARE(f.group("GB_BACnet_Serial")->height(), 26);
        QVERIFY(!f.w("CB_BACnet_Ser_Baud")->isVisible());
        f.list("CB_BACnet_Type")->setCurrentIndex(0);
        QCOMPARE(f.group("GB_BACnet")->height(), 26);
        // The box was collapsed long before and expands to the layout of the type chosen now, so
        // the port, name and identifier rows count again and the height is 312.
        f.click("Btn_Expand_BACnet");
        QCOMPARE(f.group("GB_BACnet")->geometry(), QRect(8, 134, 296, 312));
        QVERIFY(f.edit("E_BACnet_Dev_Ide")->isVisible());
        QVERIFY(f.w("L_BACnet_IP")->isVisible());
        QCOMPARE(f.page().size(), QSize(312, 596));
        // The serial box has its own flag, which survives while the box is hidden for BACnet/IP.
        QVERIFY(!f.page().expanded().serial);
    }

    void unreadableFileIsReportedAndReplacedOnlyWhenConfirmed() {
        PageFixture f;
        const QByteArray broken = "<Par_Gen>\n<BACnet_IP1>10</BACnet_IP1>\n<BACnet_PORT>1\n";
        f.writeFile(broken);
        f.open();
        QCOMPARE(f.prompter.errors().size(), 1);
        QVERIFY2(f.prompter.errors()[0].contains("ParGen.xml") &&
                     f.prompter.errors()[0].contains("at line 4, column 1"),
                 qPrintable(f.prompter.errors()[0]));
        // The first address byte was well formed, but nothing of a broken file is taken over: the
        // default 192 appears, not 10.
        QCOMPARE(f.edit("E_BACnetIP_IP1")->text(), QStringLiteral("192"));

        f.click("Btn_OK"); // answered No
        QCOMPARE(f.prompter.messages.back().kind, QStringLiteral("confirm"));
        QCOMPARE(f.prompter.messages.back().text, f.page().replaceUnreadableQuestion());
        QVERIFY(f.page().isVisible());
        // After No the file must be the same byte for byte, so the user can still repair it by
        // hand.
        QCOMPARE(f.readFile(), broken);

        f.prompter.answers = {true};
        f.click("Btn_OK");
        QVERIFY(!f.page().isVisible());
        QVERIFY(f.readFile().startsWith("<Par_Gen><BACnet_IP1>192</BACnet_IP1>"));

        // A readable file is replaced without the question.
        f.prompter.messages.clear();
        f.open();
        f.click("Btn_OK");
        QVERIFY(f.prompter.messages.empty());
        QVERIFY(!f.page().isVisible());
    }

    void writeFailureIsShownAndThePageStaysOpen() {
        PageFixture f;
        QVERIFY(QDir().mkpath(f.file())); // a folder stands where the file should be
        f.open();
        QCOMPARE(f.prompter.errors().size(), 1); // it cannot be read either
        // The file counts as unreadable, so OK first asks whether to replace it. Without a Yes the
        // write that is meant to fail would not be tried.
        f.prompter.answers = {true};
        f.click("Btn_OK");
        // errors() leaves the question out: the first entry is the failed read, the second the
        // failed write.
        QCOMPARE(f.prompter.errors().size(), 2);
        QVERIFY2(f.prompter.errors()[1].contains("ParGen.xml"), qPrintable(f.prompter.errors()[1]));
        QVERIFY(f.page().isVisible());
        QVERIFY(QFileInfo(f.file()).isDir());
    }

    void activationKeepsTheTopEdgeOnScreen() {
        PageFixture f;
        f.open();
        f.page().move(40, -120);
        // Called directly, so the test does not depend on the window system activating the page.
        // The frame's top is checked, which includes the title bar; the horizontal position must
        // not change.
        f.page().FormActivate();
        QCOMPARE(f.page().frameGeometry().top(), 0);
        QCOMPARE(f.page().x(), 40);
    }

    void languageChangeRefreshesTheTexts() {
        PageFixture f;
        // Before the page was first shown (its controls are made then) and while it is open.
        f.app->shell().texts.set(463, "DALI-Bus");
        f.app->mainWindow().Change_Language();
        f.open();
        QCOMPARE(f.group("GB_DALI")->title(), QStringLiteral("DALI-Bus"));
        f.app->shell().texts.set(402, "Bene");
        f.app->mainWindow().Change_Language();
        QCOMPARE(f.w<QPushButton>("Btn_OK")->text(), QStringLiteral("Bene"));
    }
};

// The test class is declared in this source file, so its moc output has to be included here for
// the program to link.
QTEST_MAIN(ParGenPageTest)
#include "pargen_page_test.moc"
