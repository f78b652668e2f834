/*
 * Builds the main window in code and turns its clicks into dialogs, checks of the project,
 * reports, a device update and opened links. The shell holds the shared state: the text table, the
 * settings and the open project. The modal dialogs come in through forms_, while the problem list,
 * chains, map and history windows are created on first use and kept. A page accepted through
 * showModal refreshes whichever of the problem list, chains and map are visible. The constructor
 * must create the widgets first, because layOut and Set_Lang both reach into them. A timer looks
 * for a newer version in the background and shows a link when there is one.
 */
#include "app/TFTelvarieFirmWare.h"

#include "app/BuildConfig.h"
#include "app/Product.h"
#include "app/Shell.h"
#include "app/VersionCheck.h"
#include "app/VersionQuery.h"
#include "analysis/ChainsView.h"
#include "analysis/PointsList.h"
#include "analysis/PointsReport.h"
#include "analysis/MapWindow.h"
#include "analysis/ProblemPage.h"
#include "analysis/ProblemPanel.h"
#include "common/Look.h"
#include "common/Prompter.h"
#include "common/ToolRow.h"
#include "history/TFHistory.h"
#include "image/BankCompiler.h"
#include "pages/variants/PageRegistry.h"
#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"
#include "update/TFBoot.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QShowEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace telvari::gui {
namespace {

constexpr int kClientWidth = 694;
// With the button columns at 80 and 258, a width of 170 leaves a gap of 8. The height of 36 leaves
// the same gap in rows 44 apart.
constexpr int kStepButtonWidth = 170;
constexpr int kStepButtonHeight = 36;
// Smallest width of the update link: from x 208 it ends at 502, 14 short of the info button at
// 516.
constexpr int kUpdateLinkWidth = 294;
// Indexes into the text table, in pairs of caption and hint. The tool row gets the indexes, not
// just the strings, so that it can fill its buttons again when the language changes.
constexpr int kCheckProjectText = 10262;
constexpr int kCheckProjectHint = 10263;
constexpr int kMapText = 10350;
constexpr int kMapHint = 10351;
constexpr int kHistoryText = 10504;
constexpr int kHistoryHint = 10505;

// Callers place these buttons 58 apart (516, 574, 632), which leaves a gap of 8 between buttons 50
// wide. They carry no caption, so Set_Lang must give them a tooltip and an accessible name.
QToolButton* makeIconButton(QWidget* parent, const char* name, int left, Glyph glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(left, 8, 50, 50);
    button->setIcon(drawnIcon(glyph));
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A view over the open project that stays beside the main window: made on first use, filled
// afresh and brought to the front.
template <typename View, typename Opener>
void showBeside(View*& view, Shell& shell, QWidget* parent, Opener openAt) {
    // `view` is a reference to the caller's member, so the new window is remembered there and
    // belongs to `parent`. On later calls the window exists already and `openAt` is dropped
    // unused; the first opener stays in force.
    if (!view) view = new View(shell, std::move(openAt), parent);
    view->refresh();
    view->show();
    view->raise();
    view->activateWindow();
}

// A silver frame line without a style sheet.
void paintSilver(QFrame* frame) {
    // The palette is changed in a copy, so nothing happens until it is set back. A plain QFrame
    // draws its line in the WindowText colour.
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc0, 0xc0, 0xc0));
    frame->setPalette(palette);
}

} // namespace

// Order matters here: widgets, then signal connections, then layOut, the timer and the texts. The
// variant buttons start shown or hidden as the build flag says; setVariantButtonsShown can change
// that later.
TFTelvarieFirmWare::TFTelvarieFirmWare(Shell& shell, Prompter& prompter, UrlOpener openUrl, QWidget* parent)
    : QWidget(parent), shell_(shell), prompter_(prompter), openUrl_(std::move(openUrl)),
      variantButtonsShown_(build::kVariantPages) {
    setObjectName(QStringLiteral("FTelvarieFirmWare"));
    applyWindowLook(this);
    // CustomizeWindowHint drops the default title bar buttons and the other flags add back just
    // the system menu and close. There is no maximise button, which suits the fixed size set in
    // layOut.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    L_SW_Code = makeLabel(this, "L_SW_Code", 16, 8);
    L_SW_Code->setFont(verdana(32));
    L_SW_Desc = makeLabel(this, "L_SW_Desc", 16, 42, true);

    LL_Update = new QLabel(this);
    LL_Update->setObjectName(QStringLiteral("LL_Update"));
    LL_Update->setGeometry(208, 19, kUpdateLinkWidth, 17);
    LL_Update->setTextFormat(Qt::RichText);
    LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Stays hidden and disabled until Timer_UpdateTimer learns of a newer version.
    LL_Update->hide();
    LL_Update->setEnabled(false);

    Btn_Info = makeIconButton(this, "Btn_Info", 516, Glyph::Info);
    Btn_Opz = makeIconButton(this, "Btn_Opz", 574, Glyph::Options);
    Btn_Close = makeIconButton(this, "Btn_Close", 632, Glyph::Close);

    L_Begin = makeLabel(this, "L_Begin", 16, 84, true);
    // Created before the two name labels inside it: later siblings are stacked above earlier ones,
    // so the frame cannot cover the text.
    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(80, 70, 348, 36);
    Shape2->setFrameShape(QFrame::Box);
    paintSilver(Shape2);
    L_Name_Conf = makeLabel(this, "L_Name_Conf", 87, 75);
    L_Name_Conf_L2 = makeLabel(this, "L_Name_Conf_L2", 87, 88);

    // Eight labels are made, 44 apart: label 1 at y 128, label 4 at 260, label 8 at 436. Label i
    // sits at index i - 1 of L_Step. layOut shows just the first four.
    for (int i = 1; i <= 8; ++i) {
        const QByteArray name = "L_Step_" + QByteArray::number(i);
        L_Step.push_back(makeLabel(this, name.constData(), 16, 128 + 44 * (i - 1), true));
    }
    Btn_New = makeButton(this, "Btn_New", 80, 112, kStepButtonWidth, kStepButtonHeight);
    Btn_Open = makeButton(this, "Btn_Open", 258, 112, kStepButtonWidth, kStepButtonHeight);
    Btn_Prm_Gen = makeButton(this, "Btn_Prm_Gen", 80, 156, kStepButtonWidth, kStepButtonHeight);
    Btn_DALI_Access = makeButton(this, "Btn_DALI_Access", 80, 200, kStepButtonWidth, kStepButtonHeight);
    Btn_CreateBin = makeButton(this, "Btn_CreateBin", 80, 244, kStepButtonWidth, kStepButtonHeight);
    // The step buttons of the other converter variants, as the registry declares them. The
    // Modbus access page has none: nothing in any build opens it.
    const std::span<const variants::VariantStep> steps = variants::variantSteps();
    // variantButtons_ must keep the order of variantSteps(), since Set_Lang pairs the two by
    // index. The positions given here are provisional and repeat after four buttons;
    // layOutVariantButtons sets the real ones before a button is shown.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const variants::StepButton& step = steps[i].button;
        QPushButton* b =
            makeButton(this, step.name, 258, 156 + 44 * static_cast<int>(i % 4), kStepButtonWidth, kStepButtonHeight);
        // Remains the caption of a step whose captionText is negative, because Set_Lang passes
        // over it.
        b->setText(QString::fromLatin1(step.builtInCaption));
        variantButtons_.push_back(b);
    }

    L_Tarvix = makeLabel(this, "L_Tarvix", 565, 260, true);
    L_Tarvix->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter picks the clicks and keys out of its events.
    L_Tarvix->installEventFilter(this);
    L_Tarvix->setFocusPolicy(Qt::StrongFocus); // Space or Enter opens it
    setLabelText(L_Tarvix, QUrl(QString::fromLatin1(build::kHomeUrl)).host());

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::HLine);
    paintSilver(Shape1);
    // Has to exist before the addToolButton calls below, which put their buttons into it.
    toolRow_ = new ToolRow(this);
    Btn_CheckProject = addToolButton("Btn_CheckProject", kCheckProjectText, kCheckProjectHint, [this] { Check_Project(); });
    Btn_Map = addToolButton("Btn_Map", kMapText, kMapHint, [this] { Show_Map(); });
    Btn_Chains = addToolButton("Btn_Chains", analysis::text::kChainsButton, analysis::text::kChainsHint,
                               [this] { Show_Chains(); });
    Btn_Report = addToolButton("Btn_Report", analysis::text::kReportButton, analysis::text::kReportHint,
                               [this] { Save_Report(); });
    Btn_History = addToolButton("Btn_History", kHistoryText, kHistoryHint, [this] { Show_History(); });

    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    // The first check comes one minute after the timer starts; Timer_UpdateTimer then lengthens
    // the interval to two hours.
    Timer_Update->setInterval(60000);
    connect(Timer_Update, &QTimer::timeout, this, &TFTelvarieFirmWare::Timer_UpdateTimer);
    HTTP1 = new VersionQuery(this);
    connect(LL_Update, &QLabel::linkActivated, this, &TFTelvarieFirmWare::LL_UpdateLinkClick);

    // The casts give QToolButton and QPushButton pointers one common type, which the initializer
    // list needs. The lambda copies `b`, so each connection keeps its own button after the loop
    // ends.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(Btn_Info), static_cast<QAbstractButton*>(Btn_Opz),
                               static_cast<QAbstractButton*>(Btn_Close), static_cast<QAbstractButton*>(Btn_New),
                               static_cast<QAbstractButton*>(Btn_Open), static_cast<QAbstractButton*>(Btn_Prm_Gen),
                               static_cast<QAbstractButton*>(Btn_DALI_Access),
                               static_cast<QAbstractButton*>(Btn_CreateBin)})
        connect(b, &QAbstractButton::clicked, this, [this, b] { Btn_Click(b); });
    for (QPushButton* b : variantButtons_) connect(b, &QAbstractButton::clicked, this, [this, b] { Btn_Click(b); });

    layOut();
    enableUpdateTimer(shell_.updateTimerWanted());
    setWindowTitle(QString::fromLatin1(product::kWindowTitle));
    setLabelText(L_SW_Code, QString::fromLatin1(product::kCode));
    setLabelText(L_SW_Desc, QString::fromLatin1(product::kDescription));
    Set_Lang();
}

// Can be run again at any time: it hides the movable parts first, then shows and places what the
// current state calls for. Positions build on one another from top to bottom, so the order of the
// moves must be kept.
void TFTelvarieFirmWare::layOut() {
    for (QLabel* step : L_Step) step->hide();
    L_Tarvix->hide();
    for (QPushButton* b : variantButtons_) b->hide();

    for (int i = 0; i < 4; ++i) L_Step[static_cast<std::size_t>(i)]->show();
    L_Tarvix->move(565, L_Step[3]->y());
    L_Tarvix->show();
    Btn_DALI_Access->move(80, 200);
    Btn_DALI_Access->show();
    Btn_CreateBin->move(80, 244);
    // With Btn_CreateBin at y 244, the separator lands at 295 and the tool row at 311. Without
    // variant buttons the client height is 244 + 152 = 396.
    Shape1->setGeometry(10, Btn_CreateBin->y() + 51, 674, 1);
    toolRow_->move(80, Shape1->y() + 16);
    setFixedSize(kClientWidth, variantButtonsShown_ ? layOutVariantButtons() : Btn_CreateBin->y() + 152);
}

// Three to a row in the step buttons' columns, below the separator; gives the client height.
int TFTelvarieFirmWare::layOutVariantButtons() {
    // Button 4 (from 0), for example, goes to column 4 % 3 = 1, x 258, and row 4 / 3 = 1, which is
    // 44 below the first row.
    constexpr int kColumns[] = {80, 258, 436};
    constexpr int kRowPitch = 44;
    // QRect::bottom() is top + height - 1, hence the + 1 to reach the true edge before the gap of
    // 16. The tool row must already be in its final place, which layOut sees to.
    const int firstTop = toolRow_->geometry().bottom() + 1 + 16;
    // Starting from firstTop gives a usable height even when the registry declares no steps.
    int bottom = firstTop;
    for (std::size_t i = 0; i < variantButtons_.size(); ++i) {
        QPushButton* b = variantButtons_[i];
        b->move(kColumns[i % std::size(kColumns)], firstTop + kRowPitch * static_cast<int>(i / std::size(kColumns)));
        b->show();
        bottom = b->geometry().bottom() + 1;
    }
    return bottom + 16;
}

// Besides the layout, this flag decides whether openProblem may open a variant's page.
void TFTelvarieFirmWare::setVariantButtonsShown(bool shown) {
    variantButtonsShown_ = shown;
    layOut();
}

// Reads shell_.texts, so the table must already hold the new language. The title, code and
// description do not come from the table; the constructor sets them once.
void TFTelvarieFirmWare::Set_Lang() {
    const TextTable& t = shell_.texts;
    setLabelText(L_Begin, qs(t[0]));
    for (int i = 0; i < 8; ++i) setLabelText(L_Step[static_cast<std::size_t>(i)], qs(t[1 + i]));
    Btn_Info->setToolTip(hintText(t[12]));
    Btn_Opz->setToolTip(hintText(t[13]));
    Btn_Close->setToolTip(hintText(t[14]));
    // The picture buttons are named by their hints for a screen reader.
    Btn_Info->setAccessibleName(qs(t[12]));
    Btn_Opz->setAccessibleName(qs(t[13]));
    Btn_Close->setAccessibleName(qs(t[14]));
    Btn_New->setText(qs(t[15]));
    Btn_New->setToolTip(hintText(t[22]));
    Btn_Open->setText(qs(t[16]));
    Btn_Open->setToolTip(hintText(t[23]));
    Btn_CreateBin->setText(qs(t[17]));
    Btn_CreateBin->setToolTip(hintText(t[26]));
    Btn_Prm_Gen->setText(qs(t[20]));
    Btn_Prm_Gen->setToolTip(hintText(t[24]));
    Btn_DALI_Access->setText(qs(t[21]));
    Btn_DALI_Access->setToolTip(hintText(t[25]));
    // The label shows rich text, so the caption is escaped: a `<` or `&` in a translation appears
    // as itself and is not read as markup. The `#` target is a placeholder, as LL_UpdateLinkClick
    // ignores it.
    LL_Update->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(qs(t[19]).toHtmlEscaped()));
    // As wide as its text needs, up to the options buttons; never narrower than its place.
    LL_Update->resize(std::clamp(LL_Update->sizeHint().width(), kUpdateLinkWidth, Btn_Info->x() - LL_Update->x()),
                      LL_Update->height());
    for (std::size_t i = 0; i < variantButtons_.size(); ++i) {
        const variants::StepButton& step = variants::variantSteps()[i].button;
        // A negative index means the table has no text for this step, so neither caption nor hint
        // is touched.
        if (step.captionText < 0) continue;
        variantButtons_[i]->setText(qs(t[step.captionText]));
        variantButtons_[i]->setToolTip(hintText(t[step.hintText]));
    }
    toolRow_->Set_Lang(t);
    setConfigurationLabel();
}

// Toolbar clicks run `onClick` directly and do not pass through Btn_Click, so each action has to
// test for an open project itself.
QPushButton* TFTelvarieFirmWare::addToolButton(const char* objectName, int textIndex, int hintIndex,
                                               std::function<void()> onClick) {
    QPushButton* button = toolRow_->addButton(objectName, textIndex, hintIndex, shell_.texts);
    connect(button, &QPushButton::clicked, this, std::move(onClick));
    return button;
}

// Takes its state from the shell at each call, so it must be called again after a project is
// created or opened and after a language change.
void TFTelvarieFirmWare::setConfigurationLabel() {
    const TextTable& t = shell_.texts;
    if (shell_.projectOpen()) {
        setLabelText(L_Name_Conf, qs(t[11]));
        setLabelText(L_Name_Conf_L2, qs(shell_.settings.projectName));
    } else {
        setLabelText(L_Name_Conf, qs(t[9]));
        setLabelText(L_Name_Conf_L2, qs(t[10]));
    }
}

void TFTelvarieFirmWare::Set_Files() { shell_.Set_Files(); }

// Shows the error itself; a caller needs the result only if it wants to act differently after a
// failure.
bool TFTelvarieFirmWare::Save_Setting() {
    const Status status = shell_.saveSettings();
    if (!status) prompter_.error(this, qs(status.text(shell_.texts)));
    return status.ok();
}

// A missing or cancelled dialog leaves the window as it was.
void TFTelvarieFirmWare::Create_New_Project() {
    if (!forms_.newProject || forms_.newProject->exec() != QDialog::Accepted) return;
    setConfigurationLabel();
    refreshProblems();
}

void TFTelvarieFirmWare::Open_Project() {
    if (!forms_.openConf || forms_.openConf->exec() != QDialog::Accepted) return;
    // The dialog merely supplies the name; the shell does the opening. The label and the analysis
    // windows must be refreshed after this call, or they would still show the former project.
    shell_.openProject(forms_.openConf->Name_Conf());
    setConfigurationLabel();
    refreshProblems();
}

// Expects the text table to be rebuilt beforehand. The four windows made on first use are
// refreshed separately and may still be null.
void TFTelvarieFirmWare::Change_Language() {
    for (LanguageForm* form : forms_.languageForms) form->Set_Lang();
    if (problems_) problems_->Set_Lang();
    if (chains_) chains_->Set_Lang();
    if (map_) map_->Set_Lang();
    if (history_) history_->Set_Lang();
}

// A page closed with OK has saved its file: an open problem list follows.
void TFTelvarieFirmWare::showModal(QDialog* dialog) {
    // Accepts null, so callers can pass a form that was not supplied. Cancelling a page skips the
    // refresh.
    if (dialog && dialog->exec() == QDialog::Accepted) refreshProblems();
}

// Hidden windows are skipped because showBeside refills them when they are opened again. The
// history window is not handled here; Show_History refreshes it on opening.
void TFTelvarieFirmWare::refreshProblems() {
    if (problems_ && problems_->isVisible()) problems_->refresh();
    if (chains_ && chains_->isVisible()) chains_->refresh();
    if (map_ && map_->isVisible()) map_->refresh();
}

void TFTelvarieFirmWare::Check_Project() {
    if (!shell_.projectOpen()) return prompter_.error(this, qs(shell_.texts[18]));
    showBeside(problems_, shell_, this, [this](const analysis::Problem& p) { openProblem(p); });
}

void TFTelvarieFirmWare::Show_Map() {
    if (!shell_.projectOpen()) return prompter_.error(this, qs(shell_.texts[18]));
    showBeside(map_, shell_, this, [this](const analysis::Problem& p) { openProblem(p); });
}

void TFTelvarieFirmWare::Show_Chains() {
    if (!shell_.projectOpen()) return prompter_.error(this, qs(shell_.texts[18]));
    showBeside(chains_, shell_, this, [this](const analysis::Problem& p) { openProblem(p); });
}

// The same document `telvari-cli report` writes, in the user's language; a name without an
// extension takes the first format's.
void TFTelvarieFirmWare::Save_Report() {
    using namespace analysis::text;
    const TextTable& t = shell_.texts;
    if (!shell_.projectOpen()) return prompter_.error(this, qs(t[18]));
    const QString filter = qs(t[kHtmlFiles]) + QStringLiteral(" (*.html);;") + qs(t[kCsvFiles]) +
                           QStringLiteral(" (*.csv);;") + qs(t[kPdfFiles]) + QStringLiteral(" (*.pdf)");
    QString file = prompter_.saveFileName(this, qs(shell_.projectFolder.string()),
                                          qs(shell_.settings.projectName) + QStringLiteral(".html"), filter);
    if (file.isEmpty()) return;
    // `plant` becomes `plant.html`, while `plant.csv` is kept. This must come before the test for
    // an existing file, so that the question concerns the name really written.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".html");
    // Text 905 is the configurator's question before a file is replaced.
    if (QFileInfo::exists(file) && !prompter_.confirm(this, qs(t[905]))) return;
    const analysis::ReportSave saved = analysis::saveReport(shell_.projectFolder, file.toStdString(), t);
    if (saved.fault != analysis::ReportFault::None)
        prompter_.error(this, qs(formatArgs(t[kReportNotSaved], std::array{saved.status.text(t)})));
    else
        prompter_.information(this, qs(formatArgs(t[kReportSaved], std::array{file.toStdString()})));
}

void TFTelvarieFirmWare::Show_History() {
    if (!shell_.projectOpen()) return prompter_.error(this, qs(shell_.texts[18]));
    if (!history_) {
        history_ = new TFHistory(shell_, prompter_, this);
        // Modality has to be set while the window is still hidden; Qt does not apply a change to a
        // visible one.
        history_->setWindowModality(Qt::WindowModal);
        // A restored file may hold other problems than the one it replaced.
        connect(history_, &QDialog::finished, this, [this] { refreshProblems(); });
    }
    // Runs on each opening, unlike the creation above, so the signal is connected once however
    // often the window is shown. show() returns at once, which is why the refresh of the problems
    // hangs on finished.
    history_->refresh();
    history_->show();
    history_->raise();
    history_->activateWindow();
}

// The first page that keeps the file decides the outcome: if it cannot be opened, no later page is
// tried.
void TFTelvarieFirmWare::openProblem(const analysis::Problem& problem) {
    for (ProblemPage* page : forms_.problemPages) {
        if (!page->keepsFile(problem.file)) continue;
        // ProblemPage is not itself known to be a dialog, so this casts across to the other base
        // class; the result is null for a page that is no QDialog.
        auto* dialog = dynamic_cast<QDialog*>(page);
        // The pages of the other variants open only where their step buttons are shown.
        const bool variant = std::any_of(forms_.variantPages.begin(), forms_.variantPages.end(),
                                         [dialog](const auto& named) { return named.second == dialog; });
        if (!dialog || (variant && !variantButtonsShown_)) return;
        // Once the page has shown its file: exec() shows it before it runs the events.
        QTimer::singleShot(0, dialog, [page, problem] { page->showProblem(problem); });
        showModal(dialog);
        return;
    }
}

// Buttons that work without a project are handled first. Past the projectOpen test, the remaining
// branches can rely on an open project, so a new button belongs above or below that test
// accordingly.
void TFTelvarieFirmWare::Btn_Click(QAbstractButton* button) {
    if (button == Btn_New) return Create_New_Project();
    if (button == Btn_Open) return Open_Project();
    if (button == Btn_Close) {
        // Leads to closeEvent, which saves the settings.
        close();
        return;
    }
    if (button == Btn_Info) return showModal(forms_.about);
    if (button == Btn_Opz) {
        if (forms_.softOptions && forms_.softOptions->exec() == QDialog::Accepted) {
            Save_Setting();
            // The options may have switched the automatic check on or off, so the timer is brought
            // into line at once.
            enableUpdateTimer(shell_.updateTimerWanted());
        }
        return;
    }
    if (!shell_.projectOpen()) {
        prompter_.error(this, qs(shell_.texts[18]));
        return;
    }
    if (button == Btn_Prm_Gen) return showModal(forms_.parGen);
    if (button == Btn_DALI_Access) return showModal(forms_.daliAccess);
    if (button == Btn_CreateBin) return Update_Device();
    // A page takes precedence over an action of the same name. The actions are tried when no page
    // is registered for the button or the registered one is null.
    if (QDialog* page = variantPage(button)) return showModal(page);
    if (std::find(variantButtons_.begin(), variantButtons_.end(), button) != variantButtons_.end())
        for (const auto& [name, action] : forms_.variantActions)
            if (button->objectName() == QLatin1String(name) && action) return action();
}

// Matches by object name, so the names in forms_.variantPages must equal those of the registry's
// steps. Gives null for a button that is not a variant step.
QDialog* TFTelvarieFirmWare::variantPage(const QAbstractButton* button) const {
    if (std::find(variantButtons_.begin(), variantButtons_.end(), button) == variantButtons_.end()) return nullptr;
    for (const auto& [name, page] : forms_.variantPages)
        if (button->objectName() == QLatin1String(name)) return page;
    return nullptr;
}

void TFTelvarieFirmWare::Update_Device() {
    // Without a fresh image the dialog stays shut: an old bank.bin must not reach the converter.
    const auto compiler = std::make_unique<image::BankCompiler>();
    Status status = compiler->Build_Bank(shell_.projectFolder);
    // Saved only after a successful build, so `status` carries the first failure into the message
    // below.
    if (status) status = compiler->Save_Bank(shell_.projectFolder);
    if (!status) {
        prompter_.error(this, qs(shell_.texts[msg::kImageNotMade]) + QLatin1Char('\n') + qs(status.text(shell_.texts)));
        return;
    }
    // Tested after the image is saved: without an update dialog the bank file is still written.
    if (!forms_.boot) return;
    // Set before exec(), which does not return until the dialog closes.
    forms_.boot->Form_Type = TFBoot::kEthernetForm;
    forms_.boot->exec();
}

void TFTelvarieFirmWare::L_TarvixClick() {
    QUrl url(QString::fromLatin1(build::kHomeUrl));
    // Replaces whatever path the home address has; scheme and host stay. The query passes on the
    // product code.
    url.setPath(QStringLiteral("/HOME/default.asp"));
    url.setQuery(QStringLiteral("frompg=") + QString::fromLatin1(product::kCode));
    if (openUrl_) openUrl_(url);
}

// Enabling a running timer leaves it running; a timer enabled again keeps the interval
// it had, so the two-hour rhythm holds once the first check has run.
void TFTelvarieFirmWare::enableUpdateTimer(bool enabled) {
    if (!enabled) Timer_Update->stop();
    else if (!Timer_Update->isActive()) Timer_Update->start();
}

void TFTelvarieFirmWare::Timer_UpdateTimer() {
    // A check still waiting for its answer (the manual one of the options) is not doubled;
    // this tick comes again later.
    if (HTTP1->pending()) return;
    // Stopped during the check so that no further tick falls due while it waits. The next two
    // hours then count from the end of this check, not from its start.
    Timer_Update->stop();
    const bool newer = HTTP1->Check_Version();
    // Follows the latest result both ways: a link shown earlier disappears when a later check
    // reports nothing newer.
    LL_Update->setVisible(newer);
    LL_Update->setEnabled(newer);
    Timer_Update->setInterval(7200000);
    Timer_Update->start();
}

void TFTelvarieFirmWare::LL_UpdateLinkClick() {
    if (openUrl_) openUrl_(QUrl(QString::fromStdString(downloadPageUrl(build::kDownloadUrl))));
}

bool TFTelvarieFirmWare::eventFilter(QObject* watched, QEvent* event) {
    if (watched == L_Tarvix && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Acts on the release of the left button, as a push button would. Returning true keeps the
        // event from the label.
        L_TarvixClick();
        return true;
    }
    if (watched == L_Tarvix && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main Enter key and Key_Enter the one on the keypad, so both are
        // tested.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            L_TarvixClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFTelvarieFirmWare::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Leaving them out keeps the window where the user moved it and the focus where it
    // was.
    if (!event->spontaneous()) {
        centreOnScreen(this);
        Btn_New->setFocus();
    }
}

void TFTelvarieFirmWare::closeEvent(QCloseEvent* event) {
    // A failed save shows its error but does not keep the window open, as the event is accepted
    // either way.
    Save_Setting();
    event->accept();
}

} // namespace telvari::gui
