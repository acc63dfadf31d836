// KorvaneUpdater: started by Korvane, as the same user, once the user agreed to an
// update; it takes no arguments. It never runs with administrator rights: where the
// program's folder needs them, it starts korvane-install-update through pkexec for
// the privileged steps alone.

#include <signal.h>
#include <unistd.h>

#include <QStyleFactory>
#include <cstdio>

#include "platform/EmbedFileVersion.h"
#include "platform/Process.h"
#include "platform/widgets/RunGuarded.h"
#include "updater/UnitMain.h"
#include "updater/UnitUpdaterTranslate.h"

namespace {

// EX_NOPERM.
constexpr int kRootExitCode = 77;

}  // namespace

int main(int, char**) {
    // A window with root's rights on a display takes orders from every client of
    // that display, and no name of a display tells whose it is: as root (or with
    // another user's rights) the updater ends here, before Qt, a display, a bus or
    // any socket is opened. The uids alone decide.
    if (getuid() == 0 || geteuid() == 0 || getuid() != geteuid()) {
        std::fputs(
            "KorvaneUpdater: not started as root: run it as the planner who updates Korvane "
            "(an administrator at root's own console runs korvane-install-update instead)\n",
            stderr);
        return kRootExitCode;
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
