/*
 * Puts up the configurator's modal message boxes and file dialogs. The box methods of
 * MessageBoxPrompter all end in show(), which blocks until the user answers, and title() supplies
 * the captions of those that take one from the text table. The file dialogs and choose() are
 * implemented in the base class, so a derived prompter has to supply only the boxes.
 */
#include "common/Prompter.h"

#include "common/Look.h"
#include "common/Status.h"
#include "i18n/TextTable.h"

#include <QFileDialog>
#include <QMessageBox>

namespace telvari::gui {

namespace {

int show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault) {
    QMessageBox box(icon, title, text, buttons, parent);
    // By default a message box guesses the format, and text that looks like HTML would be rendered
    // as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(byDefault);
    return box.exec();
}

} // namespace

QString Prompter::saveFileName(QWidget* parent, const QString& folder, const QString& name, const QString& filter) {
    // With an empty name the path is the folder itself.
    return QFileDialog::getSaveFileName(parent, QString(), QDir(folder).filePath(name), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString Prompter::openFileName(QWidget* parent, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
}

bool Prompter::choose(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

QString MessageBoxPrompter::title(int index, const char* english) const {
    return texts_ ? qs((*texts_)[index]) : QString::fromLatin1(english);
}

void MessageBoxPrompter::error(QWidget* parent, const QString& text) {
    show(parent, QMessageBox::Critical, title(msg::kErrorTitle, "Error"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBoxPrompter::warning(QWidget* parent, const QString& text) {
    show(parent, QMessageBox::Warning, title(msg::kWarningTitle, "Warning"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool MessageBoxPrompter::confirm(QWidget* parent, const QString& text) {
    // No is the default button and also what Escape gives, so only a deliberate Yes returns true.
    return show(parent, QMessageBox::Question, title(msg::kConfirmTitle, "Confirm"), text,
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void MessageBoxPrompter::information(QWidget* parent, const QString& text) {
    // A nested parent widget still yields its top-level window's title; without a parent the title
    // stays empty.
    show(parent, QMessageBox::Information, parent ? parent->window()->windowTitle() : QString(), text, QMessageBox::Ok,
         QMessageBox::Ok);
}

} // namespace telvari::gui
