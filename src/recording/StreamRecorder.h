#pragma once
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace quorvi {

// Bytes free for new files in a folder.
using FreeSpace = std::function<qint64(const QString& folder)>;
FreeSpace diskFreeSpace();

// The object of a player control that records what it plays, found by name
// under `host` (the players' surfaces publish setStreamRecord(QString) and
// streamRecordBroken(int)); null when there is none.
QObject* recordableSurface(QObject* host);

// One recording of what a player plays: the player's own stream written to
// the recording folder as it is read (no second connection, never encoded
// again), in ".part.mkv" files named after the programme, each finished
// under its ".mkv" name. A seek or a reconnect of the player closes the file
// and goes on in a new one; the player stopped, its medium at its end, a
// stream broken off and not opened again in time, or the disk nearly full end
// the recording. Its one-second timer runs only while
// it records.
class StreamRecorder : public QObject {
    Q_OBJECT
  public:
    struct Options {
        QString folder;  // the recording folder (see recordingFolder())
        FreeSpace freeSpace = diskFreeSpace();
        // Below this many free bytes the recording ends, its file kept.
        qint64 minimumFree = qint64(500) * 1024 * 1024;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        // A stream that broke off and was not opened again (a reconnect, the
        // channel's next source) within this long ends the recording.
        int lostLimitMs = 30000;
    };

    explicit StreamRecorder(Options options, QObject* parent = nullptr);
    ~StreamRecorder() override;

    // Starts recording what `surface` plays under the programme's name. False
    // (and error() says why) when there is nothing to record or no file can
    // be written.
    bool start(QObject* surface, const QString& programme);
    // Ends the recording; its files are kept.
    void stop();
    // The folder of the next recording.
    void setFolder(const QString& folder) { options_.folder = folder; }
    QString folder() const { return options_.folder; }

    bool isRecording() const { return recording_; }
    QObject* surface() const { return surface_; }
    QString programme() const { return programme_; }
    int elapsedSeconds() const;
    // The file being written now (".part.mkv"; empty between files).
    QString currentFile() const { return part_; }
    // Finished files of the last recording, in order. A file is finished
    // once the player has written its last part (fileFinished()).
    QStringList files() const { return files_; }
    QString error() const { return error_; }
    QTimer& ticker() { return ticker_; }
    // One second of the recording: the free space checked, ticked() raised.
    void tick();

  signals:
    void started();
    void ticked(int seconds);
    // The recording ended; `message` says why when it was not asked for
    // (empty when the user or the programme's end stopped it).
    void stopped(const QString& message);
    // A file of the recording got its final name.
    void fileFinished(const QString& path);

  private slots:
    void onBroken(int why);
    void onClosed(const QString& path, bool written);

  private:
    bool openFile();
    void closeFile();
    void end(const QString& message);

    Options options_;
    QPointer<QObject> surface_;
    QString programme_;
    QString part_;
    QStringList files_;
    // Closed files the player may still be writing.
    QStringList pending_;
    QString error_;
    bool recording_ = false;
    QElapsedTimer clock_;
    // When the stream broke off (clock_'s milliseconds); -1 while it plays.
    qint64 lostSince_ = -1;
    QTimer ticker_;
};

}  // namespace quorvi
