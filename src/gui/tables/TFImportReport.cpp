/*
 * Presents the outcome of a parsed table import: an intro with two counts and the file name, then
 * a read-only table of rejected lines and their reasons. The constructor copies what it shows into
 * the widgets, so neither the import nor the texts need to outlive it. Nothing is imported here;
 * the buttons just end the dialog as accepted or rejected, and the caller acts on that.
 */
#include "tables/TFImportReport.h"

#include "common/Look.h"
#include "i18n/TextTable.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace telvari::gui {

namespace {

constexpr int kWidth = 620;
constexpr int kHeight = 360;
constexpr int kButtonWidth = 150;

} // namespace

TFImportReport::TFImportReport(const TextTable& texts, const tables::TableImport& import, const std::string& fileName,
                               QWidget* parent)
    : QDialog(parent) {
    using namespace tables::text;
    setObjectName(QStringLiteral("FImportReport"));
    applyWindowLook(this);
    makeFixedDialogFrame(this, kWidth, kHeight);
    setWindowTitle(qs(texts[kReportTitle]));

    L_Intro = new QLabel(this);
    L_Intro->setObjectName(QStringLiteral("L_Intro"));
    L_Intro->setWordWrap(true);
    // The intro contains a file name; plain text keeps a character such as < in it from being read
    // as markup.
    L_Intro->setTextFormat(Qt::PlainText);
    L_Intro->setGeometry(12, 10, kWidth - 24, 44);
    const std::string intro[] = {std::to_string(import.refused), std::to_string(import.lines), fileName};
    L_Intro->setText(qs(formatArgs(texts[kReportIntro], intro)));

    SG_Rejected = new QTableWidget(static_cast<int>(import.rejected.size()), 2, this);
    SG_Rejected->setObjectName(QStringLiteral("SG_Rejected"));
    // The height is 360 - 60 - 52 = 248, so the table ends at y = 308, 12 above the buttons at
    // 320.
    SG_Rejected->setGeometry(12, 60, kWidth - 24, kHeight - 60 - 52);
    SG_Rejected->setHorizontalHeaderLabels({qs(texts[kReportLine]), qs(texts[kReportReason])});
    SG_Rejected->verticalHeader()->hide();
    SG_Rejected->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG_Rejected->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG_Rejected->setColumnWidth(0, 90);
    SG_Rejected->horizontalHeader()->setStretchLastSection(true);
    for (std::size_t i = 0; i < import.rejected.size(); ++i) {
        const tables::Rejection& r = import.rejected[i];
        QString line = QString::number(r.line);
        // A rejection can span several lines: 4 to 6 is shown as a range, while equal ends give
        // the single number 4.
        if (r.lastLine != r.line) line += QStringLiteral("\u2013") + QString::number(r.lastLine);
        SG_Rejected->setItem(static_cast<int>(i), 0, new QTableWidgetItem(line));
        auto* reason = new QTableWidgetItem(qs(r.reason.text(texts)));
        // A reason wider than its column is cut off in the cell; the tooltip carries the whole
        // text.
        reason->setToolTip(reason->text());
        SG_Rejected->setItem(static_cast<int>(i), 1, reason);
    }

    const int top = kHeight - 40;
    // The x positions come to 296 and 458, which leaves 12 between the buttons and 12 at the right
    // edge.
    Btn_ImportRest = makeButton(this, "Btn_ImportRest", kWidth - 2 * (kButtonWidth + 12), top, kButtonWidth, 28);
    Btn_ImportRest->setText(qs(texts[kImportRest]));
    Btn_ImportNothing = makeButton(this, "Btn_ImportNothing", kWidth - kButtonWidth - 12, top, kButtonWidth, 28);
    Btn_ImportNothing->setText(qs(texts[kImportNothing]));
    // Enter leaves the grid unchanged unless the focus is on the other button.
    Btn_ImportNothing->setDefault(true);
    connect(Btn_ImportRest, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_ImportNothing, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace telvari::gui
