/*
 * Builds the PlaybackUnits that playback code works on out of a MainUi by assigning, one by one
 * and under the same names, the window and those units of the main window that playback needs.
 * Members of MainUi not named here are left out of the result.
 */
#pragma once
#include "app/MainUi.h"
#include "playback/PlaybackUnits.h"

namespace quorvi {

// The units of MainWindow's design that playback works on.
inline PlaybackUnits playbackUnits(const MainUi& ui) {
    PlaybackUnits u;
    u.window = ui.window;
    u.菜单_分组框 = ui.菜单_分组框;
    u.分割条 = ui.分割条;
    u.控制_分组框 = ui.控制_分组框;
    u.画板2 = ui.画板2;
    u.地址编辑框 = ui.地址编辑框;
    u.状态条1 = ui.状态条1;
    u.选择框1 = ui.选择框1;
    u.选择框2 = ui.选择框2;
    u.选择框3 = ui.选择框3;
    u.节目列表框 = ui.节目列表框;
    u.节目列表框流媒体 = ui.节目列表框流媒体;
    u.节目列表框电影 = ui.节目列表框电影;
    u.状态标签 = ui.状态标签;
    u.时间标签 = ui.时间标签;
    u.快进滑块条 = ui.快进滑块条;
    u.音量滑块条 = ui.音量滑块条;
    u.播放按钮 = ui.播放按钮;
    u.暂停按钮 = ui.暂停按钮;
    u.停止按钮 = ui.停止按钮;
    u.播放器1 = ui.播放器1;
    u.快播时钟 = ui.快播时钟;
    u.流媒体播放时钟 = ui.流媒体播放时钟;
    u.流媒体实时时钟 = ui.流媒体实时时钟;
    u.流媒体缓冲时钟 = ui.流媒体缓冲时钟;
    u.当前播放状态 = ui.当前播放状态;
    u.实时时钟 = ui.实时时钟;
    return u;
}

}  // namespace quorvi
