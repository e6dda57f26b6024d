/*
 * Calls a player surface's methods by name through Qt's meta-object system, synchronously on the
 * calling thread (DirectConnection), so any QObject that declares the expected invokable methods
 * can serve. surfaceUnder finds the surface by looking for trackList() and tracksChanged(). Every
 * call checks the QPointer surface_ first; it becomes null once the surface is destroyed.
 */
#include "hosting/EngineChoices.h"

#include <QMetaObject>
#include <QVariantList>
#include <QWidget>

namespace quorvi {

QObject* EngineChoices::surfaceUnder(QWidget* host) {
    if (!host) return nullptr;
    // Both the method and the signal are required; an object that has only one of them is passed
    // over.
    const auto accepts = [](QObject* o) {
        return o->metaObject()->indexOfMethod("trackList()") >= 0 &&
               o->metaObject()->indexOfSignal("tracksChanged()") >= 0;
    };
    // The host itself is tried first, then its descendants in findChildren order, and the first
    // match wins.
    if (accepts(host)) return host;
    for (QObject* child : host->findChildren<QObject*>())
        if (accepts(child)) return child;
    return nullptr;
}

std::vector<MediaTrack> EngineChoices::tracks() const {
    QVariantList list;
    // invokeMethod fails when no method matches the name and signature; in that case there are no
    // tracks.
    if (!surface_ || !QMetaObject::invokeMethod(surface_, "trackList", Qt::DirectConnection,
                                                Q_RETURN_ARG(QVariantList, list)))
        return {};
    return tracksFromVariant(list);
}

bool EngineChoices::selectTrack(MediaTrack::Kind kind, int id) {
    bool done = false;
    // True only when a surface exists, the call was made, and the surface's own answer was true.
    return surface_ &&
           QMetaObject::invokeMethod(surface_, "selectTrack", Qt::DirectConnection,
                                     Q_RETURN_ARG(bool, done), Q_ARG(QString, trackKindName(kind)),
                                     Q_ARG(int, id)) &&
           done;
}

bool EngineChoices::addSubtitleFile(const QString& path) {
    bool done = false;
    return surface_ &&
           QMetaObject::invokeMethod(surface_, "addSubtitleFile", Qt::DirectConnection,
                                     Q_RETURN_ARG(bool, done), Q_ARG(QString, path)) &&
           done;
}

bool EngineChoices::setAudioFilter(const QString& chain) {
    // True means the call was made; this method returns no answer of its own.
    return surface_ && QMetaObject::invokeMethod(surface_, "setAudioFilter", Qt::DirectConnection,
                                                 Q_ARG(QString, chain));
}

QString EngineChoices::audioFilter() const {
    QString chain;
    // If the call fails, the chain stays empty.
    if (surface_)
        QMetaObject::invokeMethod(surface_, "audioFilter", Qt::DirectConnection,
                                  Q_RETURN_ARG(QString, chain));
    return chain;
}

bool EngineChoices::setPictureShape(PictureShape shape) {
    return surface_ && QMetaObject::invokeMethod(surface_, "setPictureShape", Qt::DirectConnection,
                                                 Q_ARG(int, int(shape)));
}

PictureShape EngineChoices::pictureShape() const {
    // Stays 0 when there is no surface or the call fails; pictureShapeFromInt maps whatever value
    // is read.
    int shape = 0;
    if (surface_)
        QMetaObject::invokeMethod(surface_, "pictureShape", Qt::DirectConnection,
                                  Q_RETURN_ARG(int, shape));
    return pictureShapeFromInt(shape);
}

}  // namespace quorvi
