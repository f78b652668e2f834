/*
 * Shows the objects of an EDE file in a grid to be ticked and keeps the result for the caller. The
 * caller sets mode and file first, then runs the dialog; the list is loaded anew when the dialog
 * is shown, and single ticks go through the table, which may refuse them. OK closes the dialog
 * only when the device entry passes its check, and the caller then reads the entry and the
 * objects.
 */
#include "pages/variants/TFImportEDEFile.h"

#include "app/Shell.h"
#include "common/GridEdit.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "pages/variants/BACnetAccess.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace telvari::gui {

using variants::EdeImportTable;

namespace {

constexpr int kClientWidth = 863;
constexpr int kClientHeight = 337;
const QColor kRefusedColour(0xFF, 0xC8, 0xC8);
// In the table's column order. The widths add up to 835, which leaves 28 of the 863 pixels of
// client width.
constexpr int kColumnWidths[EdeImportTable::kColumns] = {40, 50, 45, 45, 170, 80, 70, 250, 85};

} // namespace

TFImportEDEFile::TFImportEDEFile(Shell& shell, Prompter& prompter, QWidget* parent)
    : PageDialog(shell.texts, prompter, parent), shell_(shell), prompter_(prompter) {
    setObjectName(QStringLiteral("FImportEDEFile"));
    applyWindowLook(this);
    makeFixedDialogFrame(this, kClientWidth, kClientHeight);
}

// The grid view shows the table's grid; it goes before the table does.
TFImportEDEFile::~TFImportEDEFile() { delete ACG; }

// Only stores the values. The file is read in FormShow, so a new path set while the dialog is open
// does not change the list shown, whereas the mode is read when OK is clicked.
void TFImportEDEFile::setSource(int App_BACnet_Type, const std::filesystem::path& EDE_File) {
    mode_ = App_BACnet_Type;
    file_ = EDE_File;
}

void TFImportEDEFile::buildOnFirstShow() {
    createControls();
    Set_Lang();
}

void TFImportEDEFile::createControls() {
    L_SW_Desc = makeTitleBand(this, kClientWidth).desc;
    L_ID_IP = makeLabel(this, "L_ID_IP", 16, kTitleBandHeight + 9);
    E_ID_IP = new QLineEdit(this);
    E_ID_IP->setObjectName(QStringLiteral("E_ID_IP"));
    E_ID_IP->setGeometry(300, kTitleBandHeight + 6, 200, 21);

    // The grid starts below the row with the device entry and takes the height that remains above
    // the button band.
    const int top = kTitleBandHeight + 34;
    ACG = new GridView(shell_, prompter_, table_.grid, RowFamily::Plain, this);
    ACG->setObjectName(QStringLiteral("ACG"));
    ACG->setGeometry(0, top, kClientWidth, kClientHeight - kButtonBandHeight - top);
    // A list to tick: no Enter jump, no column sizing, no row-number click.
    ACG->setCellHelpers(false);
    ACG->setRowClick(false);
    for (int c = 0; c < EdeImportTable::kColumns; ++c) {
        // The tick columns are found by range, so a column placed between Import and Write in the
        // enum is centred as well; Commandable lies outside that range and is named separately.
        const bool box = (c >= EdeImportTable::Import && c <= EdeImportTable::Write) || c == EdeImportTable::Commandable;
        ACG->setColumnLook(c, kColumnWidths[c], QColor(), box ? Qt::AlignCenter : Qt::Alignment());
    }
    // An object whose instance the page cannot take is marked where the instance shows.
    ACG->gridModel().setCellColours([this](int row, int col) {
        return col == EdeImportTable::Instance && table_.instanceRefused(row) ? kRefusedColour : QColor();
    });
    // Covers the same cells as the colour above, and puts the refused instance from the cell into
    // the message.
    ACG->gridModel().setCellHints([this](int row, int col) {
        if (col != EdeImportTable::Instance || !table_.instanceRefused(row)) return QString();
        const std::string instance[] = {std::string(table_.grid.text(row, col))};
        return qs(formatArgs(shell_.texts[variants::edeText::kInstanceHint], instance));
    });
    connect(&ACG->gridModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                // Only a click on a box tells the model one cell's check state.
                if (from != to || !roles.isEmpty()) return;
                // The table works in grid rows and columns, so the model index is converted first.
                ACGCheckBoxClick(GridModel::gridRow(from), GridModel::gridCol(from));
            });

    QFrame* band = makeButtonBand(this, kClientWidth, kClientHeight);
    Btn_OK = makeButton(band, "Btn_OK", 16, 6, 110, 28);
    Btn_Cancel = makeButton(band, "Btn_Cancel", 134, 6, 110, 28);
    Btn_Select_All = makeButton(band, "Btn_Select_All", 252, 6, 110, 28);
    Btn_Unselect_All = makeButton(band, "Btn_Unselect_All", 370, 6, 110, 28);
    Btn_Select_All->setText(QStringLiteral("Select All"));
    Btn_Unselect_All->setText(QStringLiteral("Unselect All"));
    connect(Btn_OK, &QPushButton::clicked, this, &TFImportEDEFile::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Select_All, &QPushButton::clicked, this, &TFImportEDEFile::Btn_Select_AllClick);
    connect(Btn_Unselect_All, &QPushButton::clicked, this, &TFImportEDEFile::Btn_Unselect_AllClick);
}

void TFImportEDEFile::Set_Lang() {
    const TextTable& t = shell_.texts;
    // The table takes the texts even before the controls exist; everything after the next check
    // needs the controls.
    table_.setTexts(t);
    if (!built()) return;
    setWindowTitle(qs(t[1600]));
    L_SW_Desc->setText(qs(t[1601]));
    L_SW_Desc->adjustSize();
    Btn_OK->setText(qs(t[1602]));
    Btn_Cancel->setText(qs(t[1603]));
    setLabelText(L_ID_IP, qs(t[1615]));
    ACG->refresh();
}

void TFImportEDEFile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Loading again then would discard the ticks made so far.
    if (!event->spontaneous()) FormShow();
}

void TFImportEDEFile::FormShow() {
    table_.Cancel_EDE_List_Vars();
    // A failed load does not leave early: the grid is still filled from whatever the list holds,
    // the view is told of the new shape, and the error comes last. The view must be told after the
    // grid is filled, or it would go on with the old row count.
    const Status loaded = variants::Load_EDE_File(file_, table_.List_EDE_Var);
    table_.Show_Data_in_Grid();
    ACG->gridModel().gridReshaped();
    ACG->refresh();
    centreOnScreen(this);
    E_ID_IP->setFocus();
    markShownState();
    if (!loaded) errorAfterPaint(qs(loaded.text(shell_.texts)));
}

void TFImportEDEFile::ACGCheckBoxClick(int row, int col) {
    // Commandable is drawn like a tick column but is no choice of the user, so changes outside
    // Import to Write are ignored.
    if (col < EdeImportTable::Import || col > EdeImportTable::Write) return;
    if (const std::optional<CheckMessage> refused = table_.ACGCheckBoxClick(row, col)) {
        // A refused tick has the row announced as changed before the message opens, so the view
        // shows the table's values again while the user reads it.
        ACG->gridModel().gridRowsChanged(row, row);
        prompter_.error(this, qs(refused->format(shell_.texts)));
    }
}

void TFImportEDEFile::Btn_Select_AllClick() {
    // The table sets the ticks in its grid directly and not through the view's model, hence the
    // refresh of the cells afterwards.
    ACG->recordEdit([&](GridEdit&) { table_.selectAll(true); });
    ACG->refreshCells();
}

void TFImportEDEFile::Btn_Unselect_AllClick() {
    ACG->recordEdit([&](GridEdit&) { table_.selectAll(false); });
    ACG->refreshCells();
}

// The entry is created with the other controls on first show; until then the answer is an empty
// string.
std::string TFImportEDEFile::idOrIp() const { return E_ID_IP ? E_ID_IP->text().toStdString() : std::string(); }

void TFImportEDEFile::Btn_OKClick() {
    // The check returns a text number on failure and a negative value on success, so 0 counts as
    // an error too. On failure the dialog stays open with the ticks and the entry kept.
    if (const int error = variants::checkImportDevice(mode_, idOrIp()); error >= 0) {
        prompter_.error(this, qs(shell_.texts[error]));
        return;
    }
    accept();
}

} // namespace telvari::gui
