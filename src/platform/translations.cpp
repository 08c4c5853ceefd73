#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// As gettext reads them: LC_ALL, then LC_MESSAGES, then LANG; in the C
// locale the program speaks its own English, whatever LANGUAGE asks.
bool englishasked() {
    QByteArray messages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (messages = qgetenv(name); !messages.isEmpty()) break;
    const QByteArray language = messages.split('.').first();
    return language.isEmpty() || language == "C" || language == "POSIX";
}

void install(const QString& name, const QString& folder) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The system locale's languages, best first (LANGUAGE's list when set).
    if (translator->load(QLocale::system(), name, "_", folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void installtranslations() {
    if (englishasked()) return;
    // Built into the program, so a copy that runs from its build folder or
    // an unpacked package speaks the same language as an installed one.
    install("zarn", ":/i18n");
    install("qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}
