/*
 * Draws a data area position by position and opens the rule behind a clicked cell.
 * MapWindow::refresh() reads the maps into maps_, showMap() hands the view a pointer to one of
 * them, and MapView::setMap() turns its used ranges into a list of uses per position, which
 * painting, tips and clicks all read. The view does not own its map, so it has to let go of the
 * pointer before maps_ is replaced. A click travels through the view's `clicked` callback to
 * `openAt` as a file, grid, row and column. A language change only sets texts and reads nothing
 * from the project.
 */
#include "analysis/MapWindow.h"

#include "app/Shell.h"
#include "common/Look.h"
#include "i18n/TextTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace telvari::gui {
namespace {

using analysis::DataMap;
using analysis::MapUse;

constexpr int kMapText = 10350;
constexpr int kTitleText = 10352;       // project
constexpr int kChooserItemText = 10353; // file, grid, last position
constexpr int kSummaryText = 10354;     // used ranges, shared ranges, free positions
constexpr int kFreeTipText = 10355;     // position
constexpr int kPositionTipText = 10356; // position
constexpr int kUseTipText = 10357;      // file, grid, row
constexpr int kNamedUseTipText = 10358; // file, grid, row, mnemonic
constexpr int kPastEndTipText = 10359;  // row, last byte
constexpr int kHintText = 10360;

constexpr int kLabelWidth = 44; // the first position of each line, left of its cells
constexpr int kMargin = 4;

// ruleColour() keeps its hues from 30 to 329, away from this red: row 1 gets 30 + 137 = 167, row 2
// gets 304, and row 3 wraps to 30 + 111 = 141.
const QColor kShared{0xD0, 0x30, 0x30};
const QColor kFreeBorder{0xD8, 0xD8, 0xD8};

// Neighbouring rows get distant hues; red is left to shared cells.
QColor ruleColour(int row) { return QColor::fromHsv(30 + (row * 137) % 300, 90, 240); }

QString say(const TextTable& t, int index, std::initializer_list<std::string> args) {
    return qs(formatArgs(t[index], std::span<const std::string>(args.begin(), args.size())));
}
std::string num(long long n) { return std::to_string(n); }

// Positions count from 0, so a map of 100 positions shows 99 as its last.
QString chooserItem(const TextTable& t, const DataMap& m) { return say(t, kChooserItemText, {m.file, m.grid, num(m.size - 1)}); }

} // namespace

MapView::MapView(const TextTable& texts, QWidget* parent) : QWidget(parent), texts_(texts) {
    setObjectName(QStringLiteral("PB_Map"));
    setMouseTracking(true);
    // Qt then skips erasing the background, so paintEvent() must cover the whole exposed area
    // itself, even with no map.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapView::setMap(const DataMap* map) {
    map_ = map;
    // One list per position. Example: with size 100, a use from 95 to 103 is entered at 95 to 99,
    // and its end beyond 99 sets pastEnd_.
    usesOn_.assign(map ? static_cast<std::size_t>(map->size) : 0, {});
    pastEnd_ = false;
    if (map)
        for (std::size_t i = 0; i < map->used.size(); ++i) {
            const MapUse& u = map->used[i];
            pastEnd_ = pastEnd_ || u.to >= map->size;
            for (int p = u.from; p <= u.to && p < map->size; ++p) usesOn_[static_cast<std::size_t>(p)].push_back(static_cast<int>(i));
        }
    // Sorted so that front() is the use with the lowest row; the cell's colour, its drawn number
    // and the click all go by that one.
    for (std::vector<int>& uses : usesOn_)
        std::sort(uses.begin(), uses.end(), [this](int a, int b) { return map_->used[a].row < map_->used[b].row; });
    updateGeometry();
    // A scroll area does not resize its widget by default, so the view takes on its new size hint
    // itself.
    adjustSize();
    update();
}

QSize MapView::sizeHint() const {
    // Rounds up to whole lines: 90 positions give (90 + 39) / 40 = 3 lines, so the height is 3 *
    // 16 + 8 = 56.
    const int lines = map_ ? (map_->size + kPerLine - 1) / kPerLine : 0;
    return {kLabelWidth + kPerLine * kCell + 2 * kMargin, lines * kCell + 2 * kMargin};
}

QRect MapView::cellRect(int position) const {
    return {kLabelWidth + kMargin + position % kPerLine * kCell, kMargin + position / kPerLine * kCell, kCell, kCell};
}

int MapView::positionAt(QPoint point) const {
    if (!map_ || point.x() < kLabelWidth + kMargin || point.y() < kMargin) return -1;
    const int column = (point.x() - kLabelWidth - kMargin) / kCell;
    if (column >= kPerLine) return -1;
    const int position = (point.y() - kMargin) / kCell * kPerLine + column;
    // The last line can be shorter than the others; a point after its last cell is on no position.
    return position < map_->size ? position : -1;
}

// at() throws for a position outside the map, so the callers here check the position first.
const std::vector<int>& MapView::usesAt(int position) const { return usesOn_.at(static_cast<std::size_t>(position)); }

QString MapView::tipAt(int position) const {
    if (!map_ || position < 0 || position >= map_->size) return {};
    const std::vector<int>& uses = usesAt(position);
    if (uses.empty()) return say(texts_, kFreeTipText, {num(position)});
    QStringList lines{say(texts_, kPositionTipText, {num(position)})};
    for (int i : uses) {
        const MapUse& u = map_->used[static_cast<std::size_t>(i)];
        lines << (u.mnemonic.empty() ? say(texts_, kUseTipText, {map_->file, map_->grid, num(u.row)})
                                     : say(texts_, kNamedUseTipText, {map_->file, map_->grid, num(u.row), u.mnemonic}));
        // Gives the use's real end, though its cells stop at the map's last position.
        if (u.to >= map_->size) lines << say(texts_, kPastEndTipText, {num(u.row), num(u.to)});
    }
    return lines.join(QLatin1Char('\n'));
}

bool MapView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int position = positionAt(help->pos());
        if (position < 0) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // With the cell's rectangle given, Qt hides the tip once the mouse leaves that cell,
            // so a neighbour gets a tip of its own.
            QToolTip::showText(help->globalPos(), tipAt(position), this, cellRect(position));
        }
        return true;
    }
    return QWidget::event(event);
}

void MapView::mousePressEvent(QMouseEvent* event) {
    const int position = positionAt(event->position().toPoint());
    // The test for -1 has to stand before usesAt(). Free cells and other buttons go on to the base
    // class.
    if (event->button() != Qt::LeftButton || position < 0 || usesAt(position).empty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (clicked) clicked(map_->used[static_cast<std::size_t>(usesAt(position).front())]);
}

void MapView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Qt::white);
    if (!map_) return;
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    // Only the lines that touch the exposed area are painted: a top edge at 100 starts at line
    // (100 - 4) / 16 = 6.
    const int firstLine = std::max(0, (event->rect().top() - kMargin) / kCell);
    const int lastLine = std::min((map_->size - 1) / kPerLine, (event->rect().bottom() - kMargin) / kCell);
    for (int line = firstLine; line <= lastLine; ++line) {
        const int first = line * kPerLine;
        p.setPen(kGreyText);
        p.drawText(QRect(kMargin, kMargin + line * kCell, kLabelWidth - 6, kCell), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(first));
        for (int position = first; position < std::min(first + kPerLine, map_->size); ++position) {
            // drawRect() with a one-pixel pen covers one pixel more than the rectangle each way,
            // so a 15-pixel rectangle keeps its border inside the 16-pixel cell.
            const QRect cell = cellRect(position).adjusted(0, 0, -1, -1);
            const std::vector<int>& uses = usesAt(position);
            if (uses.empty()) {
                p.fillRect(cell, Qt::white);
                p.setPen(kFreeBorder);
                p.drawRect(cell);
                continue;
            }
            const MapUse& u = map_->used[static_cast<std::size_t>(uses.front())];
            const QColor fill = uses.size() > 1 ? kShared : ruleColour(u.row);
            p.fillRect(cell, fill);
            p.setPen(fill.darker(140));
            p.drawRect(cell);
            if (uses.size() > 1) {
                p.setPen(QPen(Qt::white, 1.5));
                p.drawLine(cell.topLeft() + QPoint(3, 3), cell.bottomRight() - QPoint(3, 3));
                p.drawLine(cell.topRight() + QPoint(-3, 3), cell.bottomLeft() + QPoint(3, -3));
            } else if (position == u.from || position % kPerLine == 0) {
                // The rule's row where its run starts on a line, where it fits in the cell.
                const QString row = QString::number(u.row);
                if (p.fontMetrics().horizontalAdvance(row) <= kCell - 2) {
                    p.setPen(Qt::black);
                    p.drawText(cell, Qt::AlignCenter, row);
                }
            }
        }
    }
    if (pastEnd_) {
        // A rule reaching past the last position: an arrow out of the last cell.
        const QRect last = cellRect(map_->size - 1);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kShared);
        const QPoint tip(last.right() + 7, last.center().y());
        p.drawPolygon(QPolygon({tip, QPoint(last.right() + 1, last.top() + 2), QPoint(last.right() + 1, last.bottom() - 2)}));
    }
}

MapWindow::MapWindow(Shell& shell, Opener openAt, QWidget* parent)
    : QWidget(parent, Qt::Window), shell_(shell), openAt_(std::move(openAt)) {
    setObjectName(QStringLiteral("MapWindow"));
    applyWindowLook(this);
    chooser_ = new QComboBox(this);
    chooser_->setObjectName(QStringLiteral("CB_Map"));
    chooser_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    view_ = new MapView(shell_.texts, this);
    // Asks the view for its map at the moment of the click, since another may have been chosen by
    // then. The use gives only the row; file, grid and column belong to the map.
    view_->clicked = [this](const MapUse& use) {
        const DataMap* map = view_->map();
        if (!map || !openAt_) return;
        analysis::Problem at;
        at.file = map->file;
        at.grid = map->grid;
        at.row = use.row;
        at.column = map->positionColumn;
        openAt_(at);
    };
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("SB_Map"));
    scroll_->setWidget(view_);
    scroll_->setBackgroundRole(QPalette::Base);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("L_Map_Summary"));
    summary_->setWordWrap(true);
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("L_Map_Hint"));
    hint_->setWordWrap(true);

    auto* top = new QHBoxLayout;
    top->addWidget(chooser_);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(summary_);
    layout->addWidget(scroll_, 1);
    layout->addWidget(hint_);
    // The hint's width does not depend on a map, so it can be used before one is set: 44 + 640 + 8
    // + 48 = 740.
    resize(view_->sizeHint().width() + 48, 720);

    connect(chooser_, &QComboBox::currentIndexChanged, this, &MapWindow::showMap);
    Set_Lang();
}

void MapWindow::refresh() {
    // File and grid together name the map, as its index may differ after the new read. The name is
    // a copy because maps_ is about to be replaced.
    const std::string chosen = view_->map() ? view_->map()->file + '/' + view_->map()->grid : std::string();
    // Must come before the assignment to maps_, which discards the elements the view points to.
    view_->setMap(nullptr);
    analysis::ProjectMaps result;
    if (shell_.projectOpen()) result = analysis::projectMaps(shell_.projectFolder);
    maps_ = std::move(result.maps);
    rulesRead_ = std::move(result.rulesRead);
    // Stays at the first map when the chosen one is gone.
    int index = 0;
    for (std::size_t i = 0; i < maps_.size(); ++i)
        if (maps_[i].file + '/' + maps_[i].grid == chosen) index = static_cast<int>(i);
    // Filling an empty combo box changes its index and would call showMap() midway. With its
    // signals held back, showMap() runs once, below, when the index is final.
    const QSignalBlocker quiet(chooser_);
    fillChooser();
    chooser_->setCurrentIndex(maps_.empty() ? -1 : index);
    showMap(chooser_->currentIndex());
}

void MapWindow::showMap(int index) {
    // The pointer goes into maps_ and holds until refresh() replaces the vector. Index -1, from an
    // empty chooser, clears the view.
    view_->setMap(index >= 0 && index < static_cast<int>(maps_.size()) ? &maps_[static_cast<std::size_t>(index)] : nullptr);
    setTexts();
}

void MapWindow::fillChooser() {
    chooser_->clear();
    for (const DataMap& m : maps_) chooser_->addItem(chooserItem(shell_.texts, m));
    chooser_->setVisible(maps_.size() > 1);
}

void MapWindow::setTexts() {
    const TextTable& t = shell_.texts;
    setWindowTitle(say(t, kTitleText, {shell_.settings.projectName}));
    chooser_->setAccessibleName(qs(t[kMapText]));
    view_->setAccessibleName(windowTitle());
    hint_->setText(qs(t[kHintText]));
    QString summary;
    // This text goes on a line above the counts and is shown even when there is no map.
    if (!rulesRead_) summary = qs(rulesRead_.text(t)) + QLatin1Char('\n');
    if (const DataMap* m = view_->map()) {
        long long free = 0;
        // Both ends belong to the range, so 10 to 14 counts as 5 positions.
        for (const analysis::MapRange& f : m->free) free += f.to - f.from + 1;
        summary += say(t, kSummaryText, {num(static_cast<long long>(m->used.size())), num(static_cast<long long>(m->overlaps.size())), num(free)});
    }
    summary_->setText(summary);
}

void MapWindow::Set_Lang() {
    // The items are renamed in place, which keeps the chosen map; clearing and refilling the
    // chooser would lose the choice.
    const QSignalBlocker quiet(chooser_);
    for (int i = 0; i < chooser_->count() && i < static_cast<int>(maps_.size()); ++i)
        chooser_->setItemText(i, chooserItem(shell_.texts, maps_[static_cast<std::size_t>(i)]));
    setTexts();
}

void MapWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace telvari::gui
