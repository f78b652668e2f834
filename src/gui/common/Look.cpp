#include "common/Look.h"

#include "app/Product.h"

#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>

namespace telvari::gui {

QFont verdana(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void applyWindowLook(QWidget* window) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, kBackground);
    palette.setColor(QPalette::WindowText, kGreyText);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFont(verdana(11));
}

void makeFixedDialogFrame(QWidget* window, int clientWidth, int clientHeight) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(clientWidth, clientHeight);
}

void centreOnScreen(QWidget* window) {
    if (const QScreen* screen = window->screen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->frameGeometry().width() / 2, window->frameGeometry().height() / 2));
    }
}

QLabel* makeLabel(QWidget* parent, const char* objectName, int left, int top, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    // Texts come from files and language files; a tag in them is shown, never obeyed.
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    if (bold) label->setFont(verdana(11, true));
    return label;
}

QString hintText(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

QPushButton* makeButton(QWidget* parent, const char* objectName, int left, int top, int width, int height) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(left, top, width, height);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    // Flat image-button look with a hot-track colour.
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: #ffffff; color: #404040; border: 1px solid #c8c4b0; border-radius: 3px; }"
        "QPushButton:hover { background: #fff4cc; border-color: #e0a800; }"
        "QPushButton:pressed { background: #ffe699; }"
        "QPushButton:disabled { color: #a0a0a0; }"));
    return button;
}

TitleBand makeTitleBand(QWidget* parent, int width) {
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("P_Title"));
    band->setGeometry(0, 0, width, kTitleBandHeight);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    band->setPalette(palette);

    QLabel* code = makeLabel(band, "L_SW_Code", 16, 8);
    code->setFont(verdana(32));
    code->setText(QString::fromLatin1(product::kCode));
    code->adjustSize();
    QLabel* desc = makeLabel(band, "L_SW_Desc", 16, 42, true);
    return {band, code, desc};
}

QFrame* makeButtonBand(QWidget* parent, int width, int clientHeight) {
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("P_Buttons"));
    band->setGeometry(0, clientHeight - kButtonBandHeight, width, kButtonBandHeight);
    band->setFrameShape(QFrame::NoFrame);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, QColor(236, 233, 216));
    band->setPalette(palette);
    return band;
}

} // namespace telvari::gui
