#include "common/ScreenFit.h"

#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace telvari::gui {

namespace {

// What stays below the scroll area, always in view.
bool pinned(const QWidget* w) {
    const QString name = w->objectName();
    return name == QLatin1String("P_Buttons") || name == QLatin1String("Btn_OK") || name == QLatin1String("Btn_Cancel");
}

constexpr char kFitted[] = "telvariFittedSize";      // the size the window was limited to
constexpr char kFullPlace[] = "telvariFullGeometry"; // a pinned widget's place in the full layout
constexpr char kBand[] = "telvariBandHeight";         // the height kept below the scroll area

} // namespace

void fitToScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen || window->devicePixelRatio() <= 1.0) return;
    auto* area = window->findChild<QScrollArea*>(QStringLiteral("SA_Fit"), Qt::FindDirectChildrenOnly);
    // The window's own size is its full size unless it is the one it was limited to.
    const bool laidOutAnew = !area || window->size() != window->property(kFitted).toSize();
    const QSize full = laidOutAnew ? window->size() : area->widget()->size() + QSize(0, area->property(kBand).toInt());

    // Room for the frame, which a window not shown yet does not know.
    const QRect free = screen->availableGeometry();
    const QSize frame(std::max(window->frameGeometry().width() - window->width(), 8),
                      std::max(window->frameGeometry().height() - window->height(), 32));
    const QSize room = free.size() - frame;
    if (!area && full.width() <= room.width() && full.height() <= room.height()) return;

    QList<QWidget*> kept;
    for (QObject* child : window->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || w == area) continue;
        if (pinned(w)) {
            if (laidOutAnew) w->setProperty(kFullPlace, w->geometry());
            kept << w;
        }
    }
    int bandTop = full.height();
    for (const QWidget* w : kept) bandTop = std::min(bandTop, w->property(kFullPlace).toRect().top() - 6);
    bandTop = std::max(bandTop, 0);

    if (!area) {
        area = new QScrollArea(window);
        area->setObjectName(QStringLiteral("SA_Fit"));
        area->setFrameShape(QFrame::NoFrame);
        auto* contents = new QWidget;
        contents->setObjectName(QStringLiteral("P_Fit"));
        for (QObject* child : window->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !w->isWindow() && w != area && !pinned(w)) w->setParent(contents);
        }
        area->setWidget(contents);
        area->show();
    }
    const int band = full.height() - bandTop;
    area->setProperty(kBand, band);
    area->widget()->resize(full.width(), bandTop);
    area->widget()->setFixedSize(full.width(), bandTop);

    // A scroll bar one way takes room the other way: the window grows by it where it can.
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    const bool scrollsDown = full.height() > room.height(), scrollsAcross = full.width() > room.width();
    const QSize limited(std::min(full.width() + (scrollsDown ? bar : 0), room.width()),
                        std::min(full.height() + (scrollsAcross ? bar : 0), room.height()));
    area->setGeometry(0, 0, limited.width(), limited.height() - band);
    for (QWidget* w : kept) {
        const QRect at = w->property(kFullPlace).toRect();
        w->move(at.left(), limited.height() - (full.height() - at.top()));
        w->raise();
    }
    window->setFixedSize(limited);
    window->setProperty(kFitted, limited);
}

} // namespace telvari::gui
