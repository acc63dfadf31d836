/*
 * Replaces the program's dialog service with one that answers from queues and records every box it
 * is asked to show. Construction installs it as AppDialogs() and remembers the previous service;
 * destruction puts that back. Each call takes the next entry from its queue, records a
 * TRecordedBox marked scripted or not, and on an empty queue gives the negative answer. Input,
 * folder, open and save all draw from the one Texts queue, so the script must list their answers
 * in call order.
 */
#include "platform/widgets/ScriptedDialogs.h"

#include <QDialog>

namespace korvane {

namespace {

// False when the script has no entry left.
template <typename T>
bool TakeFront(std::deque<T>& queue, T& value) {
    // An empty queue leaves value unchanged, so the caller's default answer stands.
    if (queue.empty()) return false;
    value = std::move(queue.front());
    queue.pop_front();
    return true;
}

}  // namespace

// The previous service is read before this one is installed.
TScriptedDialogs::TScriptedDialogs() : fPrevious(&AppDialogs()) {
    SetAppDialogs(this);
}

TScriptedDialogs::~TScriptedDialogs() {
    // The screen service is installed as "none"; any other previous one comes back.
    SetAppDialogs(nullptr);
    if (fPrevious != &AppDialogs()) SetAppDialogs(fPrevious);
}

std::vector<TRecordedBox> TScriptedDialogs::Unscripted() const {
    std::vector<TRecordedBox> result;
    for (const TRecordedBox& box : Boxes) {
        if (!box.Scripted) result.push_back(box);
    }
    return result;
}

namespace {

void Record(TScriptedDialogs& self, TRecordedBox box) {
    self.Boxes.push_back(box);
    // The box is stored before OnUnscripted runs, so the callback already finds it in Boxes.
    if (!box.Scripted && self.OnUnscripted) self.OnUnscripted(box);
}

}  // namespace

void TScriptedDialogs::Message(const QString& text, TMsgKind kind, Qt::TextFormat format) {
    // A message needs no answer, so it takes nothing from a queue and is always recorded as
    // scripted.
    Record(*this, {TBoxType::btMessage, kind, text, {}, {}, true, format});
}

bool TScriptedDialogs::AskYesNo(const QString& text, TMsgKind kind, Qt::TextFormat format) {
    // With Answers empty this records an unscripted box and returns false; a scripted daCancel
    // also gives false.
    TDialogAnswer answer = TDialogAnswer::daNo;
    const bool scripted = TakeFront(Answers, answer);
    Record(*this, {TBoxType::btYesNo, kind, text, {}, {}, scripted, format});
    return answer == TDialogAnswer::daYes;
}

TDialogAnswer TScriptedDialogs::AskYesNoCancel(const QString& text, TMsgKind kind) {
    TDialogAnswer answer = TDialogAnswer::daCancel;
    const bool scripted = TakeFront(Answers, answer);
    Record(*this, {TBoxType::btYesNoCancel, kind, text, {}, {}, scripted});
    return answer;
}

std::optional<QString> TScriptedDialogs::InputQuery(const QString& caption, const QString& prompt,
                                                    const QString&) {
    std::optional<QString> text;
    // A scripted std::nullopt acts as a cancelled box, marked scripted, whereas an empty queue
    // gives nullopt marked unscripted.
    const bool scripted = TakeFront(Texts, text);
    Record(*this, {TBoxType::btInput, TMsgKind::mkInformation, prompt, caption, {}, scripted});
    return text;
}

std::optional<QString> TScriptedDialogs::ChooseFolder(const QString& title,
                                                      const QString& initial) {
    std::optional<QString> text;
    const bool scripted = TakeFront(Texts, text);
    Record(*this, {TBoxType::btFolder, TMsgKind::mkInformation, title, initial, {}, scripted});
    return text;
}

std::optional<QString> TScriptedDialogs::OpenFileName(const TFileDialogRequest& request) {
    std::optional<QString> text;
    const bool scripted = TakeFront(Texts, text);
    Record(*this, {TBoxType::btOpen, TMsgKind::mkInformation, request.Title, {}, request, scripted});
    return text;
}

std::optional<QString> TScriptedDialogs::SaveFileName(const TFileDialogRequest& request) {
    std::optional<QString> text;
    const bool scripted = TakeFront(Texts, text);
    Record(*this, {TBoxType::btSave, TMsgKind::mkInformation, request.Title, {}, request, scripted});
    return text;
}

// The initial colour is ignored; the answer comes only from Colors.
std::optional<QColor> TScriptedDialogs::ChooseColor(const QColor&) {
    std::optional<QColor> color;
    const bool scripted = TakeFront(Colors, color);
    Record(*this, {TBoxType::btColor, TMsgKind::mkInformation, {}, {}, {}, scripted});
    return color;
}

int TScriptedDialogs::ExecModal(QDialog& dialog) {
    std::function<int(QDialog&)> script;
    // An empty std::function is taken from the queue but counts as unscripted, so the dialog is
    // rejected without being shown.
    const bool scripted = TakeFront(ModalScripts, script) && script;
    Record(*this,
           {TBoxType::btModal, TMsgKind::mkInformation, dialog.objectName(), {}, {}, scripted});
    if (!scripted) return QDialog::Rejected;
    // Shown as exec() would show it, so the script finds a laid-out dialog; never waited on.
    dialog.show();
    // Any result other than Accepted becomes Rejected.
    const int result = script(dialog) == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
    dialog.setResult(result);
    dialog.hide();
    return result;
}

}  // namespace korvane
