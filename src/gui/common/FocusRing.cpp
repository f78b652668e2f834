#include "common/FocusRing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace telvari::gui {

namespace {

// A see-through sibling of the control with the focus, a little larger than it and raised
// above it, so that it moves and scrolls with the control's parent.
class Ring final : public QWidget {
public:
    Ring() {
        setObjectName(QStringLiteral("FocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    // Grids mark their current cell instead; a window has no parent to draw over.
    static bool shows(const QWidget* w) {
        return w && w->parentWidget() && !w->isWindow() && !qobject_cast<const QAbstractItemView*>(w);
    }

    void follow(QWidget* target) {
        if (target_) target_->removeEventFilter(this);
        target_ = target;
        if (!shows(target)) {
            hide();
            return;
        }
        target->installEventFilter(this);
        if (parentWidget() != target->parentWidget()) setParent(target->parentWidget());
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (watched == target_) place();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFocusRing(&p, rect());
    }

private:
    void place() {
        if (!target_ || !target_->isVisible()) {
            hide();
            return;
        }
        const int out = kFocusRingWidth + 1;
        setGeometry(target_->geometry().adjusted(-out, -out, out, out));
        raise();
        show();
    }

    QPointer<QWidget> target_;
};

} // namespace

void drawFocusRing(QPainter* painter, const QRect& rect, const QColor& colour) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    const int w = kFocusRingWidth;
    painter->drawRect(rect.left(), rect.top(), rect.width(), w);
    painter->drawRect(rect.left(), rect.bottom() - w + 1, rect.width(), w);
    painter->drawRect(rect.left(), rect.top(), w, rect.height());
    painter->drawRect(rect.right() - w + 1, rect.top(), w, rect.height());
    painter->restore();
}

void installFocusRing() {
    static QPointer<Ring> ring;
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        // The ring goes with the window it was last shown in; a new one is made then, and
        // only for a control it draws around, so that it never stands alone as a window.
        if (!ring && !Ring::shows(now)) return;
        if (!ring) ring = new Ring;
        ring->follow(now);
    });
}

} // namespace telvari::gui
