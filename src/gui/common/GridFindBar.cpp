#include "common/GridFindBar.h"

#include "common/GridModel.h"
#include "common/GridView.h"
#include "common/Look.h"
#include "i18n/TextTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

namespace telvari::gui {

namespace {

constexpr int kFindLabel = 10463;
constexpr int kNext = 10464;
constexpr int kPrevious = 10465;
constexpr int kFilter = 10466;
constexpr int kNotFound = 10467;

} // namespace

GridFindBar::GridFindBar(GridView& view, const TextTable& texts)
    : QFrame(&view), view_(view), texts_(texts), label_(new QLabel(this)), text_(new QLineEdit(this)),
      previous_(new QToolButton(this)), next_(new QToolButton(this)), filter_(new QCheckBox(this)),
      notFound_(new QLabel(this)) {
    setObjectName(QStringLiteral("GridFindBar"));
    text_->setObjectName(QStringLiteral("E_Find"));
    previous_->setObjectName(QStringLiteral("Btn_FindPrevious"));
    next_->setObjectName(QStringLiteral("Btn_FindNext"));
    filter_->setObjectName(QStringLiteral("CB_Filter"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    label_->setBuddy(text_);
    previous_->setArrowType(Qt::UpArrow);
    next_->setArrowType(Qt::DownArrow);
    QPalette warn = notFound_->palette();
    warn.setColor(QPalette::WindowText, Qt::darkRed);
    notFound_->setPalette(warn);
    for (QWidget* w : std::initializer_list<QWidget*>{label_, text_, previous_, next_, filter_, notFound_}) row->addWidget(w);
    row->addStretch();

    connect(next_, &QToolButton::clicked, this, [this] { find(true); });
    connect(previous_, &QToolButton::clicked, this, [this] { find(false); });
    connect(text_, &QLineEdit::textChanged, this, [this] {
        notFound_->clear();
        if (filtering()) applyFilter();
    });
    connect(filter_, &QCheckBox::toggled, this, &GridFindBar::applyFilter);
    GridModel& model = view_.gridModel();
    connect(&model, &QAbstractItemModel::dataChanged, this, &GridFindBar::filterLater);
    connect(&model, &QAbstractItemModel::modelReset, this, &GridFindBar::filterLater);
    view_.installEventFilter(this);
    hide();
}

bool GridFindBar::filtering() const { return isVisible() && filter_->isChecked(); }

void GridFindBar::open() {
    label_->setText(qs(texts_[kFindLabel]));
    previous_->setToolTip(qs(texts_[kPrevious]) + QStringLiteral(" (Shift+Enter)"));
    next_->setToolTip(qs(texts_[kNext]) + QStringLiteral(" (Enter)"));
    filter_->setText(qs(texts_[kFilter]));
    notFound_->clear();
    place();
    show();
    raise();
    text_->setFocus();
    text_->selectAll();
    if (filter_->isChecked()) applyFilter();
}

void GridFindBar::dismiss() {
    hide();
    applyFilter();
}

void GridFindBar::place() {
    const int frame = view_.frameWidth();
    const QScrollBar* bar = view_.horizontalScrollBar();
    const int below = bar->isVisible() ? bar->height() : 0;
    const int height = sizeHint().height();
    setGeometry(frame, view_.height() - frame - below - height, view_.width() - 2 * frame, height);
}

bool GridFindBar::rowMatches(int row, bool& empty) const {
    const Grid& g = view_.grid();
    const QString needle = text_->text();
    bool found = false;
    empty = true;
    for (int c : g.visibleDataColumns()) {
        if (view_.gridModel().isCheckCell(view_.gridModel().cellIndex(row, c))) continue;
        const QString text = qs(g.text(row, c));
        if (!text.trimmed().isEmpty()) empty = false;
        if (!needle.isEmpty() && text.contains(needle, Qt::CaseInsensitive)) found = true;
    }
    return found || needle.isEmpty();
}

void GridFindBar::applyFilter() {
    filterQueued_ = false;
    const bool on = filtering();
    const Grid& g = view_.grid();
    for (int r = 1; r < g.rowCount(); ++r) {
        bool empty = false;
        const bool shown = !on || (rowMatches(r, empty) && !empty);
        if (view_.isRowHidden(r - 1) == shown) view_.setRowHidden(r - 1, !shown);
    }
}

void GridFindBar::filterLater() {
    if (!filtering() || filterQueued_) return;
    filterQueued_ = true;
    QMetaObject::invokeMethod(this, &GridFindBar::applyFilter, Qt::QueuedConnection);
}

bool GridFindBar::find(bool forward) {
    const Grid& g = view_.grid();
    const QString needle = text_->text();
    const std::vector<int> cols = g.visibleDataColumns();
    const int rows = g.rowCount() - 1;
    if (needle.isEmpty() || cols.empty() || rows < 1) return false;
    // Cells numbered row after row from the first one; the search starts next to the current.
    const int width = static_cast<int>(cols.size());
    const int count = rows * width;
    const auto at = std::find(cols.begin(), cols.end(), g.currentCol());
    const int start = std::max(g.currentRow() - 1, 0) * width + (at == cols.end() ? 0 : static_cast<int>(at - cols.begin()));
    for (int step = 1; step <= count; ++step) {
        const int n = ((forward ? start + step : start - step) % count + count) % count;
        const int row = n / width + 1, col = cols[static_cast<std::size_t>(n % width)];
        if (view_.isRowHidden(row - 1)) continue;
        const QModelIndex index = view_.gridModel().cellIndex(row, col);
        if (view_.gridModel().isCheckCell(index) || !qs(g.text(row, col)).contains(needle, Qt::CaseInsensitive))
            continue;
        view_.setCurrentIndex(index);
        view_.scrollTo(index);
        // The bar lies over the last rows of the view: a cell under it is brought to the middle.
        const QRect cell = view_.visualRect(index);
        if (view_.viewport()->mapTo(&view_, cell.bottomLeft()).y() >= y())
            view_.scrollTo(index, QAbstractItemView::PositionAtCenter);
        notFound_->clear();
        return true;
    }
    notFound_->setText(qs(texts_[kNotFound]));
    return false;
}

void GridFindBar::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        view_.setFocus();
    } else if (enter || event->key() == Qt::Key_F3) {
        find(!(event->modifiers() & Qt::ShiftModifier));
    } else {
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool GridFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &view_ && event->type() == QEvent::Resize && isVisible()) place();
    return QFrame::eventFilter(watched, event);
}

} // namespace telvari::gui
