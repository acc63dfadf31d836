#pragma once
// The updater's own texts in the four interface languages (English, Azerbaijani,
// Russian, Turkish): the window's texts and its messages. The text of row r in
// language l is element r * 4 + l of its table.

#include <QString>

namespace korvane {

enum TUpdaterText {
    utTitle,
    utChecking,
    utDownloading,
    utVerifying,
    utInstalling,
    utAbort,
    utComplete,
    utError,
    utCurrentVersion,
    utNewVersion,
    utSize,
    utWaitingClose,
};

enum TUpdaterMessage {
    umUpToDate,
    umConnectFailed,
    umStillRunning,
    umCorrupted,
    umUpdateFailed,
    umConfirmAbort,
    umInvalidResponse,
    umLaunchFailed,
    umInstallBusy,
    umRestoreFailed,
    umNoBackup,
    umNotChanged,
};

inline constexpr int kUpdaterLanguageCount = 4;
inline constexpr int kUpdaterTextRows = 12;
inline constexpr int kUpdaterMessageRows = 12;

// UTF-8 texts.
extern const char* const UpdaterTexts[kUpdaterTextRows * kUpdaterLanguageCount];
extern const char* const UpdaterMessages[kUpdaterMessageRows * kUpdaterLanguageCount];

// A language outside 0..3 reads as English.
QString UpdaterText(TUpdaterText row, int language);
QString UpdaterMessage(TUpdaterMessage row, int language);

}  // namespace korvane
