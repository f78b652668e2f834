#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

class QFrame;
class QIcon;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace telvari::gui {

inline QString qs(const std::string& utf8) { return QString::fromStdString(utf8); }

inline const QColor kBackground{248, 247, 237};
inline const QColor kGreyText{128, 128, 128};

// Verdana at the given pixel size, or a sans font where Verdana is missing.
QFont verdana(int pixelSize, bool bold = false);

// Background colour, base font and grey label texts of a window.
void applyWindowLook(QWidget* window);

// Fixed-size window with a single border and only the system menu.
void makeFixedDialogFrame(QWidget* window, int clientWidth, int clientHeight);

// Small pictures of the windows, drawn rather than loaded: the style's stock icons decode a
// dozen pictures each at start-up.
enum class Glyph { Info, Options, Close, ArrowLeft, ArrowRight };
QIcon drawnIcon(Glyph glyph);

// Places a window in the middle of its screen.
void centreOnScreen(QWidget* window);

QLabel* makeLabel(QWidget* parent, const char* objectName, int left, int top, bool bold = false);

// A text from the text table as a hint (tool tip): tool tips obey tags, so a text that looks
// like markup is escaped and shows as written.
QString hintText(const QString& text);
inline QString hintText(const std::string& utf8) { return hintText(qs(utf8)); }

// Sets a label's text and sizes the label to it.
void setLabelText(QLabel* label, const QString& text);

// Step buttons of the main window and the band buttons of the dialogs: flat, with a
// hot-track colour.
QPushButton* makeButton(QWidget* parent, const char* objectName, int left, int top, int width, int height);
// A tool button with the same look.
QToolButton* makeFlatToolButton(QWidget* parent);

// The title band of a dialog: L_SW_Code with the product code and L_SW_Desc below it.
struct TitleBand {
    QFrame* band;
    QLabel* code;
    QLabel* desc;
};
inline constexpr int kTitleBandHeight = 69;
inline constexpr int kButtonBandHeight = 40;
TitleBand makeTitleBand(QWidget* parent, int width);
QFrame* makeButtonBand(QWidget* parent, int width, int clientHeight);

} // namespace telvari::gui
