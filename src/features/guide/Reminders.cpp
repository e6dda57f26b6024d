/*
 * Keeps the user's reminders in a `ReminderStore` and tells each at its programme's start. `arm`
 * points the single-shot timer at the first reminder `store_.all()` returns and runs after every
 * `toggle` and every `due`. `due` removes each reminder whose start has come, re-arms, then tells
 * each one by a tray balloon or, without balloons, by a yes/no question; the balloon's click or
 * the answer "是" calls `switchTo_`.
 */
#include "features/guide/Reminders.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Tray.h"

namespace quorvi {

namespace {

// A reminder further away than this is waited for in steps.
constexpr qint64 kLongestWaitMs = 6LL * 3600 * 1000;
const QString kTitle = QStringLiteral("QUORVI节目提醒");

}  // namespace

Reminders::Reminders(Parts parts, const QString& path, QObject* parent)
    : QObject(parent),
      window_(parts.window),
      clock_(parts.clock),
      dialogs_(parts.dialogs),
      tray_(parts.tray),
      switchTo_(std::move(parts.switchTo)),
      store_(path) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);  // never before the programme starts
    connect(&timer_, &QTimer::timeout, this, &Reminders::due);
    if (tray_)
        connect(tray_, &Tray::balloonClicked, this, [this] {
            // A click with no pending balloon does nothing; resetting first keeps a second click
            // from switching again.
            if (!balloon_) return;
            const Reminder r = *balloon_;
            balloon_.reset();
            if (switchTo_) switchTo_(r);
        });
    // Programmes that began while the program was closed are not told late.
    store_.removeBefore(clock_.now().toSecsSinceEpoch());
    arm();
}

Reminders::~Reminders() = default;

bool Reminders::contains(const QString& channel, qint64 start) const {
    return store_.contains(channel, start);
}

bool Reminders::toggle(const Reminder& reminder) {
    // `ok` is the store's answer to the add or remove; the timer is re-armed either way.
    const bool ok = store_.contains(reminder.channel, reminder.start)
                        ? store_.remove(reminder.channel, reminder.start)
                        : store_.add(reminder);
    arm();
    if (ok) emit changed();
    return ok;
}

void Reminders::arm() {
    timer_.stop();
    const std::vector<Reminder> all = store_.all();
    if (all.empty()) return;
    // A reminder already due gives 0, so `due` runs at once; one over six hours away waits six
    // hours, where `due` finds none due and re-arms.
    const qint64 wait = all.front().start * 1000 - clock_.now().toMSecsSinceEpoch();
    timer_.start(static_cast<int>(std::clamp<qint64>(wait, 0, kLongestWaitMs)));
}

void Reminders::due() {
    const qint64 now = clock_.now().toSecsSinceEpoch();
    std::vector<Reminder> dueNow;
    for (const Reminder& r : store_.all())
        if (r.start <= now) dueNow.push_back(r);
    // Removed before they are told: a question left open keeps nothing pending.
    for (const Reminder& r : dueNow) store_.remove(r.channel, r.start);
    // Armed before telling, since `tell` can wait on the user's answer while later reminders come
    // due.
    arm();
    if (!dueNow.empty()) emit changed();
    for (const Reminder& r : dueNow) tell(r);
}

void Reminders::tell(const Reminder& r) {
    emit told(r);
    const QString text = QStringLiteral("“%1”开始了（%2）").arg(r.title, r.channelName);
    if (tray_ && tray_->showsBalloons()) {
        // Overwrites any earlier balloon's reminder: only the last balloon's click switches.
        balloon_ = r;
        tray_->showBalloon(kTitle, text + QStringLiteral("，点击这里切换到这个频道"));
        return;
    }
    MessageBoxRequest question;
    question.title = kTitle;
    question.text = text + QStringLiteral("\r\n现在切换到这个频道吗？");
    question.buttons = MsgButtons::YesNo;
    question.icon = MsgIcon::Information;
    if (dialogs_.message(window_, question) == MsgResult::Yes && switchTo_) switchTo_(r);
}

}  // namespace quorvi
