#pragma once
#include <QObject>

#include "playback/EngineStarts.h"
#include "playback/PlaybackUnits.h"

namespace quorvi {

class CommonDialog;

// "打开本地文件": a file chosen in `通用对话框1` plays in the video area with
// the P2P engine. The same file again changes nothing; a playing or paused
// film is stopped first; the FLV and media players are parked and stopped;
// the caption loses the programme's name; the monitor runs at 50 ms.
class LocalFiles : public QObject {
    Q_OBJECT
  public:
    LocalFiles(const PlaybackUnits& units, PlaybackEngines engines, EngineStarts& starts,
               CommonDialog& dialog, QObject* parent = nullptr);

    void OpenLocalFile();
    // What OpenLocalFile does with the chosen file (also for a file named on
    // the command line).
    void PlayLocalFile(const QString& path);

  signals:
    // A file has been handed to the P2P player and started.
    void opened(const QString& path);

  private:
    PlaybackUnits units_;
    PlaybackEngines engines_;
    EngineStarts& starts_;
    CommonDialog& dialog_;
};

}  // namespace quorvi
