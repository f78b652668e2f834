#include "common/TypingLimit.h"

#include <QLineEdit>

#include <algorithm>

namespace telvari::gui {

TypingLimit::TypingLimit(QLineEdit* edit, int limit)
    : QObject(edit), edit_(edit), limit_(limit), current_(edit->text()) {
    // The edit's own text rather than the signal's: a cut made while the edit is still
    // announcing the change is followed by the announcement of the uncut text.
    connect(edit, &QLineEdit::textChanged, this, [this] {
        previous_ = current_;
        current_ = edit_->text();
    });
    connect(edit, &QLineEdit::textEdited, this, &TypingLimit::edited);
}

void TypingLimit::edited(const QString& text) {
    // Whichever of the two signals came first, `before` is the text before this edit.
    const QString before = text == current_ ? previous_ : current_;
    const qsizetype allowed = std::max<qsizetype>(limit_, before.size());
    if (text.size() <= allowed) return;
    // The insertion is what lies between the common start and the common end.
    qsizetype head = 0;
    while (head < before.size() && head < text.size() && before[head] == text[head]) ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < text.size() - head &&
           before[before.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    const qsizetype inserted = text.size() - head - tail;
    const qsizetype kept = std::max<qsizetype>(0, inserted - (text.size() - allowed));
    edit_->setText(text.left(head + kept) + text.right(tail));
    edit_->setCursorPosition(static_cast<int>(head + kept));
}

} // namespace telvari::gui
