#include "platform/WebEngineEnvironment.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QtGlobal>
#include <clocale>

namespace quorvi {

void prepareWebEngineEnvironment() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox")) {
            flags += flags.isEmpty() ? "--no-sandbox" : " --no-sandbox";
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        }
    }
    // No background fetches of Chromium's own: the program talks only to the sites it shows.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-background-networking")) {
        flags += " --disable-background-networking --disable-component-update";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    }
}

void prepareNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace quorvi
