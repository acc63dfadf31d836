#pragma once
// Every message box, question, file or folder choice and modal dialog of the
// programs goes through one process-wide service, so that tests can put a
// scripted stand-in in its place (ScriptedDialogs.h) and no test ever waits on
// a box.

#include <QColor>
#include <QString>
#include <optional>

class QDialog;
class QFileDialog;
class QMessageBox;

namespace korvane {

// The icon of a box.
enum class TMsgKind { mkInformation, mkWarning, mkError, mkConfirmation };

// The button that closed a question. Closing a box by its close button is daCancel.
enum class TDialogAnswer { daOk, daYes, daNo, daCancel };

// An open or save dialog. Filter is in the "description|pattern|description|pattern"
// form the callers keep ("Korvane (*.korvane)|*.korvane|All (*.*)|*.*");
// QtFileFilter turns it into Qt's form.
struct TFileDialogRequest {
    QString Title;
    QString Filter;
    QString DefaultSuffix;  // without the dot; added when the chosen name has none
    QString InitialDir;
    QString FileName;  // proposed name
    bool OverwritePrompt = false;
    bool FileMustExist = false;
    bool PathMustExist = false;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A box with OK only. A text holding anything a server sent is shown as
    // Qt::PlainText: Qt's own guess would take markup in it for the box's own.
    virtual void Message(const QString& text, TMsgKind kind = TMsgKind::mkInformation,
                         Qt::TextFormat format = Qt::AutoText) = 0;
    // Yes and No; true only for Yes.
    virtual bool AskYesNo(const QString& text, TMsgKind kind = TMsgKind::mkConfirmation,
                          Qt::TextFormat format = Qt::AutoText) = 0;
    // Yes, No and Cancel.
    virtual TDialogAnswer AskYesNoCancel(const QString& text,
                                         TMsgKind kind = TMsgKind::mkConfirmation) = 0;
    // A one-line text query; nothing when cancelled.
    virtual std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                              const QString& initial) = 0;
    virtual std::optional<QString> ChooseFolder(const QString& title, const QString& initial) = 0;
    virtual std::optional<QString> OpenFileName(const TFileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFileName(const TFileDialogRequest& request) = 0;
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
    // Shows a dialog modally; returns QDialog::Accepted or QDialog::Rejected.
    virtual int ExecModal(QDialog& dialog) = 0;
};

// The service in use: the real boxes unless a test installed another.
Dialogs& AppDialogs();
// Installs a replacement (not owned); nullptr brings the real boxes back.
void SetAppDialogs(Dialogs* dialogs);

// "desc|pat|desc|pat" → "desc (pat);;desc (pat)", "*.*" becoming "*".
QString QtFileFilter(const QString& vclFilter);

// Sets up a message box as the screen service shows it: icon, the program's
// name as its title, the text in that format.
void ConfigureMessageBox(QMessageBox& box, const QString& text, TMsgKind kind,
                         Qt::TextFormat format);

// Sets up a Qt file dialog as the screen service shows it: title, filter, default
// suffix, folder, proposed name; for saving the overwrite prompt, for opening
// whether the file must exist.
void ConfigureFileDialog(QFileDialog& dialog, const TFileDialogRequest& request, bool save);

}  // namespace korvane
