/*
 * Watches the events of the whole application from construction to destruction and swallows the
 * user's input, while paints, timers and the rest pass.
 */
#include "common/DropUserInput.h"

#include <QCoreApplication>
#include <QEvent>

namespace telvari::gui {

DropUserInput::DropUserInput() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

DropUserInput::~DropUserInput() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool DropUserInput::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
        // True ends the event here, so its receiver never sees it.
        return true;
    case QEvent::Close:
        // Only a close from outside is dropped; one the program asks for with close() still goes
        // through.
        return event->spontaneous(); // the window manager's close button
    default:
        return false;
    }
}

} // namespace telvari::gui
