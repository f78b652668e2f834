#include "common/GridDelegate.h"

#include "common/FocusRing.h"
#include "common/GridModel.h"
#include "common/Look.h"
#include "common/TypingLimit.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>

namespace telvari::gui {

namespace {

QRect centredCheckRect(const QStyleOptionViewItem& option) {
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(w, h), option.rect);
}

// Styles that open a pick-only list as a menu over the cell show every item and ignore the
// visible-item limit, so a list of a thousand positions would fill the screen; the lists of
// the grids always drop down as a bounded, scrolling list.
class BoundedListStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

GridDelegate::GridDelegate(GridModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), listStyle_(new BoundedListStyle) {
    listStyle_->setParent(this);
}

QStringList GridDelegate::itemsFor(int row, int col) const {
    if (itemsProvider_) return itemsProvider_(row, col);
    QStringList out;
    for (const auto& item : model_.grid().items(col)) out << qs(item);
    return out;
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (model_.isReadOnly(index) || model_.isCheckCell(index)) return nullptr;
    const int row = GridModel::gridRow(index);
    const int col = GridModel::gridCol(index);
    const CellEditor kind = model_.grid().editor(col);
    if (kind == CellEditor::PickList || kind == CellEditor::EditList) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(kind == CellEditor::EditList);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(itemsFor(row, col));
        combo->setStyle(listStyle_);
        combo->setMaxVisibleItems(kListRows);
        if (combo->isEditable()) limitTyping(combo->lineEdit(), col);
        // A pick is written at once, so the page can react to it while the list is open.
        connect(combo, &QComboBox::activated, this, [this, combo, row, col](int) {
            auto* self = const_cast<GridDelegate*>(this);
            emit self->commitData(combo);
            emit self->itemPicked(row, col, combo->currentText());
        });
        combo->setAccessibleName(model_.cellName(index)); // the editor speaks for its cell
        return combo;
    }
    auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (edit) {
        edit->setFrame(false);
        edit->setAccessibleName(model_.cellName(index));
        limitTyping(edit, col);
    }
    return edit;
}

void GridDelegate::limitTyping(QLineEdit* edit, int col) const {
    if (const int limit = model_.grid().maxLength(col); limit > 0) new TypingLimit(edit, limit);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // A pick-only list with nothing picked leaves the cell as it was.
        if (!combo->isEditable() && combo->currentIndex() < 0) return;
        model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // A cell locked by its read-only mark shows greyed, so a locked row can be told apart.
    if (index.isValid() && model_.grid().readOnly(GridModel::gridRow(index), GridModel::gridCol(index)))
        option->state &= ~QStyle::State_Enabled;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintCell(painter, option, index);
    // The current cell of the grid with the focus.
    if (option.state & QStyle::State_HasFocus)
        drawFocusRing(painter, option.rect,
                      option.state & QStyle::State_Selected ? kFocusRingOnSelection : kFocusRingColour);
}

void GridDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!model_.isCheckCell(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const Qt::CheckState state = opt.checkState;
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QStyleOptionViewItem box = opt;
    box.rect = centredCheckRect(option);
    box.state &= ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off);
    box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    const bool locked = model_.isReadOnly(index);
    if (locked) {
        // Styles draw a disabled indicator much like an enabled one; the disabled colours make
        // a locked check box as grey as a locked text.
        box.state &= ~QStyle::State_Enabled;
        box.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, opt.widget);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (!model_.isCheckCell(index)) return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (model_.isReadOnly(index)) return false;
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* me = static_cast<QMouseEvent*>(event);
        toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick:
        return true; // the second click of a double-click toggles on its own release
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        break;
    }
    if (!toggle) return false;
    const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace telvari::gui
