#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "controls/mpv/PlayerChoices.h"

class QWidget;

namespace quorvi {

// The viewer's choices on one engine's player: its tracks, a subtitle file,
// the audio filter and the picture's shape. The players' surfaces publish
// them by name (trackList(), selectTrack(QString,int), addSubtitleFile,
// setAudioFilter, setPictureShape and the signal tracksChanged()), which the
// P2P player, a module with its own copy of the surface, answers as well.
// Without a surface every read is empty and every call answers false.
class EngineChoices {
  public:
    // The player surface inside an engine's host window; null when there is none.
    static QObject* surfaceUnder(QWidget* host);

    explicit EngineChoices(QObject* surface = nullptr) : surface_(surface) {}

    bool isValid() const { return surface_ != nullptr; }
    QObject* surface() const { return surface_; }

    std::vector<MediaTrack> tracks() const;
    // The track of `kind` with `id`; 0 switches subtitles off.
    bool selectTrack(MediaTrack::Kind kind, int id);
    bool addSubtitleFile(const QString& path);
    bool setAudioFilter(const QString& chain);
    QString audioFilter() const;
    bool setPictureShape(PictureShape shape);
    PictureShape pictureShape() const;

  private:
    QPointer<QObject> surface_;
};

}  // namespace quorvi
