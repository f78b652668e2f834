/*
 * Gives a window's buttons Alt shortcuts, its grids accessible names and its tab widgets keys for
 * changing page. Letters are handed out in two passes: those already marked in a caption are
 * reserved first, then the remaining buttons pick from what is left. Running it again assigns the
 * button keys and grid names anew but leaves existing tab shortcuts in place.
 */
#include "common/WindowAccess.h"

#include "common/GridView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeySequence>
#include <QRadioButton>
#include <QSet>
#include <QShortcut>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace telvari::gui {

namespace {

// The buttons that close a window come first, so they keep their letter whatever else the
// window holds.
int keyPriority(const QAbstractButton* b) {
    const QString name = b->objectName();
    if (name == QLatin1String("Btn_OK")) return 0;
    if (name == QLatin1String("Btn_Cancel")) return 1;
    return 2;
}

// Returns a null QChar when the text marks no letter, which callers test with isNull().
QChar markedLetter(const QString& text) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    if (mnemonic.isEmpty()) return {};
    return QChar(mnemonic[0].key()).toUpper();
}

} // namespace

void setUpWindowAccess(QWidget* window) {
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // Check boxes and the buttons of other windows (owned dialogs) are left alone.
        if (b->window() != window || qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) continue;
        if (b->text().isEmpty()) continue;
        buttons << b;
    }
    // The sort is stable so that buttons of equal priority keep the order findChildren gave them,
    // and with it their letters.
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const QAbstractButton* a, const QAbstractButton* b) { return keyPriority(a) < keyPriority(b); });
    // Marked letters are collected from every button before any is assigned, or an early button
    // could take a letter that a later caption marks.
    QSet<QChar> taken;
    for (const QAbstractButton* b : buttons)
        if (const QChar c = markedLetter(b->text()); !c.isNull()) taken.insert(c);
    for (QAbstractButton* b : buttons) {
        if (!markedLetter(b->text()).isNull()) continue;
        QKeySequence key;
        // With O taken by "OK" and C by "Cancel", a button "Copy" gets P. Only A to Z qualify, so
        // digits, spaces and accented letters are skipped.
        for (const QChar ch : b->text()) {
            const QChar c = ch.toUpper();
            if (c < QLatin1Char('A') || c > QLatin1Char('Z') || taken.contains(c)) continue;
            taken.insert(c);
            key = QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(c.unicode())));
            break;
        }
        // When no letter is free the key is still empty, and setting it clears the shortcut.
        b->setShortcut(key);
    }

    for (GridView* grid : window->findChildren<GridView*>()) {
        if (grid->window() != window) continue;
        QString name = window->windowTitle();
        // Climbs from the grid towards the window. A tab page's parent is the tab widget's
        // internal stack, so the tab widget itself is two levels above the page; the innermost one
        // wins.
        for (QWidget* page = grid; page && page != window; page = page->parentWidget()) {
            auto* tabs = page->parentWidget() ? qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()) : nullptr;
            if (tabs && tabs->indexOf(page) >= 0) {
                name = tabs->tabText(tabs->indexOf(page));
                break;
            }
        }
        grid->setAccessibleName(name);
    }

    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        // Shortcuts from an earlier call are direct children of the tab widget; a second set on
        // the same keys would be ambiguous and neither would fire normally.
        if (tabs->findChild<QShortcut*>(QString(), Qt::FindDirectChildrenOnly)) continue;
        const auto step = [tabs](int by) {
            const int n = tabs->count();
            if (n < 2) return;
            // Adding n keeps the index from going negative: with 4 tabs, stepping back from 0
            // gives (0 - 1 + 4) % 4 = 3. The loop also ends on reaching the current tab, so it
            // stops when no other is visible.
            int i = tabs->currentIndex();
            // Hidden tabs are passed over.
            do i = (i + by + n) % n;
            while (!tabs->isTabVisible(i) && i != tabs->currentIndex());
            tabs->setCurrentIndex(i);
        };
        for (const auto& [key, by] : {std::pair{Qt::Key_PageDown, 1}, std::pair{Qt::Key_PageUp, -1}}) {
            auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, key)), tabs);
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            QObject::connect(shortcut, &QShortcut::activated, tabs, [step, by = by] { step(by); });
        }
    }
}

} // namespace telvari::gui
