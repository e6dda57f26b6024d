#pragma once
// MainWindow's units, each named as in its design. Built in one place by
// buildMainWindowDesign(); feature controllers get the units they work on.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QTreeView>
#include <QWebEngineView>

#include "platform/ui/Canvas.h"
#include "platform/ui/PartsStatusBar.h"

namespace quorvi {

struct MainUi {
    QWidget* window = nullptr;

    Canvas* 画板1 = nullptr;
    QWebEngineView* 超文本浏览框1 = nullptr;
    QGroupBox* 控制_分组框 = nullptr;
    QPushButton* 暂停按钮 = nullptr;
    QPushButton* 停止按钮 = nullptr;
    QPushButton* 播放按钮 = nullptr;
    QLineEdit* 标签1 = nullptr;
    QSlider* 音量滑块条 = nullptr;
    QLineEdit* 状态标签 = nullptr;
    QLineEdit* 时间标签 = nullptr;
    QLabel* 遮掩便签 = nullptr;
    QScrollBar* 快进滑块条 = nullptr;
    PartsStatusBar* 状态条1 = nullptr;
    QPushButton* 分割条 = nullptr;
    QLabel* 当前版本标签 = nullptr;
    QLabel* 最新版本标签 = nullptr;

    QGroupBox* 菜单_分组框 = nullptr;
    QPushButton* 按钮1 = nullptr;
    QPushButton* 按钮3 = nullptr;
    QPushButton* 按钮2 = nullptr;
    QPushButton* 按钮4 = nullptr;
    QPushButton* 按钮5 = nullptr;
    QPushButton* 按钮6 = nullptr;
    QGroupBox* 分组框1 = nullptr;
    QLabel* 日志标签 = nullptr;
    QCheckBox* 选择框1 = nullptr;
    QCheckBox* 选择框2 = nullptr;
    QCheckBox* 选择框3 = nullptr;
    QListWidget* 高清地区列表框 = nullptr;
    QListWidget* 流媒体地区列表框 = nullptr;
    QListWidget* 电影节目列表框 = nullptr;
    QTreeView* 节目列表框 = nullptr;
    QTreeView* 节目列表框流媒体 = nullptr;
    QTreeView* 节目列表框电影 = nullptr;

    QPushButton* 高清枚举按钮 = nullptr;
    QPushButton* 流媒体枚举按钮 = nullptr;
    QPushButton* 电影枚举按钮 = nullptr;
    QLineEdit* 地址编辑框 = nullptr;
    // Host of the hidden catalogue browser; the browser control lives inside.
    QWidget* WebBrowser1 = nullptr;
    QLabel* 遮掩标签 = nullptr;
    // Host of the media player control, which fills it.
    QWidget* 播放器1 = nullptr;
    Canvas* 画板2 = nullptr;

    QTimer* 快播时钟 = nullptr;
    QTimer* 流媒体播放时钟 = nullptr;
    QTimer* 流媒体实时时钟 = nullptr;
    QTimer* 流媒体缓冲时钟 = nullptr;
    QTimer* 当前播放状态 = nullptr;
    QTimer* 实时时钟 = nullptr;
    QTimer* 判断时钟 = nullptr;
};

// Window texts used across the program.
inline const QString kMainCaption = QStringLiteral("QUORVI网络电影电视 V1.7");
inline const QString kTrayToolTip = QStringLiteral("QUORVI网络电影电视");

// Creates every unit of MainWindow's design inside `window`.
MainUi buildMainWindowDesign(QWidget* window);

}  // namespace quorvi
