#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace telvari::gui {

// Keeps what the user puts into an edit (typing, pasting, dropping, an input method) within
// `limit` characters: of an insertion, only the part that fits is kept. Text set by the
// program is not cut, so a longer name read from a file is shown and saved as it is; the
// user can shorten it but not lengthen it. Owned by the edit.
class TypingLimit final : public QObject {
public:
    TypingLimit(QLineEdit* edit, int limit);

private:
    void edited(const QString& text);

    QLineEdit* edit_;
    int limit_;
    QString current_;
    QString previous_;
};

} // namespace telvari::gui
