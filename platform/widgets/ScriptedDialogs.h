#pragma once
// The test stand-in for Dialogs: it records every box and answers from a script.
// A box without a scripted answer is recorded as unscripted and answered with
// the "cancel" answer (No / Cancel / nothing / Rejected); a test checks
// Unscripted() is empty (or installs OnUnscripted to fail at once). It never blocks.
//
//   TScriptedDialogs fake;                 // installs itself, restores on destruction
//   fake.Answers.push_back(TDialogAnswer::daYes);
//   fake.ModalScripts.push_back([](QDialog& d) { ...; return QDialog::Accepted; });
//   ... run the command ...
//   EXPECT_EQ(fake.Boxes.at(0).Text, "Build schedule?");

#include <deque>
#include <functional>
#include <vector>

#include "platform/widgets/Dialogs.h"

namespace korvane {

enum class TBoxType {
    btMessage,
    btYesNo,
    btYesNoCancel,
    btInput,
    btFolder,
    btOpen,
    btSave,
    btColor,
    btModal
};

struct TRecordedBox {
    TBoxType Type = TBoxType::btMessage;
    TMsgKind Kind = TMsgKind::mkInformation;
    QString Text;     // message or question text, input prompt, dialog title, modal's objectName
    QString Caption;  // input caption; the folder a folder browser starts in
    TFileDialogRequest File;  // for open and save dialogs
    bool Scripted = true;
    Qt::TextFormat Format = Qt::AutoText;  // of a message or a Yes/No question
};

class TScriptedDialogs : public Dialogs {
  public:
    TScriptedDialogs();            // becomes AppDialogs()
    ~TScriptedDialogs() override;  // restores the previous service

    // Answers to questions (AskYesNo: daYes means yes), taken in order.
    std::deque<TDialogAnswer> Answers;
    // Results of InputQuery, ChooseFolder, OpenFileName and SaveFileName, in order;
    // an empty optional is a cancelled dialog.
    std::deque<std::optional<QString>> Texts;
    std::deque<std::optional<QColor>> Colors;
    // Scripts that drive a modal dialog and return its result.
    std::deque<std::function<int(QDialog&)>> ModalScripts;

    std::vector<TRecordedBox> Boxes;
    std::vector<TRecordedBox> Unscripted() const;
    // Called for every unscripted box (a test may set it to ADD_FAILURE).
    std::function<void(const TRecordedBox&)> OnUnscripted;

    void Message(const QString& text, TMsgKind kind, Qt::TextFormat format) override;
    bool AskYesNo(const QString& text, TMsgKind kind, Qt::TextFormat format) override;
    TDialogAnswer AskYesNoCancel(const QString& text, TMsgKind kind) override;
    std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                      const QString& initial) override;
    std::optional<QString> ChooseFolder(const QString& title, const QString& initial) override;
    std::optional<QString> OpenFileName(const TFileDialogRequest& request) override;
    std::optional<QString> SaveFileName(const TFileDialogRequest& request) override;
    std::optional<QColor> ChooseColor(const QColor& initial) override;
    int ExecModal(QDialog& dialog) override;

  private:
    Dialogs* fPrevious = nullptr;
};

}  // namespace korvane
