// KorvaneUpdater: started by Korvane (with administrator rights where the program's
// folder needs them) once the user agreed to an update; it takes no arguments.

#include <QStyleFactory>

#include "platform/EmbedFileVersion.h"
#include "platform/Process.h"
#include "platform/widgets/RunGuarded.h"
#include "updater/UnitMain.h"
#include "updater/UnitUpdaterTranslate.h"

int main(int argc, char** argv) {
    // Korvane waits for this before it ends: an elevation that was refused lets it go on.
    korvane::AnnounceStarted();
    // Under pkexec the user's settings and locks are found again before anything reads them.
    korvane::AdoptInvokingUserEnvironment();
    korvane::TGuardedApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(korvane::UpdaterText(korvane::utTitle, 0));
    korvane::TFormMain form;
    form.show();
    return QApplication::exec();
}
