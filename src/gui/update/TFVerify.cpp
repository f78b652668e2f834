/*
 * Shows the outcome of a BACnet/IP check as a four-column table with a verdict line beneath it.
 * The state is two optionals: the address being asked and the finished result. showChecking() and
 * showResult() each set one and clear the other, then call fill(), which rebuilds the rows and the
 * verdict from whichever is set. Set_Lang() ends in fill() too, so a language change redraws the
 * same state in new words.
 */
#include "update/TFVerify.h"

#include "common/Look.h"
#include "i18n/TextTable.h"

#include <algorithm>

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace telvari::gui {

namespace t = bacnet::text;

TFVerify::TFVerify(const TextTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
    setObjectName(QStringLiteral("FVerify"));
    applyWindowLook(this);
    makeFixedDialogFrame(this, kClientWidth, kClientHeight);
    // The 16 is the margin above the table. The 44 below it holds a gap of 6, the verdict label of
    // 36 and 2 spare pixels before the button band, so a change to the label's geometry has to be
    // matched here.
    const int tableHeight = kClientHeight - kButtonBandHeight - 16 - 44;
    SG_Verify = new QTableWidget(0, 4, this);
    SG_Verify->setObjectName(QStringLiteral("SG_Verify"));
    SG_Verify->setGeometry(16, 16, kClientWidth - 32, tableHeight);
    SG_Verify->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG_Verify->setSelectionMode(QAbstractItemView::NoSelection);
    SG_Verify->verticalHeader()->hide();
    SG_Verify->verticalHeader()->setDefaultSectionSize(22);
    SG_Verify->horizontalHeader()->setStretchLastSection(true);
    SG_Verify->horizontalHeader()->setMinimumSectionSize(60);
    L_Verdict = new QLabel(this);
    L_Verdict->setObjectName(QStringLiteral("L_Verdict"));
    L_Verdict->setGeometry(16, 16 + tableHeight + 6, kClientWidth - 32, 36);
    L_Verdict->setWordWrap(true);
    L_Verdict->setTextFormat(Qt::PlainText); // a device's answer is shown as sent, never as markup
    QPalette black = L_Verdict->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    L_Verdict->setPalette(black);
    QFrame* band = makeButtonBand(this, kClientWidth, kClientHeight);
    Btn_Close = makeButton(band, "Btn_Close", kClientWidth - 126, 6, 110, 28);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    // Has to come last, because it writes to the table, the label and the button created above.
    // With neither optional set yet, fill() leaves the table empty and the verdict blank.
    Set_Lang();
}

void TFVerify::placeNear(const QWidget* over) {
    const QRect frame = over->frameGeometry();
    const QRect screen = over->screen()->availableGeometry();
    // The inner max keeps the upper bound from dropping below the lower one, which std::clamp does
    // not allow; on a screen narrower than the window, x becomes the left edge. With a screen from
    // 0 to 1919 and a width of 600, x stays within 0 to 1319, so a centre at 100 gives -200 and is
    // moved to 0.
    const int x = std::clamp(frame.center().x() - width() / 2, screen.left(), std::max(screen.left(), screen.right() - width()));
    // Leaves a gap of 8 pixels. A frame ending at 700 with a height of 296 needs 1004, which fits
    // a screen whose bottom is 1079.
    if (frame.bottom() + 8 + height() <= screen.bottom())
        move(x, frame.bottom() + 8);
    else if (frame.top() - 8 - height() >= screen.top())
        move(x, frame.top() - 8 - height());
    else
        move(frame.center() - QPoint(width() / 2, height() / 2));
}

void TFVerify::showChecking(const std::string& address) {
    checking_ = address;
    result_.reset();
    fill();
}

void TFVerify::showResult(const bacnet::CheckResult& result) {
    // fill() looks at checking_ first, so a leftover address would hide the result.
    checking_.reset();
    result_ = result;
    fill();
}

void TFVerify::Set_Lang() {
    setWindowTitle(qs(texts_[t::kTableTitle]));
    SG_Verify->setHorizontalHeaderLabels({qs(texts_[t::kColumnProperty]), qs(texts_[t::kColumnExpected]),
                                          qs(texts_[t::kColumnFound]), qs(texts_[t::kColumnVerdict])});
    Btn_Close->setText(qs(texts_[t::kClose]));
    fill();
}

void TFVerify::fill() {
    // Dropping to no rows deletes the items of the previous fill, so the two early returns below
    // leave no stale lines behind.
    SG_Verify->setRowCount(0);
    if (checking_) {
        L_Verdict->setText(qs(formatArgs(texts_[t::kChecking], std::vector<std::string>{*checking_})));
        return;
    }
    if (!result_) {
        L_Verdict->clear();
        return;
    }
    SG_Verify->setRowCount(static_cast<int>(result_->lines.size()));
    int row = 0;
    for (const bacnet::CheckLine& line : result_->lines) {
        const QString cells[] = {qs(bacnet::lineLabel(line, texts_)), qs(line.expected), qs(line.found),
                                 qs(bacnet::lineVerdict(line, texts_))};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setToolTip(hintText(cells[column]));
            // match has three states: unset keeps the default text colour, true is green and false
            // is red. The test for presence must come before the dereference.
            if (column == 3 && line.match) item->setForeground(*line.match ? QColor(0, 128, 0) : QColor(192, 0, 0));
            // The table takes ownership of the item and frees it when its row goes.
            SG_Verify->setItem(row, column, item);
        }
        ++row;
    }
    // Columns as wide as their texts; the verdict takes what is left.
    for (int column = 0; column < 3; ++column) SG_Verify->resizeColumnToContents(column);
    L_Verdict->setText(qs(bacnet::verdictText(*result_, texts_)));
}

} // namespace telvari::gui
