/*
 * Turns key presses in one player window into the actions handed in as ZapActions, plus keys added
 * through addKey. An application-wide event filter sees each key press before its receiver does.
 * eventFilter passes on only presses aimed at this window, and only when the window is full screen
 * or the focus is on the window or a player unit; handle then maps the key to an action. Digits
 * gather in digits_ while the single-shot timer restarts, and digitsDue turns them into a row.
 */
#include "library/ZapKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace quorvi {

namespace {

// Calls `f` only when it holds a target. The false result lets the key go on to its receiver, so a
// missing action leaves the key to the focused widget.
template <typename F, typename... Args>
bool runIf(const F& f, Args... args) {
    if (!f) return false;
    f(args...);
    return true;
}

}  // namespace

ZapKeys::ZapKeys(QWidget* window, QList<QWidget*> playerUnits, std::function<bool()> fullScreen,
                 ZapActions actions, QObject* parent)
    : QObject(parent), window_(window), fullScreen_(std::move(fullScreen)), actions_(actions) {
    for (QWidget* w : playerUnits) playerUnits_ << w;
    digitTimer_.setObjectName(QStringLiteral("数字选台时钟"));
    digitTimer_.setSingleShot(true);
    digitTimer_.setInterval(kDigitPauseMs);
    connect(&digitTimer_, &QTimer::timeout, this, &ZapKeys::digitsDue);
    // Keys reach the focused unit first; the application's filter sees them
    // before any unit can take them.
    qApp->installEventFilter(this);
}

ZapKeys::~ZapKeys() {
    // The application can be gone before this object is destroyed, so the filter is removed only
    // while qApp exists.
    if (qApp) qApp->removeEventFilter(this);
}

QString ZapKeys::keyList() {
    return QStringLiteral(
        "↑ / ↓\t上一个 / 下一个节目\r\n"
        "Backspace\t上一次看的节目\r\n"
        "数字键\t停顿1.5秒后播放该序号的节目\r\n"
        "空格\t播放 / 暂停\r\n"
        "Enter / Esc\t全屏 / 退出全屏\r\n"
        "M\t静音 / 取消静音\r\n"
        "+ / -\t音量加 / 减 5\r\n"
        "← / →\t后退 / 快进 10 秒\r\n"
        "Home\t电影从头播放\r\n"
        "Ctrl+D\t收藏 / 取消收藏正在播放的节目\r\n"
        "\r\n"
        "节目列表、滑块和按钮有焦点时，方向键和空格由它们使用；\r\n"
        "单击视频画面后即可用上面的按键。");
}

void ZapKeys::addKey(int key, const QString& text, std::function<void()> run) {
    extras_.append({key, text, std::move(run)});
}

QString ZapKeys::shownKeyList() const {
    QString list = keyList();
    // After the designed keys, before the note about the focus.
    const QString note = QStringLiteral("\r\n\r\n");
    const qsizetype at = list.indexOf(note);
    QString lines;
    // Each extra key adds one CRLF-led line, made of its QKeySequence text, a tab and its
    // description, in the same form as the designed lines.
    for (const ExtraKey& extra : extras_)
        lines += QStringLiteral("\r\n") + QKeySequence(extra.key).toString() + QLatin1Char('\t') +
                 extra.text;
    if (at < 0) return list + lines;
    return list.insert(at, lines);
}

bool ZapKeys::playerHasFocus() const {
    QWidget* focus = window_->focusWidget();
    // No focus widget at all, or the window itself, counts as the player having the focus.
    if (!focus || focus == window_) return true;
    for (const QPointer<QWidget>& unit : playerUnits_)
        if (unit && focus == unit) return true;
    return false;
}

bool ZapKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !window_ || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_) return QObject::eventFilter(watched, event);
    if (!(fullScreen_ && fullScreen_()) && !playerHasFocus())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (handle(key->key(), key->modifiers())) {
        key->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ZapKeys::handle(int key, Qt::KeyboardModifiers modifiers) {
    // Any Ctrl, Alt or Meta combination is left to the receiver. Shift is not masked, so shifted
    // symbols such as + still reach the switch.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Without a playRow action, digits are not taken and reach the focused widget.
        if (!actions_.playRow) return false;
        // At most 5 digits are kept; later ones are dropped but still restart the pause. Example:
        // 1 then 2 within 1.5 s gives "12".
        if (digits_.size() < 5) digits_ += QChar(u'0' + (key - Qt::Key_0));
        digitTimer_.start();
        return true;
    }
    switch (key) {
        case Qt::Key_Up:
            return runIf(actions_.step, -1);
        case Qt::Key_Down:
            return runIf(actions_.step, 1);
        case Qt::Key_Backspace:
            return runIf(actions_.back);
        case Qt::Key_Space:
            return runIf(actions_.playPause);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return runIf(actions_.fullScreen, true);
        case Qt::Key_Escape:
            return runIf(actions_.fullScreen, false);
        case Qt::Key_M:
            return runIf(actions_.mute);
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return runIf(actions_.volume, kVolumeStep);
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return runIf(actions_.volume, -kVolumeStep);
        case Qt::Key_Left:
            return runIf(actions_.seek, -kSeekStepSeconds);
        case Qt::Key_Right:
            return runIf(actions_.seek, kSeekStepSeconds);
        case Qt::Key_Home:
            return runIf(actions_.fromStart);
        default:
            break;
    }
    // Extras are checked only after the digits and the switch, so they never take a designed key.
    // When two extras share a key, the one added first wins.
    for (const ExtraKey& extra : extras_)
        if (extra.key == key) return runIf(extra.run);
    return false;
}

void ZapKeys::digitsDue() {
    // Stopping the timer means a direct call cannot be followed by a pending timeout firing.
    digitTimer_.stop();
    const int number = digits_.toInt();
    digits_.clear();
    // Keyboard rows count from 1 and playRow counts from 0, so "12" plays row 11. "0" or "00"
    // gives 0, and nothing plays.
    if (number > 0 && actions_.playRow) actions_.playRow(number - 1);
}

}  // namespace quorvi
