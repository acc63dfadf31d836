#pragma once
// A stand-in for the process starts: it records every start instead of running
// anything and answers with the result a test chose. Installs itself while it lives.

#include <vector>

#include "platform/Process.h"

namespace korvane::test {

struct TRecordedStart {
    QString Program;
    QStringList Arguments;
    QString Folder;  // the working folder; empty for an announced start
    bool Announced = false;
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
    bool StartAnnounced(const QString& program, const QStringList& arguments) override {
        Starts.push_back({program, arguments, {}, true});
        return AnnouncedResult;
    }
    TPrivilege Privilege() const override { return PrivilegeResult; }

    std::vector<TRecordedStart> Starts;
    int DetachedResult = 0;  // 0: started; else the system error code
    bool AnnouncedResult = true;
    // A fake elevation: the program under test believes it runs with administrator rights.
    TPrivilege PrivilegeResult = TPrivilege::prUser;
};

}  // namespace korvane::test
