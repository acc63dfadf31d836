#pragma once
// What korvane-install-update and the updater window say to each other: lines of a
// letter and numbers, never a text, so that nothing a server sends can pass for a
// line, and the window makes every word the planner reads itself.
//
// From the helper (its standard output):
//   H <protocol version>       it runs with the rights it asked for
//   S <status>                 a TUpdaterStatus
//   P <received> <announced>   download progress
//   M <version> <size> <installed>   the manifest's packed version and package size,
//                              and the installed program's packed version
//   E <kind> <a> <b> <expected> <got>   a TUpdaterFailure; the two digests in
//                              hexadecimal, "-" when there is none
//   D, V, I                    downloaded, verified, installed
//   B, R                       the backup removed, the old program put back
//                              R only when that happened: in its place an E of
//                              fkNoBackup or fkRestoreFailed says why it did not
// From the window (the helper's standard input), one word a line, each only as the
// answer to the line before it; anything else, or more, stops the helper with the
// old program kept:
//   go        after M: the main program has closed: download and verify
//   install   after V: no abort was asked for meanwhile: install
//   started   after I: the new program runs: the backup may go
//   failed    after I: the new program did not start: put the old one back
// The window closing the helper's input means: stop now (before the install: the
// old program stays; after it: the new one does).

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "updater/UnitUpdaterCore.h"

namespace korvane {

inline constexpr int kInstallProtocolVersion = 2;
// No line of the protocol comes near this.
inline constexpr int kMaxProtocolLine = 512;

inline constexpr char kCommandGo[] = "go";
inline constexpr char kCommandInstall[] = "install";
inline constexpr char kCommandStarted[] = "started";
inline constexpr char kCommandFailed[] = "failed";

struct TProtocolMessage {
    char Code = 0;
    std::vector<int64_t> Numbers;
    QByteArray Expected, Got;  // E only
};

// One line, with its line feed.
QByteArray HelloLine();
QByteArray StatusLine(TUpdaterStatus status);
QByteArray ProgressLine(int64_t received, int64_t announced);
QByteArray ManifestLine(uint32_t version, int64_t size, uint32_t installed);
QByteArray FailureLine(const TUpdaterFailure& failure);
QByteArray MarkLine(char code);

// A line without its line feed; nothing when it is not one of the lines above.
std::optional<TProtocolMessage> ParseProtocolLine(const QByteArray& line);
// The failure an E line stands for (without the words only the helper had).
std::optional<TUpdaterFailure> FailureOf(const TProtocolMessage& message);
std::optional<TUpdaterStatus> StatusOf(const TProtocolMessage& message);

}  // namespace korvane
