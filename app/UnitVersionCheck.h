#pragma once
// The check at start-up whether the maker's server announces a newer version, and
// the hand-over to KorvaneUpdater when the user agrees: the program's folder and its
// own arguments are left in the settings (section Update), the updater is started as
// the user (it elevates its install helper where the folder needs it), and true tells
// the caller to end.
// A failure of the check is silent: it only means that there is no update. An updater
// that did not start after the user's Yes (the elevation refused, or it ended before
// its window opened) is told in a warning box, and the program goes on.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace korvane {

// What the check needs of the running program; tests use another folder.
struct TVersionCheckSetup {
    QString ProgramFolder;  // with a trailing "/"
    QStringList Arguments;  // the program's arguments 1 to n
    int ConnectTimeoutMs = 5000;
    int ResponseTimeoutMs = 10000;  // the whole request, whatever the server sends
};

// The running program's folder and arguments.
TVersionCheckSetup RunningProgramSetup();

inline const QString kUpdaterProgramName = QStringLiteral("KorvaneUpdater");

// The packed version ((major << 16) | minor) of the running program; 0xFFFFFFFF
// when its executable carries no version record.
uint32_t GetOwnFileVersion();
// The manifest's "version_num" and "version"; 0 (and an empty version) on any failure.
uint32_t FetchLatestVersion(QString& version,
                            const TVersionCheckSetup& setup = RunningProgramSetup());
bool IsNewVersionAvailable(QString& version,
                           const TVersionCheckSetup& setup = RunningProgramSetup());
// True when the updater was started and said so; false when it is missing (silently),
// the elevation was refused or it did not start (after a warning box).
bool LaunchUpdater(const TVersionCheckSetup& setup = RunningProgramSetup());
// Asks the user about a newer version; true when the updater was started.
bool OfferUpdate(const TVersionCheckSetup& setup = RunningProgramSetup());

}  // namespace korvane
