#pragma once
// A stand-in for the process starts: it records every start instead of running
// anything and answers with the result a test chose. Installs itself while it lives.

#include <vector>

#include "platform/Process.h"

namespace korvane::test {

struct TRecordedStart {
    QString Program;
    QStringList Arguments;
    QString Folder;  // the working folder, or the target folder of an elevated start
    bool Elevated = false;
};

class TRecordingProcesses : public ProcessLauncher {
  public:
    TRecordingProcesses() { SetAppProcesses(this); }
    ~TRecordingProcesses() override { SetAppProcesses(nullptr); }

    int StartDetached(const QString& program, const QStringList& arguments,
                      const QString& folder) override {
        Starts.push_back({program, arguments, folder, false});
        return DetachedResult;
    }
    bool StartElevated(const QString& program, const QStringList& arguments,
                       const QString& targetFolder) override {
        Starts.push_back({program, arguments, targetFolder, true});
        return ElevatedResult;
    }
    TPrivilege Privilege() const override { return PrivilegeResult; }
    std::optional<TUserAccount> InvokingUser() const override { return InvokingUserResult; }

    std::vector<TRecordedStart> Starts;
    int DetachedResult = 0;  // 0: started; else the system error code
    bool ElevatedResult = true;
    // A fake elevation: the program under test believes it runs as root for a user.
    TPrivilege PrivilegeResult = TPrivilege::prUser;
    // The user of a fake elevation for a user; nothing: a user that cannot be resolved.
    std::optional<TUserAccount> InvokingUserResult;
};

}  // namespace korvane::test
