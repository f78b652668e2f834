/*
 * Fills a list from the projects folder and keeps the chosen name in nameConf_, which Name_Conf()
 * hands to the caller. FormShow rereads the folder when the dialog is shown and preselects the
 * open project; after that the row handler copies the name from SL. List rows and SL entries share
 * one index, so the two must be refilled together. The window can be resized, and placeControls
 * derives the layout from its current size.
 */
#include "project/TFOpenConf.h"

#include "app/Shell.h"
#include "common/WindowAccess.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "common/Status.h"
#include "project/Projects.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace telvari::gui {

TFOpenConf::TFOpenConf(Shell& shell, Prompter& prompter, QWidget* parent)
    : QDialog(parent), shell_(shell), prompter_(prompter) {
    setObjectName(QStringLiteral("FOpenConf"));
    applyWindowLook(this);
    // CustomizeWindowHint drops the default title bar hints, so just the listed ones apply: close
    // and maximize, but no minimize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    // A hidden widget gets its resize event just before it is shown, so resizeEvent does not reach
    // placeControls here, before the controls exist.
    resize(377, 351);
    setMinimumSize(300, 220);

    const TitleBand title = makeTitleBand(this, width());
    titleBand_ = title.band;
    L_SW_Desc = title.desc;
    Label1 = makeLabel(this, "Label1", 16, 70);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    buttonBand_ = makeButtonBand(this, width(), height());
    Btn_OK = makeButton(buttonBand_, "Btn_OK", 0, 6, 110, 28);
    Btn_Cancel = makeButton(buttonBand_, "Btn_Cancel", 0, 6, 110, 28);
    placeControls();

    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means no current entry; the name chosen before is then kept.
        if (row >= 0 && row < static_cast<int>(SL.size())) nameConf_ = SL[static_cast<std::size_t>(row)];
    });
    // A click on the empty part of the list would clear the selection while the chosen name
    // stays; the current entry is kept selected instead, so what is chosen is what is shown.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        if (ListBox1->selectedItems().isEmpty() && ListBox1->currentItem()) ListBox1->currentItem()->setSelected(true);
    });
    connect(Btn_OK, &QPushButton::clicked, this, &TFOpenConf::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

// Right-aligns the buttons and gives the list the space left between the bands. At the initial
// width of 377, Btn_Cancel lands at x = 251, Btn_OK at 133 and the list is 345 wide.
void TFOpenConf::placeControls() {
    const int w = width(), h = height();
    titleBand_->setGeometry(0, 0, w, kTitleBandHeight);
    buttonBand_->setGeometry(0, h - kButtonBandHeight, w, kButtonBandHeight);
    ListBox1->setGeometry(16, 94, w - 32, h - kButtonBandHeight - 8 - 94);
    Btn_Cancel->move(w - 16 - 110, 6);
    Btn_OK->move(w - 16 - 110 - 8 - 110, 6);
}

void TFOpenConf::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeControls();
}

void TFOpenConf::Btn_OKClick() {
    // A folder whose name cannot be a configuration name is listed like any other, but
    // opening it would leave no project open without a word.
    if (!nameConf_.empty() && !isValidProjectName(nameConf_)) {
        prompter_.error(this, qs(formatArgs(shell_.texts[msg::kProjectNameRefused], {&nameConf_, 1})));
        return;
    }
    accept();
}

void TFOpenConf::Set_Lang() {
    const TextTable& t = shell_.texts;
    setWindowTitle(qs(t[200]));
    setLabelText(L_SW_Desc, qs(t[201]));
    setLabelText(Label1, qs(t[202]));
    Btn_OK->setText(qs(t[203]));
    Btn_OK->setToolTip(hintText(t[206]));
    Btn_Cancel->setText(qs(t[204]));
    Btn_Cancel->setToolTip(hintText(t[207]));
    ListBox1->setToolTip(hintText(t[205]));
    ListBox1->setAccessibleName(qs(t[202]).trimmed()); // a list takes no name from its label
}

void TFOpenConf::Load_Existing_Configuration() { SL = listProjects(shell_.projectsFolder); }

// The qualifier is needed: unqualified, the name would find this one-argument member instead of
// the free function.
int TFOpenConf::Search_Open_Conf(const std::string& snc) const { return telvari::Search_Open_Conf(SL, snc); }

void TFOpenConf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnScreen(this);
    FormShow();
    setUpWindowAccess(this);
}

void TFOpenConf::FormShow() {
    Load_Existing_Configuration();
    // SL is already new while the list still shows the old entries, so the handlers stay silent
    // until this function ends. nameConf_ is therefore set by hand below.
    const QSignalBlocker blocker(ListBox1);
    ListBox1->clear();
    for (const std::string& name : SL) ListBox1->addItem(qs(name));

    int row = Search_Open_Conf(openProjectFolderName(shell_));
    // A negative row means the open project was not found; the first entry stands in. With an
    // empty list the row stays negative, which leaves no current entry and an empty name.
    if (row < 0 && !SL.empty()) row = 0;
    nameConf_ = row >= 0 ? SL[static_cast<std::size_t>(row)] : std::string();
    ListBox1->setCurrentRow(row);
    ListBox1->setFocus();
}

} // namespace telvari::gui
