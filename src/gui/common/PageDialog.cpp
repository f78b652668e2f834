#include "common/PageDialog.h"

#include "common/GridFindBar.h"
#include "common/GridView.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "i18n/TextTable.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUndoStack>

#include <utility>

namespace telvari::gui {

namespace {

constexpr int kExitWithoutSaving = 424;

} // namespace

PageDialog::PageDialog(const TextTable& texts, Prompter& prompter, QWidget* parent)
    : FirstShowDialog(parent), texts_(texts), prompter_(prompter) {}

PageDialog::Snapshot PageDialog::snapshot() {
    Snapshot s;
    // Walks the page's own widgets: other windows (dialogs the page owns) and the inside of
    // grids (their editors) and lists (their line edits and popups) are not the page's values.
    const auto walk = [&s](const auto& self, QObject* parent) -> void {
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->isWindow()) continue;
            // A grid's changes are the steps of the page's undo stack.
            if (qobject_cast<GridView*>(w)) {
                continue;
            } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
                s[w] = edit->text().toStdString();
            } else if (auto* list = qobject_cast<QComboBox*>(w)) {
                s[w] = std::to_string(list->currentIndex()) + ":" + list->currentText().toStdString();
            } else {
                if (auto* box = qobject_cast<QAbstractButton*>(w); box && box->isCheckable())
                    s[w] = box->isChecked() ? "1" : "0";
                self(self, w);
            }
        }
    };
    walk(walk, this);
    return s;
}

void PageDialog::markShownState() {
    shown_ = snapshot();
    if (!undo_) undo_ = new QUndoStack(this);
    for (GridView* view : findChildren<GridView*>()) {
        view->closeStep();
        view->setUndoStack(undo_);
        if (view->findBar()) view->findBar()->dismiss();
    }
    undo_->clear();
}

bool PageDialog::changedSinceShown() {
    return (undo_ && !undo_->isClean()) || snapshot() != shown_;
}

void PageDialog::keyPressEvent(QKeyEvent* event) {
    // An open cell editor or list takes its Escape before it gets here.
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    FirstShowDialog::keyPressEvent(event);
}

void PageDialog::closeEvent(QCloseEvent* event) {
    // A cell being typed into is typed work too: it counts as a change, and No keeps it.
    for (GridView* view : findChildren<GridView*>()) view->commitOpenEditor();
    if (isVisible() && changedSinceShown() && !prompter_.confirm(this, qs(texts_[kExitWithoutSaving]))) {
        event->ignore();
        return;
    }
    FirstShowDialog::closeEvent(event);
}

void PageDialog::errorAfterPaint(const QString& text) {
    if (!isVisible()) {
        prompter_.error(this, text);
        return;
    }
    waitingErrors_ << text;
    update();
}

void PageDialog::paintEvent(QPaintEvent* event) {
    FirstShowDialog::paintEvent(event);
    if (waitingErrors_.isEmpty() || flushQueued_) return;
    // The children paint after this and the window is flushed after them; the box comes
    // once the event loop is back.
    flushQueued_ = true;
    QMetaObject::invokeMethod(this, &PageDialog::showWaitingErrors, Qt::QueuedConnection);
}

void PageDialog::showWaitingErrors() {
    flushQueued_ = false;
    const QStringList errors = std::exchange(waitingErrors_, {});
    for (const QString& text : errors) prompter_.error(this, text);
}

} // namespace telvari::gui
