/*
 * Adds to the table form an import button, byte-count hints and key columns that follow the page's
 * mode. An import goes from the chosen file through the modal dialog, which supplies the objects,
 * to the page model, which takes them in; both views are then refreshed and the objects left out
 * are reported.
 */
#include "pages/variants/TFBACnetAccess.h"

#include "app/Shell.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "pages/variants/TFImportEDEFile.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

namespace telvari::gui {

using variants::BACnetAccess;

namespace {

QString openEdeFile(QWidget* parent, const QString& folder) {
    return QFileDialog::getOpenFileName(parent, QString(), folder, QStringLiteral("BACnet EDE File (*.csv)"));
}

} // namespace

TFBACnetAccess::TFBACnetAccess(Shell& shell, Prompter& prompter, std::unique_ptr<BACnetAccess> page,
                               const variants::PageWindow& window, QWidget* parent)
    : TableForm(shell, prompter, std::move(page), window, parent),
      // A sibling rather than a child, so the page's controls are the page's alone.
      importDialog_(std::make_unique<TFImportEDEFile>(shell, prompter, parent)), chooseFile_(openEdeFile) {}

TFBACnetAccess::~TFBACnetAccess() = default;

void TFBACnetAccess::addBandButtons(QFrame* band, int left) {
    Btn_Import_CSV = makeButton(band, "Btn_Import_CSV", left, 6, 110, 28);
    connect(Btn_Import_CSV, &QPushButton::clicked, this, &TFBACnetAccess::Btn_Import_CSVClick);
    // The NByte cell of a read row tells the byte count its object type and property give.
    view(BACnetAccess::Read).gridModel().setCellHints([this](int row, int col) {
        return col == BACnetAccess::RdNByte ? qs(values().readHint(row)) : QString();
    });
}

void TFBACnetAccess::Set_Lang() {
    TableForm::Set_Lang();
    importDialog_->Set_Lang();
    // The button is null until addBandButtons has run. A language set before that stops here, and
    // the key columns get their state from beforeLoad.
    if (!Btn_Import_CSV) return;
    Btn_Import_CSV->setText(qs(shell().texts[1459]));
    showMode();
}

void TFBACnetAccess::showMode() {
    BACnetAccess& page = values();
    page.setKeyHeaders(shell().texts);
    view(BACnetAccess::Read).setGridColumnHidden(BACnetAccess::RdKey, !page.keyShown());
    view(BACnetAccess::Write).setGridColumnHidden(BACnetAccess::WrKey, !page.keyShown());
    for (std::size_t g = 0; g < 2; ++g) view(g).refresh();
}

void TFBACnetAccess::beforeLoad() {
    showMode();
    // An unknown mode is only reported: the columns have been set just before, and nothing here
    // stops the load.
    if (!values().modeKnown()) errorAfterPaint(qs(shell().texts[1457]));
}

void TFBACnetAccess::Btn_Import_CSVClick() {
    const QString file = chooseFile_(this, lastEdeFolder_);
    if (file.isEmpty()) return;
    const QFileInfo info(file);
    // Remembered before the checks below, so a missing file or a cancelled import dialog still
    // moves the folder where the next choice starts.
    lastEdeFolder_ = info.absolutePath();
    if (!info.exists()) return;
    BACnetAccess& page = values();
    // Must come before exec, because the dialog reads the file while it is being shown.
    importDialog_->setSource(page.App_BACnet_Type(), file.toStdString());
    if (importDialog_->exec() != QDialog::Accepted) return;
    BACnetAccess::ImportResult left;
    GridView* const views[] = {&view(0), &view(1)};
    // Both views take part in one recording, as a single import can change the read and the write
    // grid.
    GridView::recordEdits(views, [&] { left = page.importObjects(importDialog_->objects(), importDialog_->idOrIp()); });
    for (std::size_t g = 0; g < 2; ++g) view(g).refreshCells();
    // One non-zero count is enough for the message, which gets both: 3 read and 0 write objects
    // left are passed as 3 and 0.
    if (left.readLeft > 0 || left.writeLeft > 0)
        prompter().error(this, qs(formatText(shell().texts[2693], {left.readLeft, left.writeLeft})));
}

} // namespace telvari::gui
