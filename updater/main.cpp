// KorvaneUpdater: started by Korvane, as the same user, once the user agreed to an
// update; it takes no arguments. It never runs with administrator rights: where the
// program's folder needs them, it starts korvane-install-update through pkexec for
// the privileged steps alone.

#include <signal.h>

#include <QStyleFactory>
#include <cstdio>

#include "platform/EmbedFileVersion.h"
#include "platform/Process.h"
#include "platform/widgets/RunGuarded.h"
#include "updater/UnitMain.h"
#include "updater/UnitUpdaterTranslate.h"

namespace {

// EX_NOPERM.
constexpr int kElevatedExitCode = 77;

}  // namespace

int main(int argc, char**) {
    // Run as root, whoever started it chose the command line.
    if (korvane::RefusesElevatedArguments(argc, "KorvaneUpdater"))
        return korvane::kElevatedArgumentsExitCode;
    // A window with administrator rights on a user's display takes orders from every
    // client of that display; refused before any connection to one.
    if (korvane::AppProcesses().Privilege() != korvane::TPrivilege::prUser) {
        std::fprintf(stderr,
                     "KorvaneUpdater: not started: it runs as the user who updates, never with "
                     "administrator rights\n");
        return kElevatedExitCode;
    }
    // An install helper that has ended must not end us when we tell it something.
    signal(SIGPIPE, SIG_IGN);
    korvane::TGuardedApplication app("KorvaneUpdater");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(korvane::UpdaterText(korvane::utTitle, 0));
    korvane::TFormMain form;
    // The elevation was refused: Korvane, still waiting, says so and goes on.
    if (!form.Ready()) return 1;
    form.show();
    // Korvane waits for this before it ends: an updater that could not open its window
    // (a refused elevation, no display) lets it go on instead.
    korvane::AnnounceStarted();
    return QApplication::exec();
}
