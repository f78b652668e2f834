#pragma once

#include <QWidget>

#include <vector>

class QPushButton;

namespace telvari {
class TextTable;
}

namespace telvari::gui {

// A row of small flat buttons, left to right, each as wide as its text needs. The main
// window keeps one below its steps for the tools that go beyond them.
class ToolRow final : public QWidget {
public:
    static constexpr int kHeight = 26;

    explicit ToolRow(QWidget* parent);

    // A button after the others, captioned with text `textIndex` and hinted with `hintIndex`.
    QPushButton* addButton(const char* objectName, int textIndex, int hintIndex, const TextTable& texts);
    // Every button's caption and hint from `texts`; the row is laid out again.
    void Set_Lang(const TextTable& texts);

private:
    struct Entry {
        QPushButton* button;
        int text;
        int hint;
    };
    std::vector<Entry> entries_;
};

} // namespace telvari::gui
