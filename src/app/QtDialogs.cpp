/*
 * Implements the Dialogs interface with Qt's modal message box, text input dialog and save-file
 * dialog, none of them given a parent window. MsgBox turns "\r\n" into "\n", uses the program
 * title when the title is empty, copies the text to standard error, then maps the icon and buttons
 * onto QMessageBox and its answer back onto MsgResult. The input dialog uses the same title
 * fallback and gives empty text on cancel.
 */
#include "app/QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include <cstdio>

MsgResult QtDialogs::MsgBox(const QString& prompt, MsgButtons buttons, const QString& title,
                            MsgIcon icon) {
    QMessageBox box;
    // The converted text is used both in the box and on standard error, so neither shows a stray
    // carriage return.
    const QString text = QString(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box.setWindowTitle(title.isEmpty() ? ProgramTitle() : title);
    box.setText(text);
    // Every message also goes to standard error, so that what a box says is not lost where no
    // one sees the screen (a file manager starting the program, a terminal session).
    std::fprintf(stderr, "Jukora: %s\n", qUtf8Printable(text));
    std::fflush(stderr);
    switch (icon) {
    case MsgIcon::None:
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    }
    // Yes, No and Cancel map one to one; Ok and any other value that exec returns become
    // MsgResult::Ok.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    default:
        return MsgResult::Ok;
    }
}

QString QtDialogs::InputBox(const QString& prompt, const QString& title,
                            const QString& defaultText) {
    bool ok = false;
    // The title falls back to the program title as in MsgBox.
    const QString text = QInputDialog::getText(nullptr, title.isEmpty() ? ProgramTitle() : title,
                                               prompt, QLineEdit::Normal, defaultText, &ok);
    // When the user cancels, ok is false and a null QString is returned whatever the dialog held.
    return ok ? text : QString();
}

QString QtDialogs::SaveFileName(const QString& title, const QString& proposedPath,
                                const QString& filter) {
    // Unlike the other two, an empty title reaches the file dialog as it is; a cancelled dialog
    // gives empty text.
    return QFileDialog::getSaveFileName(nullptr, title, proposedPath, filter);
}
