#pragma once

#include "common/FirstShowDialog.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QUrl;

namespace telvari::gui {

// The about box: the product's code, version and documentation code. Its texts are
// fixed; none comes from the text table.
class TFAbout final : public FirstShowDialog {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    explicit TFAbout(UrlOpener openUrl, QWidget* parent = nullptr);

    void FormShow();
    // Opens the maker's home page.
    void Label4Click();

protected:
    void buildOnFirstShow() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UrlOpener openUrl_;
    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label6;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label12;
    QPushButton* LbButton1;
};

} // namespace telvari::gui
