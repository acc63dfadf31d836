/*
 * Every message box, question, text query and file, folder or colour choice goes through the
 * Dialogs interface. AppDialogs returns a screen implementation built on Qt's own dialogs unless
 * SetAppDialogs has put another object into the process-wide pointer. The screen implementation
 * sets up its boxes and file dialogs through the public ConfigureMessageBox and
 * ConfigureFileDialog. QtFileFilter turns the pipe-separated filter into Qt's ";;" form, pair by
 * pair, using WithoutPatternSuffix and QtPatterns.
 */
#include "platform/widgets/Dialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace korvane {

namespace {

// Only the warning, error and confirmation kinds get an icon of their own; mkInformation, and any
// value outside the enumerators, falls through to Information.
QMessageBox::Icon BoxIcon(TMsgKind kind) {
    switch (kind) {
        case TMsgKind::mkWarning:
            return QMessageBox::Warning;
        case TMsgKind::mkError:
            return QMessageBox::Critical;
        case TMsgKind::mkConfirmation:
            return QMessageBox::Question;
        case TMsgKind::mkInformation:
            break;
    }
    return QMessageBox::Information;
}

// exec returns the StandardButton that closed the box, so callers compare the result with
// QMessageBox::Yes and the like.
int ShowBox(const QString& text, TMsgKind kind, QMessageBox::StandardButtons buttons,
            Qt::TextFormat format = Qt::AutoText) {
    QMessageBox box;
    ConfigureMessageBox(box, text, kind, format);
    box.setStandardButtons(buttons);
    return box.exec();
}

std::optional<QString> RunFileDialog(QFileDialog& dialog) {
    // An accepted dialog with no selected file still yields nothing, and only the first selected
    // file is ever returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// The boxes on screen.
class TScreenDialogs final : public Dialogs {
  public:
    void Message(const QString& text, TMsgKind kind, Qt::TextFormat format) override {
        ShowBox(text, kind, QMessageBox::Ok, format);
    }
    bool AskYesNo(const QString& text, TMsgKind kind, Qt::TextFormat format) override {
        return ShowBox(text, kind, QMessageBox::Yes | QMessageBox::No, format) == QMessageBox::Yes;
    }
    TDialogAnswer AskYesNoCancel(const QString& text, TMsgKind kind) override {
        // Closing the box by its close button answers Cancel (the escape button).
        switch (ShowBox(text, kind, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
            case QMessageBox::Yes:
                return TDialogAnswer::daYes;
            case QMessageBox::No:
                return TDialogAnswer::daNo;
            default:
                return TDialogAnswer::daCancel;
        }
    }
    std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                      const QString& initial) override {
        bool ok = false;
        const QString text =
            QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, initial, &ok);
        // Only cancelling gives nullopt; an accepted empty line comes back as an empty string,
        // which is a different answer.
        if (!ok) return std::nullopt;
        return text;
    }
    std::optional<QString> ChooseFolder(const QString& title, const QString& initial) override {
        const QString folder = QFileDialog::getExistingDirectory(nullptr, title, initial);
        // getExistingDirectory returns an empty string when cancelled, and that is the only case
        // mapped to nothing.
        if (folder.isEmpty()) return std::nullopt;
        return folder;
    }
    std::optional<QString> OpenFileName(const TFileDialogRequest& request) override {
        QFileDialog dialog;
        // false selects open mode, so FileMustExist applies and no overwrite prompt is shown.
        ConfigureFileDialog(dialog, request, false);
        return RunFileDialog(dialog);
    }
    std::optional<QString> SaveFileName(const TFileDialogRequest& request) override {
        QFileDialog dialog;
        ConfigureFileDialog(dialog, request, true);
        return RunFileDialog(dialog);
    }
    std::optional<QColor> ChooseColor(const QColor& initial) override {
        const QColor color = QColorDialog::getColor(initial);
        // getColor returns an invalid colour on cancel; an accepted colour is always valid.
        if (!color.isValid()) return std::nullopt;
        return color;
    }
    int ExecModal(QDialog& dialog) override {
        dialog.setWindowModality(Qt::ApplicationModal);
        // Any other exec result maps to Rejected, so callers see exactly the two values the
        // interface promises.
        return dialog.exec() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
    }
};

// Returns a reference so that SetAppDialogs can assign through it; null means the screen boxes.
Dialogs*& InstalledDialogs() {
    static Dialogs* installed = nullptr;
    return installed;
}

// "Korvane project (*.korvane)" → "Korvane project": Qt shows the patterns itself.
QString WithoutPatternSuffix(const QString& description) {
    // Removes one trailing parenthesised group that holds no nested parentheses, together with the
    // whitespace around it.
    static const QRegularExpression suffix(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QString plain = description;
    plain.remove(suffix);
    // A description that is nothing but the group, such as "(*.txt)", would become empty, so it is
    // kept as given.
    return plain.isEmpty() ? description : plain;
}

QString QtPatterns(const QString& vclPatterns) {
    QStringList patterns;
    // "*.txt; *.log;" gives "*.txt *.log": the empty part after the last ';' is skipped and each
    // pattern is trimmed.
    for (const QString& p : vclPatterns.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = p.trimmed();
        patterns << (trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
    }
    return patterns.join(u' ');
}

}  // namespace

// The screen object is built on the first call; an installed object wins while the pointer is
// non-null.
Dialogs& AppDialogs() {
    static TScreenDialogs screen;
    Dialogs* installed = InstalledDialogs();
    return installed ? *installed : screen;
}

void SetAppDialogs(Dialogs* dialogs) {
    // The pointer is stored as is and dereferenced on every AppDialogs call, so the object must
    // outlive its installation.
    InstalledDialogs() = dialogs;
}

void ConfigureMessageBox(QMessageBox& box, const QString& text, TMsgKind kind,
                         Qt::TextFormat format) {
    box.setIcon(BoxIcon(kind));
    // The title is the application's display name whatever the kind.
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setTextFormat(format);
    box.setText(text);
}

void ConfigureFileDialog(QFileDialog& dialog, const TFileDialogRequest& request, bool save) {
    dialog.setWindowTitle(request.Title);
    dialog.setNameFilter(QtFileFilter(request.Filter));
    dialog.setDefaultSuffix(request.DefaultSuffix);
    // Empty values leave Qt's default folder and no proposed name.
    if (!request.InitialDir.isEmpty()) dialog.setDirectory(request.InitialDir);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving always allows any name; ExistingFile applies only to an open dialog that asks for it.
    dialog.setFileMode(!save && request.FileMustExist ? QFileDialog::ExistingFile
                                                   : QFileDialog::AnyFile);
    // The option is off only when saving with OverwritePrompt set, so every other dialog carries
    // DontConfirmOverwrite.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save && request.OverwritePrompt));
}

QString QtFileFilter(const QString& vclFilter) {
    const QStringList parts = vclFilter.split(u'|');
    QStringList filters;
    // Runs over description/pattern pairs; a trailing description with no pattern is dropped, and
    // an empty filter gives an empty result. Example: "Korvane (*.korvane)|*.korvane|All
    // (*.*)|*.*" yields "Korvane (*.korvane);;All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters << QStringLiteral("%1 (%2)").arg(WithoutPatternSuffix(parts[i]),
                                                 QtPatterns(parts[i + 1]));
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace korvane
