/*
 * Builds and runs the dialog for the BACnet and DALI settings, laid out as four group boxes that
 * can be folded. The table kKeys ties each setting to a control by object name, and toControls and
 * fromControls walk it to move values between values_ and the widgets. Showing the page loads the
 * file into values_ and then into the controls; OK reads them back, checks them and saves.
 * Move_GroupBoxs computes the geometry anew whenever the type changes or a group is folded or
 * opened. The flag isChange_ follows edits so that Cancel knows whether to ask.
 */
#include "pages/pargen/TFParGen.h"

#include "app/Shell.h"
#include "common/Look.h"
#include "common/ScreenFit.h"
#include "common/WindowAccess.h"
#include "common/Prompter.h"
#include "common/TypingLimit.h"
#include "history/SaveWithHistory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

namespace telvari::gui {

using namespace pargen;

namespace {

// Shared by the two station name edits, serial and IP, so both take names of the same length.
constexpr int kNameTypingLimit = 15;
constexpr int kButtonWidth = 112;
constexpr int kButtonHeight = 28;

// The object name matters beyond styling: the tab order, the label buddies, the hints and the key
// table all find their controls by it, so renaming one here means renaming it there.
QLineEdit* makeEdit(QWidget* parent, const char* name, int left, int top, int width) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(left, top, width, 21);
    return edit;
}

// The settings are exchanged as list positions, so the order of the items is part of their
// meaning; for the type list the position also decides the layout.
QComboBox* makeList(QWidget* parent, const char* name, int left, int top, const auto& items) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(left, top, 192, 22);
    for (const char* item : items)
        list->addItem(QString::fromLatin1(item));
    return list;
}

// Created without a caption. Boxes that need one get it in Set_Lang, through the caption column of
// its hint table.
QCheckBox* makeCheckBox(QWidget* parent, const char* name, int left, int top) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(left, top, 257, 17);
    return box;
}

// The "-" and "+" buttons of a group get the same spot in its top right corner, so exactly one of
// the two may be visible at a time.
QToolButton* makeSmallButton(QWidget* parent, const QString& name, const QString& sign) {
    QToolButton* button = makeFlatToolButton(parent);
    button->setObjectName(name);
    button->setText(sign);
    button->setGeometry(280, 10, 11, 11);
    button->setFont(verdana(9, true));
    return button;
}

} // namespace

// The height of 596 is a starting value; Move_GroupBoxs sets the real size from the layout.
TFParGen::TFParGen(Shell& shell, Prompter& prompter, QWidget* parent)
    : PageDialog(shell.texts, prompter, parent), shell_(shell), prompter_(prompter) {
    setObjectName(QStringLiteral("FParGen"));
    applyWindowLook(this);
    makeFixedDialogFrame(this, kClientWidth, 596);
}

// The order matters. The fold buttons need the boxes, the tab order looks up the fold buttons by
// name, and filling the controls can already trigger Move_GroupBoxs, which uses both. Filling them
// also counts as a change, so isChange_ is cleared at the end.
void TFParGen::buildOnFirstShow() {
    createControls();
    Collapse_Expand_Creation();
    setTabOrder();
    toControls(values_);
    Move_GroupBoxs();
    Set_Lang();
    isChange_ = false;
}

void TFParGen::createControls() {
    L_SW_Desc = makeTitleBand(this, kClientWidth).desc;
    // Remembers each label with its text number, so Set_Lang can caption them all in one loop;
    // until then the labels have no text.
    auto label = [this](QWidget* parent, const char* name, int left, int top, int text) {
        QLabel* l = makeLabel(parent, name, left, top);
        labels_.emplace_back(l, text);
        return l;
    };
    auto group = [this](Group g, const char* name) {
        auto* box = new QGroupBox(this);
        // The caption sits on the frame line, so a collapsed group still reads as a box.
        box->setStyleSheet(
            QStringLiteral(
                "QGroupBox { border: 1px solid #c8c4b0; border-radius: 3px; margin-top: 6px; }"
                "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;"
                " padding: 0px 1px; background-color: %1; color: #404040; }")
                .arg(kBackground.name()));
        box->setObjectName(QString::fromLatin1(name));
        // Stays hidden until Move_GroupBoxs has given it a place.
        box->hide();
        groups_[g].box = box;
        return box;
    };

    QGroupBox* type = group(TypeGroup, "GB_BACnet_Type");
    // firstRow holds what must be hidden when the group is folded, because it lies at the height
    // where the folded box still shows. The rows further down need no hiding: a child widget is
    // cut off at its parent's edge.
    groups_[TypeGroup].firstRow = {label(type, "L_BACnet_Type_Type", 16, 24, 589),
                                   CB_BACnet_Type = makeList(type, "CB_BACnet_Type", 82, 21, kTypeItems)};

    QGroupBox* serial = group(SerialGroup, "GB_BACnet_Serial");
    groups_[SerialGroup].firstRow = {label(serial, "L_BACnet_Serial_Baud", 16, 24, 592),
                                     makeList(serial, "CB_BACnet_Ser_Baud", 82, 21, kBaudItems)};
    label(serial, "L_BACnet_Serial_Parity", 16, 58, 593);
    makeList(serial, "CB_BACnet_Ser_Parity", 82, 55, kParityItems);
    label(serial, "L_BACnet_Serial_Dev_Name", 16, 92, 594);
    new TypingLimit(makeEdit(serial, "E_BACnet_Ser_Name_Station", 16, 111, 258), kNameTypingLimit);
    label(serial, "L_BACnet_Serial_MAC_Add", 16, 148, 595);
    makeEdit(serial, "E_BACnet_Ser_ID", 148, 145, 126);
    label(serial, "L_BACnetSer_MaxMaster", 16, 182, 596);
    makeEdit(serial, "E_BACnet_Ser_MaxMaster", 148, 179, 126);
    label(serial, "L_BACnetSer_MaxInfoFrames", 16, 216, 597);
    makeEdit(serial, "E_BACnet_Ser_MaxInfoFrames", 148, 213, 126);
    label(serial, "L_BACnet_Ser_Dev_Ide", 16, 250, 598);
    makeEdit(serial, "E_BACnet_Ser_Dev_Ide", 148, 247, 126);
    label(serial, "L_BACnet_Ser_Network", 16, 284, 599);
    makeEdit(serial, "E_BACnet_Ser_Network", 148, 281, 126);

    QGroupBox* bacnet = group(BacnetGroup, "GB_BACnet");
    groups_[BacnetGroup].firstRow = {label(bacnet, "L_BACnet_IP", 16, 24, 482)};
    label(bacnet, "L_BACnet_SM", 16, 79, 483);
    makeCheckBox(bacnet, "CB_BACnetIP_EN_GAT", 16, 134);
    const char* const prefixes[] = {"IP", "SM", "GAT"};
    const int rowTops[] = {43, 98, 154};
    // Builds three address rows of four bytes. For row 1 and i 2 the edit is E_BACnetIP_SM3, at
    // left 16 + 66 * 2 = 148 and top 98, stored in slot 1 * 4 + 2 = 6. Set_Lang and eventFilter
    // rely on this numbering.
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 4; ++i) {
            const QByteArray name = "E_BACnetIP_" + QByteArray(prefixes[row]) + QByteArray::number(i + 1);
            QLineEdit* edit = makeEdit(bacnet, name.constData(), 16 + 66 * i, rowTops[row], 60);
            // Lets eventFilter see each key before the edit does, which is how "." becomes a jump
            // to the next byte.
            edit->installEventFilter(this);
            addressEdits_[static_cast<std::size_t>(row * 4 + i)] = edit;
            // Dots go between the bytes, so the fourth gets none. The first edit ends at 16 + 60 =
            // 76 and its dot starts at 77.
            if (i < 3) {
                QLabel* dot = makeLabel(bacnet, "", 77 + 66 * i, rowTops[row] + 3);
                dot->setText(QStringLiteral("."));
            }
        }
    }
    // Rows that Move_GroupBoxs shows or hides together, depending on the type. The order counts:
    // the typing limit below picks the station name edit as element 3.
    ipRows_ = {label(bacnet, "L_BACnet_Port", 16, 191, 485),
               makeEdit(bacnet, "E_BACnetIP_Port", 82, 188, 192),
               label(bacnet, "L_BACnet_Dev_Name", 16, 223, 486),
               makeEdit(bacnet, "E_BACnet_Name_Station", 16, 242, 258),
               label(bacnet, "L_BACnet_Dev_Ident", 16, 279, 487),
               makeEdit(bacnet, "E_BACnet_Dev_Ide", 148, 276, 126)};
    new TypingLimit(static_cast<QLineEdit*>(ipRows_[3]), kNameTypingLimit);

    QGroupBox* dali = group(DaliGroup, "GB_DALI");
    groups_[DaliGroup].firstRow = {label(dali, "L_DALI_Console_Port", 16, 24, 464),
                                   makeEdit(dali, "E_DALI_Console_Port", 148, 21, 126)};
    CB_DALI_En_DALI2 = makeCheckBox(dali, "CB_DALI_En_DALI2", 16, 58);
    // Controls of other variants' DALI settings: never shown here, and none of their values
    // is read or written, except the scan flag, which is carried through the file unchanged.
    for (const char* name : {"L_DALI_Data_Point_ADV", "L_DALI_Data_Point_SW", "L_DALI_Data_Point_DIM",
                             "L_DALI_TimeOut", "L_DALI_Dimming_Mode", "L_DALI_Filter_Write_DALI"})
        hiddenDali_.push_back(makeLabel(dali, name, 16, 92));
    for (const char* name :
         {"E_DALI_Data_Point_ADV", "E_DALI_Data_Point_ADV2", "E_DALI_Data_Point_SW", "E_DALI_Data_Point_SW2",
          "E_DALI_Data_Point_DIM", "E_DALI_Data_Point_DIM2", "E_DALI_TimeOut", "E_DALI_Filter_Write_DALI"})
        hiddenDali_.push_back(makeEdit(dali, name, 148, 92, 126));
    // CB_DALI_Disable_Scan has to exist even though it stays hidden, since Set_Lang looks it up by
    // name and uses the result directly.
    for (const char* name : {"CB_DALI_SwitchOff", "CB_DALI_Allow_MinMax_Val", "CB_DALI_Recall_MinMAx",
                             "CB_DALI_Recall_OldValues", "CB_DALI_Disable_Scan"})
        hiddenDali_.push_back(makeCheckBox(dali, name, 16, 92));
    auto* dimming = new QComboBox(dali);
    dimming->setObjectName(QStringLiteral("CB_DALI_Dimming_Mode"));
    hiddenDali_.push_back(dimming);
    for (QWidget* w : hiddenDali_)
        w->hide();

    // The left positions are final, but the top of 555 is provisional: Move_GroupBoxs moves both
    // buttons below the groups.
    Btn_OK = makeButton(this, "Btn_OK", 71, 555, kButtonWidth, kButtonHeight);
    Btn_Cancel = makeButton(this, "Btn_Cancel", 192, 555, kButtonWidth, kButtonHeight);
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::Btn_CancelClick);

    // Each label names its field for a screen reader.
    static const char* const kBuddies[][2] = {
        {"L_BACnet_Type_Type", "CB_BACnet_Type"},
        {"L_BACnet_Serial_Baud", "CB_BACnet_Ser_Baud"},
        {"L_BACnet_Serial_Parity", "CB_BACnet_Ser_Parity"},
        {"L_BACnet_Serial_Dev_Name", "E_BACnet_Ser_Name_Station"},
        {"L_BACnet_Serial_MAC_Add", "E_BACnet_Ser_ID"},
        {"L_BACnetSer_MaxMaster", "E_BACnet_Ser_MaxMaster"},
        {"L_BACnetSer_MaxInfoFrames", "E_BACnet_Ser_MaxInfoFrames"},
        {"L_BACnet_Ser_Dev_Ide", "E_BACnet_Ser_Dev_Ide"},
        {"L_BACnet_Ser_Network", "E_BACnet_Ser_Network"},
        {"L_BACnet_Port", "E_BACnetIP_Port"},
        {"L_BACnet_Dev_Name", "E_BACnet_Name_Station"},
        {"L_BACnet_Dev_Ident", "E_BACnet_Dev_Ide"},
        {"L_DALI_Console_Port", "E_DALI_Console_Port"}};
    // Both names must match object names given above; the label found is used without a test.
    for (const auto& [labelName, fieldName] : kBuddies)
        findChild<QLabel*>(QString::fromLatin1(labelName))->setBuddy(findChild<QWidget*>(QString::fromLatin1(fieldName)));

    // Stores the control of key k at index k, so kKeys and keyControls_ can be walked side by
    // side. toControls and fromControls cast by the kind in the table, so that kind has to agree
    // with the widget's class.
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(kKeys[k].control));
        Q_ASSERT(w);
        keyControls_[k] = w;
        // textChanged and currentIndexChanged also fire when the program sets a value, so whoever
        // fills the controls must clear isChange_ afterwards.
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { On_Change(edit); });
        else if (auto* list = qobject_cast<QComboBox*>(w))
            connect(list, &QComboBox::currentIndexChanged, this, [this, list] { On_Change(list); });
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            connect(box, &QCheckBox::clicked, this, &TFParGen::On_Click);
    }
}

void TFParGen::Collapse_Expand_Creation() {
    // Listed in the order of the Group values, since the same index picks the box and the suffix
    // of its buttons' names.
    static const char* const suffixes[] = {"BACnet_Type", "BACnet_Serial", "BACnet", "DALI"};
    for (int g = 0; g < kGroupCount; ++g) {
        GroupParts& parts = groups_[static_cast<std::size_t>(g)];
        const QString suffix = QString::fromLatin1(suffixes[g]);
        parts.collapse =
            makeSmallButton(parts.box, QStringLiteral("Btn_Collapse_") + suffix, QStringLiteral("-"));
        parts.expand =
            makeSmallButton(parts.box, QStringLiteral("Btn_Expand_") + suffix, QStringLiteral("+"));
        parts.expand->hide();
        // Every group starts open, matching the expand button just hidden; from here on the flag
        // and the visible button change together.
        flag(static_cast<Group>(g)) = true;
        // g is captured by value because the loop variable is gone by the time of a click.
        connect(parts.collapse, &QToolButton::clicked, this,
                [this, g] { Btn_GB_Collapse(static_cast<Group>(g)); });
        connect(parts.expand, &QToolButton::clicked, this,
                [this, g] { Btn_GB_Expande(static_cast<Group>(g)); });
    }
}

void TFParGen::setTabOrder() {
    // The designed order: buttons first, then the groups from the bottom up.
    const char* const order[] = {"Btn_OK",
                                 "Btn_Cancel",
                                 "E_DALI_Console_Port",
                                 "Btn_Collapse_DALI",
                                 "Btn_Expand_DALI",
                                 "CB_DALI_En_DALI2",
                                 "E_BACnetIP_IP1",
                                 "E_BACnetIP_IP2",
                                 "E_BACnetIP_IP3",
                                 "E_BACnetIP_IP4",
                                 "E_BACnetIP_SM1",
                                 "E_BACnetIP_SM2",
                                 "E_BACnetIP_SM3",
                                 "E_BACnetIP_SM4",
                                 "E_BACnetIP_GAT1",
                                 "E_BACnetIP_GAT2",
                                 "E_BACnetIP_GAT3",
                                 "E_BACnetIP_GAT4",
                                 "CB_BACnetIP_EN_GAT",
                                 "E_BACnetIP_Port",
                                 "E_BACnet_Name_Station",
                                 "E_BACnet_Dev_Ide",
                                 "Btn_Collapse_BACnet",
                                 "Btn_Expand_BACnet",
                                 "E_BACnet_Ser_Name_Station",
                                 "CB_BACnet_Ser_Baud",
                                 "CB_BACnet_Ser_Parity",
                                 "E_BACnet_Ser_ID",
                                 "Btn_Collapse_BACnet_Serial",
                                 "Btn_Expand_BACnet_Serial",
                                 "E_BACnet_Ser_Dev_Ide",
                                 "E_BACnet_Ser_MaxMaster",
                                 "E_BACnet_Ser_MaxInfoFrames",
                                 "E_BACnet_Ser_Network",
                                 "CB_BACnet_Type",
                                 "Btn_Collapse_BACnet_Type",
                                 "Btn_Expand_BACnet_Type"};
    // Each call links one pair, and together they form a single chain through the list. A collapse
    // button and its expand twin stand next to each other; Tab skips the hidden one, so focus
    // order stays the same whether a group is folded or open.
    QWidget* previous = nullptr;
    for (const char* name : order) {
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(name));
        Q_ASSERT(w);
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void TFParGen::nameGroupButtons() {
    // By what they do to which group, for a screen reader; the BACnet group's caption
    // follows the type.
    for (const GroupParts& parts : groups_) {
        // The caption is read back from the box, so this method has to run after any setTitle;
        // Set_Lang and Move_GroupBoxs both call it at that point.
        const std::string title[] = {parts.box->title().trimmed().toStdString()};
        parts.collapse->setAccessibleName(qs(formatArgs(shell_.texts[accessText::kCollapse], title)));
        parts.expand->setAccessibleName(qs(formatArgs(shell_.texts[accessText::kExpand], title)));
    }
}

// Returns a reference into expanded_, so callers can write through it, and Move_GroupBoxs passes
// the same structure to the layout. DaliGroup is handled by the default branch.
bool& TFParGen::flag(Group group) {
    switch (group) {
    case TypeGroup:
        return expanded_.type;
    case SerialGroup:
        return expanded_.serial;
    case BacnetGroup:
        return expanded_.bacnet;
    default:
        return expanded_.dali;
    }
}

// formatArgs gets a list of one argument that points at the local string, which is alive until the
// call has returned its text.
QString TFParGen::replaceUnreadableQuestion() const {
    const std::string file = kFileName;
    return qs(formatArgs(shell_.texts[msg::kReplaceUnreadable], {&file, 1}));
}

// Does nothing before the controls exist; buildOnFirstShow calls it once they do.
void TFParGen::Set_Lang() {
    if (!built()) return;
    const TextTable& t = shell_.texts;
    setWindowTitle(qs(t[400]));
    setLabelText(L_SW_Desc, qs(t[401]));
    groups_[TypeGroup].box->setTitle(qs(t[588]));
    groups_[SerialGroup].box->setTitle(qs(t[591]));
    groups_[BacnetGroup].box->setTitle(qs(t[481]));
    groups_[DaliGroup].box->setTitle(qs(t[463]));
    for (const auto& [l, index] : labels_)
        setLabelText(l, qs(t[index]));
    // Names for a screen reader: the address bytes by row and place.
    const int byteNames[] = {accessText::kIpByte, accessText::kMaskByte, accessText::kGatewayByte};
    // The edits are numbered row by row, so i / 4 gives the row and i % 4 + 1 the place within it.
    // For i = 6 that is row 1, the mask, and byte 3.
    for (std::size_t i = 0; i < addressEdits_.size(); ++i)
        addressEdits_[i]->setAccessibleName(
            qs(formatText(t[byteNames[i / 4]], {static_cast<long long>(i % 4 + 1)})));
    // Has to follow the titles set above, because the accessible names contain them.
    nameGroupButtons();

    struct Hint {
        const char* name;
        int caption; // -1: none
        int hint;    // -1: none
    };
    static constexpr Hint kHints[] = {
        {"E_BACnetIP_IP1", -1, 427},
        {"E_BACnetIP_IP2", -1, 428},
        {"E_BACnetIP_IP3", -1, 429},
        {"E_BACnetIP_IP4", -1, 430},
        {"E_BACnetIP_SM1", -1, 431},
        {"E_BACnetIP_SM2", -1, 432},
        {"E_BACnetIP_SM3", -1, 433},
        {"E_BACnetIP_SM4", -1, 434},
        {"CB_BACnetIP_EN_GAT", 484, 435},
        {"E_BACnetIP_GAT1", -1, 436},
        {"E_BACnetIP_GAT2", -1, 437},
        {"E_BACnetIP_GAT3", -1, 438},
        {"E_BACnetIP_GAT4", -1, 439},
        {"E_BACnetIP_Port", -1, 488},
        {"E_BACnet_Name_Station", -1, 489},
        {"E_BACnet_Dev_Ide", -1, 490},
        {"E_DALI_Console_Port", -1, 465},
        {"CB_DALI_En_DALI2", 1292, 1293},
        {"CB_DALI_Disable_Scan", 1290, 1291},
        {"Btn_OK", 402, 425},
        {"Btn_Cancel", 403, 426},
    };
    for (const Hint& h : kHints) {
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(h.name));
        // The cast holds because the entries with a caption number are check boxes and push
        // buttons; a line edit added to the table must keep -1 here.
        if (h.caption >= 0) static_cast<QAbstractButton*>(w)->setText(qs(t[h.caption]));
        if (h.hint >= 0) w->setToolTip(hintText(t[h.hint]));
    }
    for (GroupParts& g : groups_) {
        g.collapse->setToolTip(hintText(t[409]));
        g.expand->setToolTip(hintText(t[410]));
    }
}

// Setting the texts and lists raises the same signals as typing, so isChange_ may be true
// afterwards and a new type may already have moved the groups. Both callers clear the flag later.
void TFParGen::toControls(const ParGen& values) {
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        const Key key = static_cast<Key>(k);
        switch (kKeys[k].kind) {
        case Kind::Edit:
            static_cast<QLineEdit*>(keyControls_[k])->setText(qs(values.text(key)));
            break;
        case Kind::CheckBox:
            static_cast<QCheckBox*>(keyControls_[k])->setChecked(values.checked(key));
            break;
        case Kind::List:
            static_cast<QComboBox*>(keyControls_[k])->setCurrentIndex(values.selection(key));
            break;
        }
    }
}

ParGen TFParGen::fromControls() const {
    // Starts from a fresh object and not from values_, so a setting without an entry in kKeys
    // would lose the value that was loaded from the file.
    ParGen values;
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        const Key key = static_cast<Key>(k);
        switch (kKeys[k].kind) {
        case Kind::Edit:
            values.setText(key, static_cast<QLineEdit*>(keyControls_[k])->text().toStdString());
            break;
        case Kind::CheckBox:
            values.setChecked(key, static_cast<QCheckBox*>(keyControls_[k])->isChecked());
            break;
        case Kind::List:
            values.setSelection(key, static_cast<QComboBox*>(keyControls_[k])->currentIndex());
            break;
        }
    }
    return values;
}

// Shows that come from the window system, such as restoring a minimised window, must not load the
// file again over the user's edits.
void TFParGen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// Loads the file at each opening, which drops what was typed before a Cancel. Which groups are
// folded is not reset here, so they stay as the user left them for as long as the dialog object
// lives.
void TFParGen::FormShow() {
    const Status status = values_.load(shell_.files[ProjectFile::ParGen]);
    unreadableFile_ = !status;
    toControls(values_);
    // Must come after toControls, whose signals set the flag; otherwise Cancel would ask about
    // changes nobody made.
    isChange_ = false;
    // Needed even though a change of type calls it too: if the loaded type equals the one already
    // selected, the list sends no signal.
    Move_GroupBoxs();
    centreOnScreen(this);
    FormActivate();
    // The page opens on its first field, its text selected for typing over.
    if (QLineEdit* first = addressEdits_[0]; first->isVisibleTo(this) && first->isEnabled()) {
        first->setFocus(Qt::TabFocusReason);
        first->selectAll();
    }
    markShownState();
    if (!status) errorAfterPaint(qs(status.text(shell_.texts)));
}

// Runs the position check each time the window becomes active, then passes the event on so that
// QDialog still handles it.
bool TFParGen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(event);
}

// Brings the window down if its frame starts above the screen, where the title bar could not be
// grasped. With a screen top of 0 and a frame top of -20 it moves to 0; x is kept. The frame
// geometry is compared because move() places the frame, not the client area. Without a screen, 0
// is taken as the top.
void TFParGen::FormActivate() {
    const QScreen* s = screen();
    const int screenTop = s ? s->geometry().top() : 0;
    if (frameGeometry().top() < screenTop) move(x(), screenTop);
}

// Of the edits and lists connected here, the type list is the one that affects which groups and
// rows appear, so it alone triggers a new layout.
void TFParGen::On_Change(QObject* sender) {
    isChange_ = true;
    if (sender == CB_BACnet_Type) Move_GroupBoxs();
}

// Connected to clicked, which setChecked does not emit, so filling the check boxes from the file
// does not count as a change.
void TFParGen::On_Click() {
    isChange_ = true;
}

// Copies the controls into values_ even if the check then fails. Btn_OKClick saves values_, so
// this has to run before the save.
bool TFParGen::Controllo_Dati() {
    values_ = fromControls();
    if (const std::optional<CheckMessage> m = values_.Controllo_Dati()) {
        prompter_.error(this, qs(m->format(shell_.texts)));
        return false;
    }
    return true;
}

void TFParGen::Btn_OKClick() {
    if (!Controllo_Dati()) return;
    // The unreadable file may still be repaired by hand; replacing it is the user's call.
    if (unreadableFile_ && !prompter_.confirm(this, replaceUnreadableQuestion())) return;
    const std::filesystem::path& file = shell_.files[ProjectFile::ParGen];
    // If the save fails, the error is shown and the page stays open with everything typed, so the
    // user can try again.
    if (const Status s = saveWithHistory(this, shell_, prompter_, file, [&] { return values_.save(file); }); !s) {
        prompter_.error(this, qs(s.text(shell_.texts)));
        return;
    }
    unreadableFile_ = false;
    accept();
}

// Closes without a question when nothing has changed since the file was loaded.
void TFParGen::Btn_CancelClick() {
    if (isChange_ && !prompter_.confirm(this, qs(shell_.texts[424]))) return;
    reject();
}

// The "." is swallowed even where there is nowhere to go: after the last byte, or when the next
// edit is hidden or disabled, the focus stays put. The jump crosses rows, so "." in the fourth IP
// byte (index 3) leads to the first mask byte (index 4). Events that do not concern this go to
// QDialog.
bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
        // "." moves on to the next address byte; it never shows in an address edit.
        for (std::size_t i = 0; i < addressEdits_.size(); ++i) {
            if (addressEdits_[i] != watched) continue;
            if (i + 1 < addressEdits_.size()) {
                QLineEdit* next = addressEdits_[i + 1];
                if (next->isVisible() && next->isEnabled()) {
                    next->setFocus(Qt::TabFocusReason);
                    next->selectAll();
                }
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Brings the whole page in line with the selected type and the folded groups. The layout function
// only computes rectangles and flags; everything is applied here, so a caller has to update
// expanded_ first.
void TFParGen::Move_GroupBoxs() {
    const Layout l = RePosition_Objects_508(CB_BACnet_Type->currentIndex(), expanded_);
    auto place = [](QGroupBox* box, const Rect& r) {
        box->setGeometry(r.left, r.top, r.width, r.height);
        box->show();
    };
    place(groups_[TypeGroup].box, l.type);
    if (l.serialShown)
        place(groups_[SerialGroup].box, l.serial);
    else
        groups_[SerialGroup].box->hide();
    for (QWidget* w : ipRows_)
        w->setVisible(l.ipRowsShown);
    // The caption depends on the type, so it is set with each layout, and the fold buttons'
    // accessible names are renewed right after it.
    groups_[BacnetGroup].box->setTitle(qs(shell_.texts[l.bacnetCaptionText]));
    nameGroupButtons();
    place(groups_[BacnetGroup].box, l.bacnet);
    for (QWidget* w : hiddenDali_)
        w->hide();
    CB_DALI_En_DALI2->move(16, 58);
    CB_DALI_En_DALI2->show();
    place(groups_[DaliGroup].box, l.dali);
    Btn_OK->move(Btn_OK->x(), l.buttonTop);
    Btn_Cancel->move(Btn_Cancel->x(), l.buttonTop);
    // Comes after the groups and buttons are placed; fitToScreen follows because the new height
    // may differ from the one the window had before.
    setFixedSize(l.clientWidth, l.clientHeight);
    fitToScreen(this);
}

bool TFParGen::keepsFile(std::string_view fileName) const { return fileName == kFileName; }

// Finds the first key whose element name matches the problem's column and puts the focus on its
// control; with no match nothing happens.
void TFParGen::showProblem(const analysis::Problem& problem) {
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        if (problem.columnName != kKeys[k].element) continue;
        QWidget* control = keyControls_[k];
        // A folded group is opened first, since the field would otherwise take the focus while cut
        // off from view.
        for (int g = 0; g < kGroupCount; ++g)
            if (groups_[static_cast<std::size_t>(g)].box->isAncestorOf(control) && !flag(static_cast<Group>(g)))
                Btn_GB_Expande(static_cast<Group>(g));
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
        return;
    }
}

// The flag has to be switched before Move_GroupBoxs, which reads it to compute the folded height
// and to move up whatever lies below.
void TFParGen::Btn_GB_Collapse(Group group) {
    GroupParts& g = groups_[group];
    g.box->resize(g.box->width(), kCollapsedHeight);
    for (QWidget* w : g.firstRow)
        w->hide();
    g.collapse->hide();
    g.expand->show();
    flag(group) = false;
    Move_GroupBoxs();
}

// Mirror of Btn_GB_Collapse, except that no height is set here: the full height comes from the
// layout once the flag is true.
void TFParGen::Btn_GB_Expande(Group group) {
    GroupParts& g = groups_[group];
    for (QWidget* w : g.firstRow)
        w->show();
    g.collapse->show();
    g.expand->hide();
    flag(group) = true;
    Move_GroupBoxs();
}

} // namespace telvari::gui
