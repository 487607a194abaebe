#include "core/Translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallGermanTranslations(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}
