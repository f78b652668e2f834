#pragma once

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace telvari {
class TextTable;
}

namespace telvari::gui {

class GridView;

// The find bar of a grid, laid over the bottom of its cells: a text found in any shown cell
// of the page's grids (letter case ignored) from the current cell on, forwards or backwards,
// and a filter of the grid that hides the rows without the text and the empty ones. Only the
// view hides them: the rows keep their numbers, and the page's checks and saving see the
// whole grid. Escape closes the bar and shows every row again.
class GridFindBar final : public QFrame {
    Q_OBJECT
public:
    GridFindBar(GridView& view, const TextTable& texts);

    // Shows the bar (texts in the current language) and puts the typing focus into it.
    void open();
    // Closes it and shows every row; the focus stays where it is.
    void dismiss();
    // Makes the next (or previous) cell holding the text the current one, going on into the
    // page's other grids (their tab brought to the front, their bar opened); false when no
    // cell holds it.
    bool find(bool forward);
    QLineEdit* textEdit() const { return text_; }
    QCheckBox* filterBox() const { return filter_; }
    bool filtering() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a row of the grid shows the text in a cell, and whether it shows any text.
    bool rowMatches(int row, bool& empty) const;
    void applyFilter();
    // Makes a cell of the bar's grid the current one, clear of the bar.
    void land(const QModelIndex& index);
    // Applies the filter again once the grid has changed (coalesced).
    void filterLater();
    void place();

    GridView& view_;
    const TextTable& texts_;
    QLabel* label_;
    QLineEdit* text_;
    QToolButton* previous_;
    QToolButton* next_;
    QCheckBox* filter_;
    QLabel* notFound_;
    bool filterQueued_ = false;
};

} // namespace telvari::gui
