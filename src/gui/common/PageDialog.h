#pragma once

#include "common/FirstShowDialog.h"

#include <QStringList>

#include <map>
#include <string>

class QUndoStack;

namespace telvari {
class TextTable;
}

namespace telvari::gui {

class Prompter;

// A page that holds typed work. Escape (with no cell editor open) and the close box ask
// text 424 before they throw away what changed since the page opened; a page's own
// Cancel button keeps its own behaviour. Messages about the files the page read wait
// until the page is on the screen, so the user sees which page they concern.
class PageDialog : public FirstShowDialog {
public:
    PageDialog(const TextTable& texts, Prompter& prompter, QWidget* parent = nullptr);

    // Whether the edits, lists and check boxes differ from what the page showed when it
    // opened, or the page's undo stack is away from where it was then: its grids count as
    // changed after an edit even when the user typed the same text again, and as unchanged
    // once every step is undone.
    bool changedSinceShown();
    // The undo stack of the page's grids, emptied each time the page opens.
    QUndoStack* undoStack() const { return undo_; }

protected:
    // Called at the end of FormShow: what the page shows now is its unchanged state, and its
    // grids record their changes from here on.
    void markShownState();
    // Shows the error once the page has been painted; at once while the page is hidden.
    void errorAfterPaint(const QString& text);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Every value a user can type or tick on the page outside its grids, by its widget: the
    // order of a parent's children changes when one of them is raised (a tab brought to the
    // front), so the values are not compared by their place.
    using Snapshot = std::map<const QWidget*, std::string>;
    Snapshot snapshot();
    void showWaitingErrors();

    const TextTable& texts_;
    Prompter& prompter_;
    Snapshot shown_;
    QUndoStack* undo_ = nullptr;
    QStringList waitingErrors_;
    bool flushQueued_ = false;
};

} // namespace telvari::gui
