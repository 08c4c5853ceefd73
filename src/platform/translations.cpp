#include "platform/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The languages asked for, best first, as gettext reads them: the list in
// LANGUAGE, then the messages' locale (LC_ALL, else LC_MESSAGES, else LANG);
// none in the C locale, where the program speaks its own English whatever
// LANGUAGE asks. Read here, not from Qt's system locale, which is read once.
QStringList askedlanguages() {
    QString messages;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (messages = qEnvironmentVariable(name); !messages.isEmpty()) break;
    const QString locale = messages.section('.', 0, 0).section('@', 0, 0);
    if (locale.isEmpty() || locale == "C" || locale == "POSIX") return {};
    return qEnvironmentVariable("LANGUAGE").split(':', Qt::SkipEmptyParts) << locale;
}

bool install(const QLocale& language, const QString& name, const QString& folder) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(language, name, "_", folder))
        return QCoreApplication::installTranslator(translator);
    delete translator;
    return false;
}

} // namespace

void installtranslations() {
    // The first language Zarn has, and Qt's texts in that one too, so a
    // dialog never mixes two; English where Zarn has none of them. Built
    // into the program, so a copy that runs from its build folder or an
    // unpacked package speaks as an installed one.
    for (const QString& asked : askedlanguages()) {
        const QLocale language(asked);
        if (!install(language, "zarn", ":/i18n")) continue;
        install(language, "qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        return;
    }
}
