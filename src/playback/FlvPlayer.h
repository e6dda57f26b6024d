#pragma once
#include <QString>
#include <functional>
#include <memory>

#include "hosting/FlashControl.h"

class QWidget;

namespace quorvi {

class ComponentRegistry;

// Player states the program derives from the movie's answers.
enum class FlvState { Stopped = 0, Playing = 1, Paused = 2, Buffering = 3, Error = 4, Loading = 5 };

// Called with x, y and 0 when the right button goes down over the movie.
using RightClickCallback = std::function<void(int x, int y, int zero)>;

// The FLV engine: drives the player movie through its one FlashControl by
// movie variables (commands) and external calls (queries). One instance
// lives in the global state for the whole run.
class FlvPlayer {
  public:
    // File name the stored movie is written to while it is loaded.
    static constexpr const char* kMovieFileName = "RUvuPlay.Swf";

    explicit FlvPlayer(std::shared_ptr<const ComponentRegistry> registry = nullptr);
    ~FlvPlayer();
    FlvPlayer(const FlvPlayer&) = delete;
    FlvPlayer& operator=(const FlvPlayer&) = delete;

    // 1. Embeds and loads the movie and suppresses right clicks over it.
    void Create(QWidget* parent, int left, int top, int width, int height,
                RightClickCallback callback = {});
    QWidget* GetParentWindow() const;                     // 2
    void Move(int left, int top, int width, int height);  // 3
    void Play();                                          // 4
    void Stop();                                          // 5
    void SetUrl(const QString& link);                     // 6
    void SetVolume(int volume);                           // 7
    // 8. The text between the first `start` and the next `end` after it,
    // markers found regardless of letter case; empty when either is missing.
    static QString TextBetween(const QString& text, const QString& start, const QString& end);
    int QueryPlayState() const;         // 9
    QString QueryUrl() const;           // 10
    QString QueryTotalTime() const;     // 11
    QString QueryPlayTime() const;      // 12
    QString QueryTimeText() const;      // 13
    void Seek(int seconds);             // 14
    int GetTotalSeconds() const;        // 15
    int GetPlaySeconds() const;         // 16
    QString QueryStreamStatus() const;  // 17
    FlvState GetState() const;          // 18
    int QueryBuffering() const;         // 19

    // "minutes:seconds" to seconds; anything but two parts gives 0.
    static int MinutesSecondsToSeconds(const QString& text);
    // Where Create writes the movie: a folder only this user can enter
    // ($XDG_RUNTIME_DIR/quorvi, else the cache folder's "movie"), made when
    // missing. Empty when no such folder can be had (another owner, open to
    // others, a link).
    static QString MovieFolder();
    // Full path of the movie file of the last Create.
    QString moviePath() const { return moviePath_; }

    FlashControl& flashControl() { return flash_; }
    const FlashControl& flashControl() const { return flash_; }

  private:
    QString query(const char* function) const;

    FlashControl flash_;
    QString moviePath_;
};

}  // namespace quorvi
