#pragma once
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QScrollBar;
class QSlider;
class QTimer;
class QTreeView;
class QWidget;

namespace quorvi {

class FlvPlayer;
class QvodControl;

// The units of the main window's design the library and recording work on:
// the video area's cover and canvas, the control strip with its volume, seek
// bar and engine indicators, the lists of the three sections, and the FLV
// and P2P engines.
struct LibraryUnits {
    QWidget* window = nullptr;
    QGroupBox* 控制_分组框 = nullptr;
    QSlider* 音量滑块条 = nullptr;
    QScrollBar* 快进滑块条 = nullptr;
    QCheckBox* 选择框1 = nullptr;
    QCheckBox* 选择框2 = nullptr;
    QCheckBox* 选择框3 = nullptr;
    std::array<QListWidget*, 3> categoryLists{};
    std::array<QTreeView*, 3> programmeLists{};
    QLabel* 遮掩标签 = nullptr;
    QWidget* 画板2 = nullptr;
    QTimer* 快播时钟 = nullptr;
    FlvPlayer* flvPlayer = nullptr;
    QvodControl* qvodControl = nullptr;
};

}  // namespace quorvi
