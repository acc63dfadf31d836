// The Korvane program: prepares the process and runs the main window.

#include "app/KorvaneIcons.h"
#include "app/UnitMain.h"
#include "designer/DesignerView.h"
#include "document/KorvaneUtils.h"
#include "document/UnitRegistry.h"
#include "platform/EmbedFileVersion.h"
#include "platform/Process.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/RunGuarded.h"
#include "platform/widgets/ScreenCursors.h"

int main(int argc, char** argv) {
    // It is not meant to run elevated; if it ever does, it takes no file and no Qt
    // option from whoever started it: argv then holds the program's name alone.
    if (korvane::RefusesElevatedArguments(argc, "Korvane")) return korvane::kElevatedArgumentsExitCode;
    korvane::TGuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvane"));
    QApplication::setOrganizationName(QStringLiteral("Tolvern"));
    korvane::ApplyLookAndFeel(korvane::AppRegistry().SkinName());
    korvane::UpdateGridStepPx();
    korvane::InitKorvaneResources();
    korvane::TFormMain form(QApplication::arguments());
    korvane::TKorvaneUtils::InitFormatSettings();
    korvane::LoadScreenCursors();
    form.show();
    return QApplication::exec();
}
