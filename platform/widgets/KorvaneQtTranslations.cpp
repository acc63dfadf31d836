#include "platform/widgets/KorvaneQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <array>
#include <memory>

namespace korvane {

namespace {

// The application's one Qt translation; destroyed with the process, after it has left
// the application.
std::unique_ptr<QTranslator>& InstalledTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

QString QtLocaleName(int language) {
    static constexpr std::array<const char*, 4> kNames = {"en", "az", "ru", "tr"};
    if (language < 0 || language >= static_cast<int>(kNames.size())) language = 0;
    return QString::fromLatin1(kNames[size_t(language)]);
}

bool LoadQtTranslations(int language) {
    std::unique_ptr<QTranslator>& installed = InstalledTranslator();
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString locale = QtLocaleName(language);
    if (locale == QLatin1String("en")) return false;  // Qt's own language
    auto translator = std::make_unique<QTranslator>();
    // qtbase holds the texts of the widgets, the boxes and the file dialogs.
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

}  // namespace korvane
