/*
 * Builds the shared appearance of the windows: fonts, colours, frames, labels, icons and buttons.
 * Widgets are placed by fixed pixel positions without layouts, so fonts are sized in pixels too
 * and labels have to be resized when their text changes. Icons and flat buttons are painted in
 * code, and the two button makers return the same template over different Qt classes. The makers
 * give each new widget the parent passed in, which then owns it.
 */
#include "common/Look.h"

#include "app/Product.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>
#include <QTextDocument>

namespace telvari::gui {

// The families are tried in order, and the style hint steers Qt to some sans font if none is
// installed.
QFont verdana(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Child widgets inherit this palette and font unless they set their own, so one call covers the
// window. Auto-fill makes a widget that is not a top-level window paint the background colour as
// well.
void applyWindowLook(QWidget* window) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, kBackground);
    palette.setColor(QPalette::WindowText, kGreyText);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->setFont(verdana(11));
}

void makeFixedDialogFrame(QWidget* window, int clientWidth, int clientHeight) {
    // CustomizeWindowHint turns off the default decorations, leaving just those named here, so
    // there are no minimise or maximise buttons. Changing the flags hides a visible window, so
    // call this before showing it.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(clientWidth, clientHeight);
}

void centreOnScreen(QWidget* window) {
    if (const QScreen* screen = window->screen()) {
        const QRect area = screen->availableGeometry();
        // The window must have its final size by now, as half of it is taken off the centre. An
        // area from 0 to 999 has its centre at 499, so a window 400 wide starts at 299.
        window->move(area.center() - QPoint(window->frameGeometry().width() / 2, window->frameGeometry().height() / 2));
    }
}

// The label comes back without text; setLabelText gives it one and the size to match.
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
    // An escaped text is itself markup, so only a text that Qt would take for markup is converted:
    // <b>5</b> then shows with its tags. WhiteSpaceNormal lets long lines wrap.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    // No layout resizes these labels, so without this a longer text, as after a language switch,
    // would be cut off.
    label->adjustSize();
}

// All shapes are laid out on a 32 by 32 canvas that starts transparent, so the icon sits on any
// background. A QPixmap needs the application object to exist first.
QIcon drawnIcon(Glyph glyph) {
    constexpr int kSize = 32;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x40, 0x40, 0x40);
    switch (glyph) {
    case Glyph::Info:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2a, 0x6f, 0xdb));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(14, 7, 4.5, 4.5));
        p.drawRoundedRect(QRectF(14, 13.5, 4.5, 12), 1.5, 1.5);
        break;
    case Glyph::Options:
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(5, 3, 22, 26), 3, 3);
        for (const int y : {10, 16, 22}) p.drawLine(QPointF(10, y), QPointF(22, y));
        break;
    case Glyph::Close:
        p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(24, 24));
        p.drawLine(QPointF(24, 8), QPointF(8, 24));
        break;
    case Glyph::ArrowLeft:
    case Glyph::ArrowRight: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3a, 0x9a, 0x3a));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        // One outline serves both directions, mirrored about x = 16: with d = 1 the tip is at 25
        // and the tail at 8, with d = -1 they are at 7 and 24.
        const qreal d = glyph == Glyph::ArrowRight ? 1 : -1;
        const QPointF arrow[] = {QPointF(16 + 9 * d, 16),         QPointF(16, 16 - 8),         QPointF(16, 16 - 3.5),
                                 QPointF(16 - 8 * d, 16 - 3.5), QPointF(16 - 8 * d, 16 + 3.5), QPointF(16, 16 + 3.5),
                                 QPointF(16, 16 + 8)};
        p.setBrush(Qt::white);
        p.drawPolygon(arrow, 7);
        break;
    }
    }
    return QIcon(pixmap);
}

namespace {

// The flat image-button look with a hot-track colour, painted by the button itself: a
// style sheet per button would cost more at start-up than the rest of the window.
template <typename Button> class FlatButton final : public Button {
public:
    explicit FlatButton(QWidget* parent) : Button(parent) {
        // Makes Qt repaint the button as the mouse enters and leaves; otherwise the hot colour
        // would come and go late.
        this->setAttribute(Qt::WA_Hover);
        this->setCursor(Qt::PointingHandCursor);
    }

protected:
    // The base class is not called, so the style draws nothing and every state has to show here.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool enabled = this->isEnabled();
        const bool hot = enabled && this->underMouse();
        QColor fill = Qt::white;
        // Pressed wins over hot, and a disabled button stays white under the mouse.
        if (enabled && this->isDown()) fill = QColor(0xff, 0xe6, 0x99);
        else if (hot) fill = QColor(0xff, 0xf4, 0xcc);
        // The focus shares the hot border, as it is the only sign of keyboard focus on the button.
        const QColor border = hot || this->hasFocus() ? QColor(0xe0, 0xa8, 0x00) : QColor(0xc8, 0xc4, 0xb0);
        p.setPen(border);
        p.setBrush(fill);
        // The half-pixel inset puts the one-pixel border on whole pixels, so it is sharp and not
        // clipped at the edges.
        p.drawRoundedRect(QRectF(this->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setPen(enabled ? QColor(0x40, 0x40, 0x40) : QColor(0xa0, 0xa0, 0xa0));
        if (this->icon().isNull()) {
            p.drawText(this->rect(), Qt::AlignCenter | Qt::TextShowMnemonic, this->text());
            return;
        }
        // Picture and text side by side in the middle; the picture after the text when the
        // button reads right to left.
        const QSize iconSize = this->iconSize();
        const int gap = this->text().isEmpty() ? 0 : 4;
        const int textWidth = this->fontMetrics().horizontalAdvance(this->text());
        // Centres picture, gap and text as one block. With a width of 100, a 16 pixel icon, gap 4
        // and text 40, x is 20 and the text starts at 40; right to left, the text starts at 20 and
        // the icon at 64.
        const int x = (this->width() - iconSize.width() - gap - textWidth) / 2;
        const bool iconAfter = this->layoutDirection() == Qt::RightToLeft;
        const QRect textRect(iconAfter ? x : x + iconSize.width() + gap, 0, textWidth, this->height());
        const QPoint iconAt(iconAfter ? x + textWidth + gap : x, (this->height() - iconSize.height()) / 2);
        p.drawPixmap(iconAt, this->icon().pixmap(iconSize, enabled ? QIcon::Normal : QIcon::Disabled));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, this->text());
    }
};

} // namespace

QPushButton* makeButton(QWidget* parent, const char* objectName, int left, int top, int width, int height) {
    auto* button = new FlatButton<QPushButton>(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(left, top, width, height);
    // In a dialog push buttons are auto-default, so Enter could press one the user did not mean.
    button->setAutoDefault(false);
    return button;
}

QToolButton* makeFlatToolButton(QWidget* parent) { return new FlatButton<QToolButton>(parent); }

// The labels are children of the band, so their positions count from its corner. The description
// is returned empty for the caller to fill.
TitleBand makeTitleBand(QWidget* parent, int width) {
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("P_Title"));
    band->setGeometry(0, 0, width, kTitleBandHeight);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    band->setPalette(palette);

    QLabel* code = makeLabel(band, "L_SW_Code", 16, 8);
    // Replaces the font from makeLabel, and has to come before adjustSize, which measures with it.
    code->setFont(verdana(32));
    code->setText(QString::fromLatin1(product::kCode));
    code->adjustSize();
    QLabel* desc = makeLabel(band, "L_SW_Desc", 16, 42, true);
    return {band, code, desc};
}

// The band is placed once at the bottom: a client height of 300 puts its top at 260. It does not
// follow a later resize, so it suits windows of fixed size.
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
