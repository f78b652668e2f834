/*
 * Lets the user choose the language, the Internet and update options and a few program settings.
 * Each opening loads the widgets from the shell's settings through FormShow, and Btn_OKClick
 * copies them back, so edits live in the widgets and in Language_In_Use_ until then. A chosen
 * language is the exception: LangClick reloads the shared text table at once, though the settings
 * keep the old name until OK. Labels that act as buttons are served by eventFilter, and Set_Lang
 * rebuilds each text from the stored state, so it can run while the dialog is open.
 */
#include "app/TFSoftOptions.h"

#include "app/BuildConfig.h"
#include "app/Shell.h"
#include "app/VersionCheck.h"
#include "app/VersionQuery.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "history/History.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QUrl>

namespace telvari::gui {
namespace {

constexpr int kWidth = 509;
constexpr int kHeight = 373;
constexpr int kFlagSize = 48;
// Index in the text table of the label beside the history spin box, also used as that box's
// accessible name.
constexpr int kHistoryKeepText = 10524;

struct SlotPlace {
    int imageLeft, imageTop, labelLeft, labelTop;
};
// Slots run down the left column and then down the right one: index 3 is the top of the right
// column. The table has to grow with kLanguagesPerPage, as entries left out would be zero and put
// their slot in the tab's corner.
constexpr SlotPlace kSlots[kLanguagesPerPage] = {
    {24, 40, 80, 56},   {26, 94, 80, 110},   {24, 148, 80, 164},
    {254, 40, 310, 56}, {254, 94, 310, 110}, {254, 148, 310, 164},
};

QLabel* plainLabel(QWidget* parent, const char* name, int left, int top) {
    QLabel* label = makeLabel(parent, name, left, top);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, int left, int top) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->move(left, top);
    return box;
}

void setCheckBoxText(QCheckBox* box, const QString& text) {
    box->setText(text);
    // The box sits in no layout, so it has to be resized by hand when a translation is longer or
    // shorter.
    box->adjustSize();
}

// The first of the pictures that can be read, scaled into the slot.
QPixmap flagPixmap(const std::vector<std::filesystem::path>& pictures) {
    for (const auto& file : pictures) {
        QPixmap pixmap(QString::fromStdString(file.string()));
        // A null pixmap means the file is missing or is no readable picture, and the next one is
        // tried. The proportions are kept: 96 x 64 becomes 48 x 32.
        if (!pixmap.isNull()) return pixmap.scaled(kFlagSize, kFlagSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return {};
}

} // namespace

// Stores references to the shell, the prompter and the version query, which must outlive the
// dialog. No setting is read here; that waits for FormShow.
TFSoftOptions::TFSoftOptions(Shell& shell, Prompter& prompter, VersionQuery& http,
                             LanguageChange changeLanguage, UrlOpener openUrl, QWidget* parent)
    : FirstShowDialog(parent), shell_(shell), prompter_(prompter), http_(http), changeLanguage_(std::move(changeLanguage)),
      openUrl_(std::move(openUrl)) {
    setObjectName(QStringLiteral("FSoftOptions"));
    applyWindowLook(this);
    makeFixedDialogFrame(this, kWidth, kHeight);
}

void TFSoftOptions::buildOnFirstShow() {
    L_SW_Desc = makeTitleBand(this, kWidth).desc;
    L_SW_Desc->setTextFormat(Qt::PlainText);
    PC_Options = new QTabWidget(this);
    PC_Options->setObjectName(QStringLiteral("PC_Options"));
    // The tabs fill the height left between the title band and the button band.
    PC_Options->setGeometry(0, kTitleBandHeight, kWidth, kHeight - kTitleBandHeight - kButtonBandHeight);
    TS_Language = new QWidget;
    TS_Language->setObjectName(QStringLiteral("TS_Language"));
    TS_Con_Options = new QWidget;
    TS_Con_Options->setObjectName(QStringLiteral("TS_Con_Options"));
    TS_Soft_Settings = new QWidget;
    TS_Soft_Settings->setObjectName(QStringLiteral("TS_Soft_Settings"));
    PC_Options->addTab(TS_Language, QString());
    PC_Options->addTab(TS_Con_Options, QString());
    PC_Options->addTab(TS_Soft_Settings, QString());
    PC_Options->setTabVisible(PC_Options->indexOf(TS_Con_Options), true);
    createLanguageTab(TS_Language);
    createConnectionTab(TS_Con_Options);
    createSettingsTab(TS_Soft_Settings);
    // Made after the tabs, so that the Tab key reaches them after the tabs' controls.
    QFrame* band = makeButtonBand(this, kWidth, kHeight);
    Btn_OK = makeButton(band, "Btn_OK", 16, 6, 110, 28);
    Btn_Cancel = makeButton(band, "Btn_Cancel", 134, 6, 110, 28);

    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fills in the texts left empty above. It relies on built() being true by now, since Set_Lang
    // otherwise returns at once.
    Set_Lang();
}

void TFSoftOptions::createLanguageTab(QWidget* tab) {
    L_Sel_Lang = plainLabel(tab, "L_Sel_Lang", 12, 11);
    for (int k = 0; k < kLanguagesPerPage; ++k) {
        const SlotPlace& place = kSlots[k];
        // Object names count from 1 while the arrays count from 0: k = 0 gives I_L1 and L_L1.
        const QByteArray n = QByteArray::number(k + 1);
        auto* image = new QLabel(tab);
        image->setObjectName(QString::fromLatin1("I_L" + n));
        image->setGeometry(place.imageLeft, place.imageTop, kFlagSize, kFlagSize);
        image->setAlignment(Qt::AlignCenter);
        QLabel* label = plainLabel(tab, ("L_L" + n).constData(), place.labelLeft, place.labelTop);
        for (QLabel* clickable : {image, label}) {
            clickable->setCursor(Qt::PointingHandCursor);
            clickable->installEventFilter(this);
        }
        // The name takes the keyboard for its slot: Space or Enter chooses it.
        label->setFocusPolicy(Qt::StrongFocus);
        I_L[static_cast<std::size_t>(k)] = image;
        L_L[static_cast<std::size_t>(k)] = label;
    }
    Btn_Prev = makeButton(tab, "Btn_Prev", 12, 204, 110, 28);
    Btn_Prev->setIcon(drawnIcon(Glyph::ArrowLeft));
    Btn_Prev->setIconSize(QSize(16, 16));
    L_Page_Lang = plainLabel(tab, "L_Page_Lang", 220, 212);
    Btn_Next = makeButton(tab, "Btn_Next", 379, 205, 110, 28);
    Btn_Next->setIcon(drawnIcon(Glyph::ArrowRight));
    Btn_Next->setIconSize(QSize(16, 16));
    Btn_Next->setLayoutDirection(Qt::RightToLeft); // picture on the right
    // Both buttons share one handler, which tells them apart by the pointer passed in.
    for (QPushButton* b : {Btn_Prev, Btn_Next})
        connect(b, &QPushButton::clicked, this, [this, b] { Btn_NextClick(b); });
}

void TFSoftOptions::createConnectionTab(QWidget* tab) {
    CB_En_Con = makeCheckBox(tab, "CB_En_Con", 12, 16);
    CB_Update = makeCheckBox(tab, "CB_Update", 36, 47);
    Btn_Check_Update = makeButton(tab, "Btn_Check_Update", 36, 78, 204, 28);
    LL_Check_Update = plainLabel(tab, "LL_Check_Update", 40, 120);
    LL_Check_Update->installEventFilter(this);
    // Stays hidden until showCheckResult has an outcome to show.
    LL_Check_Update->hide();
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
}

void TFSoftOptions::createSettingsTab(QWidget* tab) {
    CB_Soft_Set_Jump_Table = makeCheckBox(tab, "CB_Soft_Set_Jump_Table", 12, 16);
    CB_DoubleClick_Auto_Size = makeCheckBox(tab, "CB_DoubleClick_Auto_Size", 12, 39);
    // Below the two boxes: the versions each project file keeps, the number before its label.
    SE_History_Keep = new QSpinBox(tab);
    SE_History_Keep->setObjectName(QStringLiteral("SE_History_Keep"));
    // QSpinBox clamps to this range, so a stored value outside it is shown, and written back on
    // OK, as the nearest limit.
    SE_History_Keep->setRange(0, history::kMaxKeep);
    SE_History_Keep->setGeometry(12, 70, 64, 22);
    L_History_Keep = plainLabel(tab, "L_History_Keep", 84, 73);
    L_History_Keep->setBuddy(SE_History_Keep);
    // Update_CheckBox reads just the first two boxes; a toggle of the others sets the same states
    // again.
    for (QCheckBox* box : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
        connect(box, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
}

void TFSoftOptions::Set_Lang() {
    // Before the first showing there are no widgets to write to; buildOnFirstShow calls this again
    // once they exist.
    if (!built()) return;
    const TextTable& t = shell_.texts;
    setWindowTitle(qs(t[300]));
    setLabelText(L_SW_Desc, qs(t[301]));
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), qs(t[302]));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), qs(t[303]));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), qs(t[319]));
    // This text, the page number and the check result are put together from stored state, so they
    // are made anew in the new language without losing what they show.
    showSelectedLanguage();
    showPageNumber();
    Btn_Prev->setText(qs(t[307]));
    Btn_Next->setText(qs(t[308]));
    setCheckBoxText(CB_En_Con, qs(t[309]));
    setCheckBoxText(CB_Update, qs(t[310]));
    Btn_Check_Update->setText(qs(t[311]));
    Btn_OK->setText(qs(t[312]));
    Btn_Cancel->setText(qs(t[313]));
    setCheckBoxText(CB_Soft_Set_Jump_Table, qs(t[320]));
    setCheckBoxText(CB_DoubleClick_Auto_Size, qs(t[321]));
    setLabelText(L_History_Keep, qs(t[kHistoryKeepText]));
    SE_History_Keep->setAccessibleName(qs(t[kHistoryKeepText]));
    showCheckResult();
}

void TFSoftOptions::showSelectedLanguage() {
    setLabelText(L_Sel_Lang, qs(shell_.texts[304] + Language_In_Use_));
}

void TFSoftOptions::showPageNumber() {
    const TextTable& t = shell_.texts;
    // On page 2 of 3 this gives text 305, "2", text 306, "3". The numbers come from the last
    // Update_Lang_Page.
    setLabelText(L_Page_Lang,
                 qs(t[305] + std::to_string(shownPage_) + t[306] + std::to_string(pageCount_)));
}

void TFSoftOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow must not run for a spontaneous show: restoring the minimised dialog would throw
    // away unsaved ticks and go back to the first language page.
    if (!event->spontaneous()) {
        centreOnScreen(this);
        FormShow();
    }
}

void TFSoftOptions::FormShow() {
    // Taken first, so that the page shows the language in use from its first showing on.
    Language_In_Use_ = shell_.settings.language;
    Create_Lang_List();
    Update_CheckBox();
    // Forgets the outcome of an earlier opening; with None, showCheckResult leaves the label
    // hidden when the language changes.
    checkResult_ = CheckResult::None;
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    // Each change of state runs Update_CheckBox through the boxes' signals.
    CB_En_Con->setChecked(shell_.settings.enableInternet);
    CB_Update->setChecked(shell_.settings.enableUpdate);
    CB_Soft_Set_Jump_Table->setChecked(shell_.settings.enableJumpFieldTables);
    CB_DoubleClick_Auto_Size->setChecked(shell_.settings.doubleClickAutoSize);
    SE_History_Keep->setValue(shell_.settings.historyKeep);
    // A box emits toggled only when its state changes, so this call covers an opening in which
    // none of them did.
    Update_CheckBox();
    // The first language, or the tabs when there is none.
    if (L_L[0]->isVisibleTo(this)) L_L[0]->setFocus();
    else PC_Options->setFocus();
}

void TFSoftOptions::Create_Lang_List() {
    // Read again at each opening, so language files added in the meantime appear.
    SL_Languages_ = listLanguageFiles(shell_.languageFolders());
    Show_Page_ = 1;
    Update_Lang_Page(Show_Page_);
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    const LanguagePage page = languagePage(SL_Languages_, Num_Page);
    // Both fields must be set before showPageNumber reads them. pageCount_ also serves
    // Btn_NextClick.
    shownPage_ = Num_Page;
    pageCount_ = page.pageCount;
    showSelectedLanguage();
    showPageNumber();
    Btn_Prev->setVisible(page.prevVisible);
    Btn_Next->setVisible(page.nextVisible);
    for (std::size_t k = 0; k < I_L.size(); ++k) {
        // With four names on the page, k 0 to 3 are filled and the remaining slots are hidden,
        // which also keeps them from taking clicks or focus.
        const bool used = k < page.names.size();
        L_L[k]->setVisible(used);
        if (!used) {
            I_L[k]->hide();
            continue;
        }
        setLabelText(L_L[k], qs(page.names[k]));
        const QPixmap flag = flagPixmap(flagPictures(shell_.languageFolders(), page.names[k]));
        I_L[k]->setPixmap(flag);
        // A language without any readable flag shows its name alone.
        I_L[k]->setVisible(!flag.isNull());
    }
}

void TFSoftOptions::Btn_NextClick(QAbstractButton* button) {
    // Uses the page count left by the last Update_Lang_Page; going back needs none.
    if (button == Btn_Next) Show_Page_ = nextLanguagePage(Show_Page_, pageCount_);
    else Show_Page_ = previousLanguagePage(Show_Page_);
    Update_Lang_Page(Show_Page_);
}

void TFSoftOptions::LangClick(int slot) {
    // The slot counts from 1, so callers add 1 to what slotOf returns. An empty name means that
    // the slot holds no language.
    const std::string chosen = languageInSlot(SL_Languages_, Show_Page_, slot);
    if (chosen.empty()) return;
    const TextTable& t = shell_.texts;
    if (!prompter_.confirm(this, qs(t[316] + Language_In_Use_ + t[317] + chosen + t[318]))) return;

    Language_In_Use_ = chosen;
    // The table is rebuilt for the chosen language while the settings keep the old name
    // until OK.
    const std::string previous = shell_.settings.language;
    // Load_Language takes no argument, so the chosen name is lent to the settings for the call.
    // The old name is put back whether or not the load succeeded.
    shell_.settings.language = chosen;
    const Status loaded = shell_.Load_Language();
    shell_.settings.language = previous;
    // Has to follow the reload, so that the windows take their texts from the new table. It runs
    // after a failed load too, and the error is reported last.
    if (changeLanguage_) changeLanguage_(chosen);
    showSelectedLanguage();
    if (!loaded) prompter_.error(this, qs(loaded.text(shell_.texts)));
}

void TFSoftOptions::Update_CheckBox() {
    // The states form a chain, so the order matters: the button reads the enabled state set on
    // this line. With Internet off and updates ticked, the update box is greyed but keeps its
    // tick, and the button is disabled.
    CB_Update->setEnabled(CB_En_Con->isChecked());
    Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
}

bool TFSoftOptions::Check_Version() { return http_.Check_Version(); }

void TFSoftOptions::Btn_Check_UpdateClick() {
    // The outcome is stored and not just displayed, so Set_Lang can show it again in another
    // language.
    checkResult_ = Check_Version() ? CheckResult::Newer : CheckResult::NoUpdate;
    showCheckResult();
}

void TFSoftOptions::showCheckResult() {
    if (checkResult_ == CheckResult::None) return;
    // A newer version turns the label into a link: blue, underlined, with a hand cursor and
    // reachable by the Tab key. Otherwise it is grey text that takes no focus. Every property is
    // set both ways, because a later check may change the outcome.
    const bool link = checkResult_ == CheckResult::Newer;
    setLabelText(LL_Check_Update, qs(shell_.texts[link ? 314 : 315]));
    QFont font = LL_Check_Update->font();
    font.setUnderline(link);
    LL_Check_Update->setFont(font);
    QPalette palette = LL_Check_Update->palette();
    palette.setColor(QPalette::WindowText, link ? QColor(Qt::blue) : kGreyText);
    LL_Check_Update->setPalette(palette);
    LL_Check_Update->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    LL_Check_Update->setFocusPolicy(link ? Qt::StrongFocus : Qt::NoFocus);
    LL_Check_Update->adjustSize();
    LL_Check_Update->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick() {
    if (openUrl_) openUrl_(QUrl(QString::fromStdString(downloadPageUrl(build::kDownloadUrl))));
}

void TFSoftOptions::Btn_OKClick() {
    // Changes the settings in memory; nothing is saved to disk here. All values are in place
    // before accept() closes the dialog, so code that waits for its result finds them up to date.
    Settings& s = shell_.settings;
    s.language = Language_In_Use_;
    s.enableInternet = CB_En_Con->isChecked();
    // Kept as ticked even while disabled, so it comes back with the Internet option.
    s.enableUpdate = CB_Update->isChecked();
    s.enableJumpFieldTables = CB_Soft_Set_Jump_Table->isChecked();
    s.doubleClickAutoSize = CB_DoubleClick_Auto_Size->isChecked();
    s.historyKeep = SE_History_Keep->value();
    accept();
}

// Gives the slot, counted from 0, that a flag or name label belongs to, or -1 for another object;
// callers therefore test for >= 0.
int TFSoftOptions::slotOf(const QObject* watched) const {
    for (std::size_t k = 0; k < I_L.size(); ++k)
        if (watched == I_L[k] || watched == L_L[k]) return static_cast<int>(k);
    return -1;
}

// Tells whether the pointer is over either part of the slot, so a press on the flag and a release
// on the name still count as one click. A hidden flag takes no part unless it is the watched label
// itself. Each position is mapped into the part's own coordinates: for a 48 x 48 flag, (10, 10) is
// inside and (50, 10) is not.
bool TFSoftOptions::slotUnder(int slot, const QObject* watched, const QPoint& globalPos) const {
    for (const QLabel* part : {I_L[static_cast<std::size_t>(slot)], L_L[static_cast<std::size_t>(slot)]})
        if ((part == watched || part->isVisible()) && part->rect().contains(part->mapFromGlobal(globalPos)))
            return true;
    return false;
}

// Keys act on the press, while a language slot needs the left button pressed and released on the
// same slot. pressedSlot_ carries the slot between the two events and is -1 when none is pressed.
// Handled events return true and go no further.
bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (const int slot = slotOf(watched); slot >= 0) {
                LangClick(slot + 1);
                return true;
            }
            if (watched == LL_Check_Update && checkResult_ == CheckResult::Newer) {
                LL_Check_UpdateLinkClick();
                return true;
            }
        }
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if ((press || release) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (const int slot = slotOf(watched); slot >= 0) {
            if (press) {
                pressedSlot_ = slot;
            } else {
                // Qt sends the release to the label that was pressed, even when the pointer has
                // left it, so the position has to be checked as well. Pressing on one slot and
                // letting go over another chooses neither.
                const bool chosen = pressedSlot_ == slot && slotUnder(slot, watched, mouse->globalPosition().toPoint());
                // Cleared before LangClick, which asks the user to confirm, so no slot still
                // counts as pressed during the question.
                pressedSlot_ = -1;
                if (chosen) LangClick(slot + 1);
            }
            return true;
        }
        // Without a newer version the label is no link, and the click falls through to the base
        // class.
        if (release && watched == LL_Check_Update && checkResult_ == CheckResult::Newer) {
            LL_Check_UpdateLinkClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace telvari::gui
