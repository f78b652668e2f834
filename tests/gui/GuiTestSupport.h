#pragma once

#include "app/Application.h"
#include "app/Settings.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "common/Prompter.h"

#include <QApplication>
#include <QDialog>
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>

namespace telvari::gui::test {

// Records every message instead of showing a box; questions take the queued answers.
class ScriptedPrompter final : public Prompter {
public:
    struct Message {
        QString kind;
        QString text;
    };
    void error(QWidget* parent, const QString& text) override { record(parent, "error", text); }
    void warning(QWidget* parent, const QString& text) override { record(parent, "warning", text); }
    void information(QWidget* parent, const QString& text) override { record(parent, "information", text); }
    bool confirm(QWidget* parent, const QString& text) override {
        record(parent, "confirm", text);
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    // Save dialogs take the queued paths; none left is a cancel.
    QString saveFileName(QWidget*, const QString& folder, const QString& name, const QString& filter) override {
        messages.push_back({"save", folder + " | " + name + " | " + filter});
        if (savePaths.empty()) return {};
        const QString path = savePaths.front();
        savePaths.pop_front();
        return path;
    }
    // Open dialogs take the queued paths; none left is a cancel.
    QString openFileName(QWidget*, const QString& folder, const QString& filter) override {
        messages.push_back({"open", folder + " | " + filter});
        if (openPaths.empty()) return {};
        const QString path = openPaths.front();
        openPaths.pop_front();
        return path;
    }
    // A dialog of the configurator's own is answered like a question, after onDialog saw it.
    bool choose(QDialog& dialog) override {
        messages.push_back({"choose", dialog.objectName()});
        if (onDialog) onDialog(dialog);
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList errors() const {
        QStringList out;
        for (const auto& m : messages)
            if (m.kind == "error") out << m.text;
        return out;
    }

    std::vector<Message> messages;
    std::deque<bool> answers;
    std::deque<QString> savePaths;
    std::deque<QString> openPaths;
    std::function<void(QDialog& dialog)> onDialog;
    // Runs as each message or question is asked, with the window it is asked over.
    std::function<void(QWidget* parent)> onMessage;

private:
    void record(QWidget* parent, const char* kind, const QString& text) {
        messages.push_back({QString::fromLatin1(kind), text});
        if (onMessage) onMessage(parent);
    }
};

// A data column "language" with a row for each shipped language.
inline void shippedLanguageRows() {
    QTest::addColumn<QString>("language");
    for (const char* language : {"English", "Italiano", "Deutsch", "Fran\xC3\xA7" "ais"})
        QTest::newRow(language) << QString::fromUtf8(language);
}

// A whole configurator over a temporary program folder.
struct AppFixture {
    AppFixture() { QVERIFY(folder.isValid()); }
    void start() {
        app = std::make_unique<Application>(folder.path().toStdString(), prompter,
                                            [this](const QUrl& url) { openedUrls << url; });
    }
    // The installed layout over the fixture's folder: the programs in usr/bin, the shipped
    // data in usr/share/telvari, the user's data in home/.local/share/telvari.
    void startInstalled() {
        const std::filesystem::path top = folder.path().toStdString();
        std::filesystem::create_directories(top / "usr" / "bin");
        Environment env;
        env.home = (top / "home").string();
        Folders folders;
        QVERIFY(Folders::of(FolderLayout::Installed, top / "usr" / "bin", env, folders));
        app = std::make_unique<Application>(folders, prompter, [this](const QUrl& url) { openedUrls << url; });
    }
    // A settings file that names `name` as the last open project.
    void rememberProject(const std::string& name) {
        Settings s;
        s.projectName = name;
        QVERIFY(writeSettings(path("Telvari.xml").toStdString(), s));
    }
    // Starts again in `language` (its shipped file copied in, English needs none) with the
    // project "Plant" remembered.
    void restartIn(const QString& language) {
        if (language != QStringLiteral("English"))
            QVERIFY(QFile::copy(QStringLiteral(TELVARI_LANGUAGE_DIR "/") + language + ".lng",
                                path("LANGUAGE/" + language + ".lng")));
        Settings s;
        s.projectName = "Plant";
        s.language = language.toStdString();
        QVERIFY(writeSettings(path("Telvari.xml").toStdString(), s));
        app.reset();
        start();
    }
    QString path(const QString& relative) const { return folder.filePath(relative); }
    template <typename T> T* find(QWidget* in, const char* name) const {
        return in->findChild<T*>(QString::fromLatin1(name));
    }

    QTemporaryDir folder;
    ScriptedPrompter prompter;
    QList<QUrl> openedUrls;
    std::unique_ptr<Application> app;
};

// A configurator with the project "Plant" open, and the page under test, which `getter`
// fetches from the application, or which the variant step button `step` opens.
template <typename Page>
struct PlantPageFixture : AppFixture {
    explicit PlantPageFixture(Page& (Application::*getter)())
        : PlantPageFixture(std::function<Page&(Application&)>([getter](Application& a) -> Page& { return (a.*getter)(); })) {}
    explicit PlantPageFixture(const char* step)
        : PlantPageFixture(std::function<Page&(Application&)>([step](Application& a) -> Page& { return a.tablePage<Page>(step); })) {}
    explicit PlantPageFixture(std::function<Page&(Application&)> getter) : getter_(std::move(getter)) {
        QDir(folder.path()).mkpath("PROJECTS/Plant/bin");
        rememberProject("Plant");
        start();
    }
    Page& page() { return getter_(*app); }
    QString file(const char* name) const { return path(QStringLiteral("PROJECTS/Plant/") + name); }
    void write(const char* name, const QByteArray& content) {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const char* name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void open() {
        page().show();
        QVERIFY(QTest::qWaitForWindowExposed(&page()));
        // Messages about the files come once the page is painted.
        QCoreApplication::processEvents();
    }
    template <typename T = QWidget> T* w(const char* name) { return find<T>(&page(), name); }
    void click(const char* name) { w<QAbstractButton>(name)->click(); }
    // Every message and question so far, as "kind: text".
    QStringList said() const {
        QStringList out;
        for (const auto& m : prompter.messages) out << m.kind + ": " + m.text;
        return out;
    }

private:
    std::function<Page&(Application&)> getter_;
};

// The grid's current cell is (row, col), selected and inside the visible part of the view.
inline bool landedOn(GridView& view, int row, int col) {
    const QModelIndex cell = view.gridModel().cellIndex(row, col);
    return cell.isValid() && view.currentIndex() == cell && view.selectionModel()->isSelected(cell) &&
           view.viewport()->rect().contains(view.visualRect(cell).center()) && view.hasFocus();
}

// Runs `action` on the next modal dialog once it is showing (for code that calls exec()).
inline void whenModalShows(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        QWidget* modal = QApplication::activeModalWidget();
        action(modal);
        // A failed check inside `action` must not leave the dialog blocking the test.
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) dialog->reject();
    });
}

// True when clicking the main window's button `name` opens `page` as a modal dialog.
inline bool mainWindowButtonOpens(Application& app, const char* name, QWidget* page) {
    bool shown = false;
    whenModalShows([&](QWidget* w) { shown = w == page; });
    app.mainWindow().findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
    return shown;
}

// Saves a picture of the widget when TELVARI_SCREENSHOT_DIR names a folder.
inline void saveScreenshot(QWidget* w, const QString& name) {
    const QByteArray dir = qgetenv("TELVARI_SCREENSHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

} // namespace telvari::gui::test
