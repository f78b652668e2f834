#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class QLineEdit;

namespace telvari::gui {

class GridModel;

// Chooses the editor of a cell from its column's editor kind: a line edit for free text,
// a drop-down list (pick-only or editable) for list columns, none for read-only and
// check-box cells, which are toggled by a click or the space bar and drawn centred.
class GridDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The items of a list cell at (grid row, grid column); without one the column's own.
    using ItemsProvider = std::function<QStringList(int row, int col)>;

    // Rows a drop-down list shows at once; longer lists scroll, and typed text jumps to the
    // first item that begins with it.
    static constexpr int kListRows = 20;

    explicit GridDelegate(GridModel& model, QObject* parent = nullptr);

    void setItemsProvider(ItemsProvider provider) { itemsProvider_ = std::move(provider); }
    QStringList itemsFor(int row, int col) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // The user picked an item of a cell's drop-down list (not typed); the cell already holds it.
    void itemPicked(int row, int col, const QString& text);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // A cell as the style and the check boxes draw it, without the focus ring.
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Holds what the user types into a cell of column `col` to the column's limit.
    void limitTyping(QLineEdit* edit, int col) const;

    GridModel& model_;
    ItemsProvider itemsProvider_;
    QStyle* listStyle_; // the drop-down lists' style, owned as a child
};

} // namespace telvari::gui
