/*
 * Shows a small fixed-size box with the product's data and a clickable link. The constructor sets
 * up only the frame; buildOnFirstShow makes the widgets and has to run before FormShow, which
 * writes into them. Each show event goes through FormShow, which fills in the picture and the
 * product constants. Clicks on the picture and on the link label meet in eventFilter, which passes
 * both to Label4Click and so to the opener given at construction.
 */
#include "app/TFAbout.h"

#include "app/BuildConfig.h"
#include "app/Product.h"
#include "app/VersionCheck.h"
#include "common/Look.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>

namespace telvari::gui {
namespace {

constexpr int kWidth = 425;
constexpr int kHeight = 148;

// The maker's mark, drawn here rather than shipped as a picture.
QPixmap makerLogo(int size) {
    QPixmap logo(size, size);
    // A new pixmap has undefined content; without this fill the area outside the rounded corners
    // would show it.
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 84, 147));
    p.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), 12, 12);
    p.setBrush(QColor(255, 196, 0));
    // Circle and letter scale with the size, while the margin of 2 and the corner radius of 12
    // stay fixed. At size 81 the circle starts near x 45 and is about 21 wide, and the font size
    // is 81 * 3 / 5 = 48 in whole numbers.
    p.drawEllipse(QRectF(size * 0.56, size * 0.14, size * 0.26, size * 0.26));
    p.setPen(Qt::white);
    QFont font = verdana(size * 3 / 5, true);
    p.setFont(font);
    p.drawText(QRectF(0, size * 0.08, size, size), Qt::AlignCenter, QStringLiteral("T"));
    return logo;
}

QLabel* fixedLabel(QWidget* parent, const char* name, int left, int top, const QString& text = {}) {
    QLabel* label = makeLabel(parent, name, left, top);
    // Plain text, so that characters such as < are shown as they are and not read as markup.
    label->setTextFormat(Qt::PlainText);
    if (!text.isEmpty()) setLabelText(label, text);
    return label;
}

} // namespace

TFAbout::TFAbout(UrlOpener openUrl, QWidget* parent) : FirstShowDialog(parent), openUrl_(std::move(openUrl)) {
    setObjectName(QStringLiteral("FAbout"));
    applyWindowLook(this);
    makeFixedDialogFrame(this, kWidth, kHeight);
    setWindowTitle(QStringLiteral("About"));

}

void TFAbout::buildOnFirstShow() {
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(32, 24, 81, 81);
    Image2->setScaledContents(true);
    Image2->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the click is picked up in eventFilter; the same goes for
    // Label4 below.
    Image2->installEventFilter(this);

    Label1 = fixedLabel(this, "Label1", 128, 24);
    Label1->setFont(verdana(13, true));
    setLabelText(Label1, QStringLiteral("Software Telvari "));
    Label2 = fixedLabel(this, "Label2", 128, 39);
    Label6 = fixedLabel(this, "Label6", 128, 62, QStringLiteral("Software Code : "));
    Label9 = fixedLabel(this, "Label9", 240, 62);
    Label3 = fixedLabel(this, "Label3", 128, 77, QStringLiteral("Version :"));
    Label10 = fixedLabel(this, "Label10", 240, 77);
    Label8 = fixedLabel(this, "Label8", 128, 93, QStringLiteral("Document Code :"));
    Label12 = fixedLabel(this, "Label12", 240, 93);

    Label4 = fixedLabel(this, "Label4", 316, 131);
    QFont link = Label4->font();
    link.setUnderline(true);
    Label4->setFont(link);
    QPalette palette = Label4->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    Label4->setPalette(palette);
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->installEventFilter(this);

    LbButton1 = makeButton(this, "LbButton1", 32, 115, 81, 22);
    LbButton1->setText(QStringLiteral("OK"));
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);
}

void TFAbout::FormShow() {
    Image2->setPixmap(makerLogo(81));
    Image2->show();
    // Shows just the host name, while the click opens the full address built by homePageUrl.
    setLabelText(Label4, QUrl(QString::fromLatin1(build::kHomeUrl)).host());
    Label4->show();
    setLabelText(Label2, QString::fromLatin1(product::kDescription));
    setLabelText(Label9, QString::fromLatin1(product::kCode));
    setLabelText(Label10, QString::fromLatin1(product::kVersion));
    setLabelText(Label12, QString::fromLatin1(product::kDocumentCode));
    setFixedSize(kWidth, kHeight);
}

void TFAbout::Label4Click() {
    // Calling an empty std::function would throw, so without an opener the click does nothing.
    if (openUrl_) openUrl_(QUrl(QString::fromStdString(homePageUrl(build::kHomeUrl))));
}

void TFAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
    // A spontaneous show comes from the window system, for example after minimising; the box then
    // stays where the user put it and the focus is left alone.
    if (!event->spontaneous()) {
        centreOnScreen(this);
        LbButton1->setFocus();
    }
}

bool TFAbout::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Image2 || watched == Label4) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label4Click();
        // True ends the handling of the release here; other events go on to the base class.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace telvari::gui
