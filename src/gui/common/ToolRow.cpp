/*
 * Keeps a row of buttons placed edge to edge with a fixed gap. Adding a button and changing the
 * language run the same layout pass, so a longer caption pushes along whatever stands to its
 * right.
 */
#include "common/ToolRow.h"

#include "common/Look.h"
#include "i18n/TextTable.h"

#include <QPushButton>

#include <algorithm>

namespace telvari::gui {
namespace {

constexpr int kMinWidth = 100;
constexpr int kPadding = 24;
constexpr int kGap = 8;

} // namespace

ToolRow::ToolRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("P_Tools"));
    resize(0, kHeight);
}

QPushButton* ToolRow::addButton(const char* objectName, int textIndex, int hintIndex, const TextTable& texts) {
    QPushButton* button = makeButton(this, objectName, 0, 0, kMinWidth, kHeight);
    entries_.push_back({button, textIndex, hintIndex});
    Set_Lang(texts);
    return button;
}

void ToolRow::Set_Lang(const TextTable& texts) {
    int left = 0;
    for (const Entry& e : entries_) {
        e.button->setText(qs(texts[e.text]));
        e.button->setToolTip(hintText(texts[e.hint]));
        // A caption 90 pixels wide gives 114 and the next button starts at 122; one of 60 gives
        // 84, raised to 100.
        const int width = std::max(kMinWidth, e.button->fontMetrics().horizontalAdvance(e.button->text()) + kPadding);
        e.button->setGeometry(left, 0, width, kHeight);
        left += width + kGap;
    }
    // Takes off the gap after the last button; an empty row would otherwise come to -8.
    resize(std::max(0, left - kGap), kHeight);
}

} // namespace telvari::gui
