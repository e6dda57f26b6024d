#pragma once
// The units of MainWindow that playback works on, each named as in the
// window's design. MainWindow hands them over once; playback keeps pointers.

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QTimer;
class QTreeView;
class QWidget;

namespace quorvi {

class PartsStatusBar;

struct PlaybackUnits {
    QWidget* window = nullptr;
    QWidget* 菜单_分组框 = nullptr;  // the left panel
    QWidget* 分割条 = nullptr;       // the splitter
    QWidget* 控制_分组框 = nullptr;  // the control strip
    QWidget* 画板2 = nullptr;        // backdrop of the video area
    QLineEdit* 地址编辑框 = nullptr;
    PartsStatusBar* 状态条1 = nullptr;

    // Engine indicator: FLV, P2P, media player.
    QCheckBox* 选择框1 = nullptr;
    QCheckBox* 选择框2 = nullptr;
    QCheckBox* 选择框3 = nullptr;

    // Programme lists: HD net TV, stream TV, online films.
    QTreeView* 节目列表框 = nullptr;
    QTreeView* 节目列表框流媒体 = nullptr;
    QTreeView* 节目列表框电影 = nullptr;

    QLineEdit* 状态标签 = nullptr;
    QLineEdit* 时间标签 = nullptr;
    QScrollBar* 快进滑块条 = nullptr;
    QSlider* 音量滑块条 = nullptr;
    QPushButton* 播放按钮 = nullptr;
    QPushButton* 暂停按钮 = nullptr;
    QPushButton* 停止按钮 = nullptr;

    // Host of the media-player control.
    QWidget* 播放器1 = nullptr;

    QTimer* 快播时钟 = nullptr;
    QTimer* 流媒体播放时钟 = nullptr;
    QTimer* 流媒体实时时钟 = nullptr;
    QTimer* 流媒体缓冲时钟 = nullptr;
    QTimer* 当前播放状态 = nullptr;
    QTimer* 实时时钟 = nullptr;
};

}  // namespace quorvi
