#include "app/UnitVersionCheck.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "document/UnitRegistry.h"
#include "document/UnitTranslate.h"
#include "platform/FileVersion.h"
#include "platform/Http.h"
#include "platform/Process.h"
#include "platform/UpdateManifest.h"
#include "platform/widgets/Dialogs.h"

namespace korvane {

namespace {

constexpr int kAskNewVersionRow = 343;
constexpr int kUpdaterNotStartedRow = 388;

}  // namespace

TVersionCheckSetup RunningProgramSetup() {
    TVersionCheckSetup setup;
    setup.ProgramFolder = QCoreApplication::applicationDirPath() + u'/';
    setup.Arguments = QCoreApplication::arguments().mid(1);
    return setup;
}

uint32_t GetOwnFileVersion() {
    const std::optional<TFileVersion> v = OwnFileVersion();
    if (!v) return 0xFFFFFFFFu;
    return (static_cast<uint32_t>(v->Major) << 16) | v->Minor;
}

uint32_t FetchLatestVersion(QString& version, const TVersionCheckSetup& setup) {
    version.clear();
    THttpClient http(QStringLiteral("Korvane/VersionCheck"), setup.ConnectTimeoutMs,
                     setup.ResponseTimeoutMs);
    // Start-up waits for this request: a server that trickles must not hold it longer.
    http.SetTotalTimeoutMs(setup.ResponseTimeoutMs);
    QByteArray body;
    const std::optional<QString> url = UpdateManifestURL();
    if (!url) return 0;
    const THttpResult r = http.Get(*url, body, kMaxManifestBytes);
    if (!r.Completed || r.StatusCode != 200) return 0;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return 0;
    const std::optional<uint32_t> latest = ManifestUInt32(doc.object(), "version_num");
    const std::optional<QString> text = ManifestString(doc.object(), "version");
    if (!latest || !text) return 0;
    version = *text;
    return *latest;
}

bool IsNewVersionAvailable(QString& version, const TVersionCheckSetup& setup) {
    version.clear();
    const uint32_t latest = FetchLatestVersion(version, setup);
    return latest != 0 && GetOwnFileVersion() < latest;
}

bool LaunchUpdater(const TVersionCheckSetup& setup) {
    AppRegistry().WriteStrValue(kSectionUpdate, kValueExecuteParam,
                                JoinCommandLine(setup.Arguments));
    AppRegistry().WriteStrValue(kSectionUpdate, kValueInstallPath, setup.ProgramFolder);
    const QString updater = setup.ProgramFolder + kUpdaterProgramName;
    if (!QFileInfo::exists(updater)) return false;
    // As the user, always: the updater itself asks for the rights an install folder
    // needs, for its install helper alone, and says that it runs only once they are had.
    if (AppProcesses().StartAnnounced(updater, {})) return true;
    // The planner said Yes: a prompt that was dismissed or an updater that did not come
    // up is told, not passed over in silence.
    AppDialogs().Message(TextOf(kUpdaterNotStartedRow), TMsgKind::mkWarning);
    return false;
}

bool OfferUpdate(const TVersionCheckSetup& setup) {
    QString version;
    if (!IsNewVersionAvailable(version, setup)) return false;
    QString question = TextOf(kAskNewVersionRow);
    question.replace(QStringLiteral("%s"), version);
    // The version is the server's text: shown as it is, never as markup.
    if (!AppDialogs().AskYesNo(question, TMsgKind::mkConfirmation, Qt::PlainText)) return false;
    return LaunchUpdater(setup);
}

}  // namespace korvane
