/*
 * Maps engine state numbers to fixed status texts through bounds-checked table lookups, and
 * formats a count of seconds as hours, minutes and seconds.
 */
#include "playback/StatusTexts.h"

#include <array>

namespace quorvi {

namespace {

template <std::size_t N>
QString pick(const std::array<const char*, N>& table, int index) {
    // A negative or too-large index gives an empty string: playStateText(12) on the 12-entry table
    // is empty.
    if (index < 0 || index >= static_cast<int>(N)) return {};
    return QString::fromUtf8(table[static_cast<std::size_t>(index)]);
}

const std::array<const char*, 22> kOpenStates = {
    "不确定的状态",
    "新的播放列表已被加载",
    "正在定位播放列表",
    "正在连接服务器上的播放列表",
    "正在加载播放列表",
    "正在打开播放列表",
    "播放列表处于打开状态",
    "播放列表被改变",
    "新的媒体文件已被加载",
    "正在定位媒体文件",
    "正在连接服务器上的媒体文件",
    "正在加载媒体",
    "正在打开媒体文件",
    "媒体已被打开",
    "开始获取编码器",
    "结束编码器获取",
    "开始许可证获取",
    "结束许可证获取",
    "开始个性化设置",
    "结束个性化设置",
    "正在等待媒体文件",
    "正在打开一个未知类型的URL",
};

// Indexes 1 and 8 hold the same text.
const std::array<const char*, 12> kPlayStates = {
    "未知状态",           "播放结束",           "播放暂停",  "正在播放",
    "正在向前搜索流媒体", "正在向后搜索流媒体", "正在缓冲 ", "等待加载流媒体",
    "播放结束",           "准备加载新的媒体",   "准备就绪",  "正在尝试重新连接流媒体数据",
};

const std::array<const char*, 6> kFlvStates = {
    "停止播放：", "正在播放：", "暂停播放：", "缓冲：", "出现错误：", "正在加载...请稍后：",
};

}  // namespace

QString openStateText(int state) {
    return pick(kOpenStates, state);
}
QString playStateText(int state) {
    return pick(kPlayStates, state);
}
QString flvStatePrefix(int state) {
    return pick(kFlvStates, state);
}

QString p2pTimeText(int seconds) {
    // Hours do not wrap at 24: 90000 gives 25:00:00.
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    const int secs = seconds % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'));
}

}  // namespace quorvi
