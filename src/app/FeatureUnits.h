#pragma once
#include "app/GlobalState.h"
#include "app/MainUi.h"
#include "features/library/LibraryUnits.h"

namespace quorvi {

// The units of the main window's design the library and recording work on.
inline LibraryUnits libraryUnits(const MainUi& ui, GlobalState& state) {
    LibraryUnits u;
    u.window = ui.window;
    u.控制_分组框 = ui.控制_分组框;
    u.音量滑块条 = ui.音量滑块条;
    u.快进滑块条 = ui.快进滑块条;
    u.选择框1 = ui.选择框1;
    u.选择框2 = ui.选择框2;
    u.选择框3 = ui.选择框3;
    u.categoryLists = {ui.高清地区列表框, ui.流媒体地区列表框, ui.电影节目列表框};
    u.programmeLists = {ui.节目列表框, ui.节目列表框流媒体, ui.节目列表框电影};
    u.遮掩标签 = ui.遮掩标签;
    u.画板2 = ui.画板2;
    u.快播时钟 = ui.快播时钟;
    u.flvPlayer = &state.flvPlayer;
    u.qvodControl = &state.qvodControl;
    return u;
}

}  // namespace quorvi
