#pragma once
#include <QWidget>

#include "controls/Component.h"

namespace quorvi {

class MediaPlayer;
class PartsStatusBar;

// A window of its own with a media player that shows only the picture; the
// video-site viewer plays the addresses it extracts here. Closing it ends
// its playback (the window is deleted on close). No transport, no status
// texts of the main window act on it.
class PlayerWindow : public QWidget {
    Q_OBJECT
  public:
    // `siteAddress` is the first of the status bar's fixed texts.
    PlayerWindow(const ComponentFactory& mediaPlayer, const QString& siteAddress,
                 QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // Gives the player an address (it starts at once).
    void play(const QString& address);

    MediaPlayer& player() const { return *player_; }
    QWidget* 播放器1 = nullptr;  // host of the player
    PartsStatusBar* 状态条1 = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    MediaPlayer* player_ = nullptr;
};

inline const QString kPlayerWindowSlogan =
    QStringLiteral("有了大家的支持，我们才能做到更好！成长路上，我们一直在努力！！！");
inline const QString kPlayerWindowChatGroup = QStringLiteral("欢迎加入QUORVI用户交流群：20091717");

}  // namespace quorvi
