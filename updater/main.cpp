// KorvaneUpdater: started by Korvane (with administrator rights where the program's
// folder needs them) once the user agreed to an update; it takes no arguments.

#include <QStyleFactory>

#include "platform/EmbedFileVersion.h"
#include "platform/Process.h"
#include "platform/widgets/RunGuarded.h"
#include "updater/UnitMain.h"
#include "updater/UnitUpdaterTranslate.h"

int main(int argc, char**) {
    // Run as root, whoever started it chose the command line.
    if (korvane::RefusesElevatedArguments(argc, "KorvaneUpdater"))
        return korvane::kElevatedArgumentsExitCode;
    korvane::TGuardedApplication app("KorvaneUpdater");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(korvane::UpdaterText(korvane::utTitle, 0));
    korvane::TFormMain form;
    form.show();
    // Korvane waits for this before it ends: an updater that could not open its window
    // (a refused elevation, no display) lets it go on instead.
    korvane::AnnounceStarted();
    return QApplication::exec();
}
