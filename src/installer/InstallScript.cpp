/*
 * Drives the install window from a script and writes a transcript of what happens. The constructor
 * collects every answer line in order, and MsgBox gives them out one per Yes/No box, whenever that
 * box comes. Attach turns the window's signals into transcript lines; Run writes the three start
 * fields, performs the other lines in order, then ends the program unless a progress run is still
 * going.
 */
#include "installer/InstallScript.h"

#include "installer/frmInstall.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>

namespace {
// Exit code used when the script ends with no progress running and without an uninstall.
constexpr int kStoppedExitCode = 3;
}

void WriteTranscriptLine(const QStringList& fields) {
    QString line = fields.join(u'\t');
    // Line breaks inside a field are written as \n, so each record stays on one output line.
    line.replace(u'\n', QLatin1String("\\n"));
    line += u'\n';
    std::fputs(line.toUtf8().constData(), stdout);
    // Flushed at once, so every line is out before the program exits.
    std::fflush(stdout);
}

ScriptedInstallDialogs::ScriptedInstallDialogs(const QString& script)
    : lines(script.split(u'\n', Qt::SkipEmptyParts)) {
    for (const QString& line : std::as_const(lines))
        if (line.startsWith(QLatin1String("answer ")))
            answers.push_back(line.mid(7).trimmed() == QLatin1String("Yes") ? BoxAnswer::Yes
                                                                            : BoxAnswer::No);
}

BoxAnswer ScriptedInstallDialogs::MsgBox(const QString& prompt, BoxButtons buttons,
                                         const QString& title, BoxIcon icon) {
    const bool yesNo = buttons == BoxButtons::YesNo;
    WriteTranscriptLine(
        {QStringLiteral("box"), title,
         icon == BoxIcon::Critical ? QStringLiteral("critical") : QStringLiteral("none"),
         yesNo ? QStringLiteral("yesno") : QStringLiteral("ok"), prompt});
    // Boxes with only OK take no answer from the queue.
    if (!yesNo)
        return BoxAnswer::Ok;
    // With no answers left, the transcript says "unanswered" and the box gets No.
    if (answers.empty()) {
        WriteTranscriptLine({QStringLiteral("unanswered")});
        return BoxAnswer::No;
    }
    const BoxAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedInstallDialogs::Attach(frmInstall& form) {
    QObject::connect(&form, &frmInstall::statusShown, [](int width, const QString& text) {
        WriteTranscriptLine({QStringLiteral("status"), QString::number(width), text});
    });
    QObject::connect(&form, &frmInstall::folderMade, [](const QString& path) {
        WriteTranscriptLine({QStringLiteral("made"), path});
    });
    QObject::connect(&form, &frmInstall::playerStarted, [](const QString& program, bool started) {
        WriteTranscriptLine({QStringLiteral("started"), program,
                             started ? QStringLiteral("1") : QStringLiteral("0")});
    });
}

void ScriptedInstallDialogs::Run(frmInstall& form) {
    WriteTranscriptLine({QStringLiteral("field"), QStringLiteral("txtPath"), form.txtPath->text()});
    WriteTranscriptLine(
        {QStringLiteral("field"), QStringLiteral("lblSYSPath"), form.lblSYSPath->text()});
    WriteTranscriptLine(
        {QStringLiteral("field"), QStringLiteral("lblStatus"), form.lblStatus->text()});
    bool uninstalled = false;
    // Answer lines were used by the constructor and unknown lines do nothing here; each click runs
    // before the next line is read.
    for (const QString& line : std::as_const(lines)) {
        if (line.startsWith(QLatin1String("path ")))
            form.txtPath->setText(line.mid(5));
        else if (line.startsWith(QLatin1String("desktop ")))
            form.chkDesktop->setChecked(line.mid(8).trimmed() == QLatin1String("1"));
        else if (line.startsWith(QLatin1String("library ")))
            form.chkRemoveLibrary->setChecked(line.mid(8).trimmed() == QLatin1String("1"));
        else if (line.trimmed() == QLatin1String("install"))
            form.cmdInstall_Click();
        else if (line.trimmed() == QLatin1String("uninstall"))
            uninstalled = (form.cmdUninstall_Click(), true);
    }
    // While the window's progress still runs, neither exit happens and the window ends the program
    // itself.
    if (uninstalled && !form.ProgressRunning()) {
        QCoreApplication::exit(0);
    } else if (!form.ProgressRunning()) {
        WriteTranscriptLine({QStringLiteral("stopped")});
        QCoreApplication::exit(kStoppedExitCode);
    }
}
