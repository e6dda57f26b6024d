/*
 * Drives the shutdown window through its controller, using fake services for the clock, tray,
 * message boxes and power-off. Each test opens the window and then clicks buttons and types into
 * boxes as a user would. It calls the clock and countdown tick slots directly instead of waiting,
 * so every second is deterministic. Results are read back from widget texts, the controller's
 * plan, the tray tip, the queued message boxes and the count of power-off requests. Closed windows
 * are deleted later, so tests flush deferred deletes before checking that a window or widget is
 * gone.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "support/TestServices.h"
#include "tools/ShutdownController.h"

using namespace quorvi;

namespace {

// The tray tip installed in SetUp and handed to the controller; a plan that ends by cancel or
// failure must restore exactly this text.
const QString kNormalTip = QStringLiteral("QUORVI网络电影电视");

// The tray tip expected while a countdown runs, showing the seconds left after the latest tick.
QString countdownTip(int remaining) {
    return QStringLiteral("QUORVI网络电影电视\r\n定时关机-计划执行中\r\n倒计时:%1秒")
        .arg(remaining);
}

// Closing the window and ending a plan remove widgets through deferred deletion. Without this
// flush, QPointer and findChild checks would still see objects that are due to go.
void removeDeleted() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ShutdownWindowTest : public ::testing::Test {
  protected:
    // Gives the fake clock a fixed time, which the current-time label and time-of-day plans read.
    // The tray starts with the normal tip, and the main window starts visible so a test can hide
    // it and watch the countdown bring it back.
    void SetUp() override {
        ts.clock->time = QDateTime(QDate(2026, 12, 12), QTime(22, 5, 9));
        ts.tray->add(QIcon(), kNormalTip);
        mainWindow.show();
    }

    // The controller creates the window or reuses the one it has; tests hold the returned
    // reference only until they close that window.
    ShutdownWindow& open() {
        controller.open();
        EXPECT_NE(controller.window(), nullptr);
        return *controller.window();
    }

    // Types hours, minutes and seconds into the boxes as a user would.
    static void type(ShutdownWindow& w, const QString& h, const QString& m, const QString& s) {
        // Each box is emptied first so the typed keys replace the default 0 rather than append to
        // it. keyClicks sends real key events, so the text arrives the way user input does.
        for (auto [box, text] : {std::pair{w.ui().时, h}, {w.ui().分, m}, {w.ui().秒, s}}) {
            box->setText(QString());
            QTest::keyClicks(box, text);
        }
    }

    // Selects the second (delay) mode before typing, because switching modes changes the hour
    // limit used by validation.
    void startDelay(ShutdownWindow& w, const QString& h, const QString& m, const QString& s) {
        w.ui().方式_2->click();
        type(w, h, m, s);
        w.ui().确定按钮->click();
    }

    test::TestServices ts;
    QWidget mainWindow;
    QIcon programIcon{QPixmap(16, 16)};
    // Declared after ts, mainWindow and programIcon, so those exist when the controller is built
    // and outlive it. The hook shows mainWindow, which is how the last-minute warning is observed.
    ShutdownController controller{
        ts.services, ShutdownHooks{[this] { mainWindow.show(); }, programIcon, kNormalTip}};
};

TEST_F(ShutdownWindowTest, BuiltAsDesignedOnPageOneInTimeOfDayMode) {
    ShutdownWindow& w = open();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("QUORVI网络电影电视-定时关机"));
    EXPECT_EQ(w.size(), QSize(474, 216));  // 484 × 256 with the frame
    // The page widget sits at a negative offset, so its children's design coordinates are inset
    // from the window's edge.
    EXPECT_EQ(w.ui().页面->geometry(), QRect(-10, -23, 500, 370));
    EXPECT_EQ(w.ui().页面->currentWidget(), w.ui().页面1);

    const struct {
        const char* name;
        const char* container;
        QRect geometry;
        const char* text;
    } design[] = {
        {"方式_分组框", "页面1", {25, 31, 440, 166}, "关机方式"},
        {"方式_1", "方式_分组框", {14, 18, 208, 16}, "指定时间关机"},
        {"方式_2", "方式_分组框", {14, 42, 208, 16}, "倒计时关机"},
        {"提示语", "方式_分组框", {16, 70, 408, 24}, "你想在什么时候让计算机关闭？"},
        {"当前时间", "方式_分组框", {32, 102, 232, 16}, "当前时间是：2026-12-12 22:05:09"},
        {"标签3", "方式_分组框", {32, 131, 38, 16}, "当"},
        {"时", "方式_分组框", {61, 126, 40, 24}, "0"},
        {"标签4", "方式_分组框", {125, 126, 16, 24}, "时"},
        {"标签1", "方式_分组框", {133, 126, 8, 24}, ":"},
        {"分", "方式_分组框", {145, 126, 40, 24}, "0"},
        {"标签5", "方式_分组框", {208, 126, 16, 24}, "分"},
        {"标签2", "方式_分组框", {212, 126, 8, 24}, ":"},
        {"秒", "方式_分组框", {226, 126, 40, 24}, "0"},
        {"标签7", "方式_分组框", {288, 126, 16, 24}, "秒"},
        {"标签6", "方式_分组框", {316, 126, 82, 24}, "时关闭计算机"},
        {"确定按钮", "页面1", {345, 201, 120, 32}, "开始定时关机"},
        {"确定按钮1", "页面1", {220, 201, 120, 32}, "暂不定时关机"},
        {"正在执行_分组框", "页面2", {12, 31, 472, 149}, "计划执行中"},
        {"正在执行_提示文本_1",
         "正在执行_分组框",
         {13, 21, 432, 18},
         "·计划已开始执行。要取消此计划，请单击“取消计划”按钮。"},
        {"正在执行_提示文本_2", "正在执行_分组框", {13, 39, 448, 24}, ""},
        {"倒计时_进度条", "正在执行_分组框", {44, 108, 220, 15}, nullptr},
        {"倒计时_提示文本", "正在执行_分组框", {269, 108, 64, 15}, ""},
        {"取消计划", "页面2", {271, 190, 136, 32}, "取消计划关机"},
        {"按钮1", "页面2", {418, 190, 64, 32}, "隐藏窗口"},
    };
    // Each designed widget must exist under its named parent at its exact geometry. A null text
    // skips the text check (the progress bar), while an empty text requires the widget to show
    // nothing.
    for (const auto& row : design) {
        SCOPED_TRACE(row.name);
        auto* unit = w.findChild<QWidget*>(QString::fromUtf8(row.name));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->parentWidget()->objectName(), QString::fromUtf8(row.container));
        EXPECT_EQ(unit->geometry(), row.geometry);
        if (!row.text) continue;
        QString text;
        // The text is read according to the widget's kind; any other kind leaves text empty, which
        // then only matches an empty expected text.
        if (auto* b = qobject_cast<QAbstractButton*>(unit))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(unit))
            text = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(unit))
            text = g->title();
        else if (auto* e = qobject_cast<SpinEdit*>(unit))
            text = e->text();
        EXPECT_EQ(text, QString::fromUtf8(row.text));
    }
    EXPECT_TRUE(w.ui().方式_1->isChecked());
    EXPECT_EQ(w.ui().时->maximum(), 23);
    EXPECT_EQ(w.ui().分->maximum(), 59);
    EXPECT_EQ(w.ui().秒->maximum(), 59);
    // The clock timer runs from the start, while the countdown timer stays stopped with interval 0
    // until a plan starts.
    EXPECT_EQ(w.ui().现行时间->interval(), 1000);
    EXPECT_TRUE(w.ui().现行时间->isActive());
    EXPECT_EQ(w.ui().倒计时->interval(), 0);
    EXPECT_FALSE(w.ui().倒计时->isActive());
    EXPECT_EQ(controller.plan().mode, 1);

    // One fake second plus one direct tick must show up in the label, which proves the label reads
    // the clock on each tick.
    ts.clock->time = ts.clock->time.addSecs(1);
    w.clockTick();
    EXPECT_EQ(w.ui().当前时间->text(), QStringLiteral("当前时间是：2026-12-12 22:05:10"));
}

TEST_F(ShutdownWindowTest, ModesChangeTheTextsAndHourLimitAndKeepTheValues) {
    ShutdownWindow& w = open();
    type(w, "5", "6", "7");
    w.ui().方式_2->click();
    EXPECT_EQ(controller.plan().mode, 2);
    EXPECT_EQ(w.ui().提示语->text(), QStringLiteral("你想过去多长时间后让计算机关闭？"));
    EXPECT_EQ(w.ui().标签3->text(), QStringLiteral("过去"));
    EXPECT_EQ(w.ui().标签6->text(), QStringLiteral("后关闭计算机"));
    EXPECT_EQ(w.ui().时->maximum(), 71);
    // Joining the three texts shows that the typed 5, 6 and 7 survive the switch even though the
    // hour maximum changes from 23 to 71.
    EXPECT_EQ(w.ui().时->text() + w.ui().分->text() + w.ui().秒->text(), QStringLiteral("567"));

    // The mode already in force changes nothing.
    w.ui().提示语->setText(QStringLiteral("marker"));
    // Clicking the radio button that is already checked must not rewrite the texts, so the marker
    // stays.
    w.ui().方式_2->click();
    EXPECT_EQ(w.ui().提示语->text(), QStringLiteral("marker"));

    w.ui().方式_1->click();
    EXPECT_EQ(controller.plan().mode, 1);
    EXPECT_EQ(w.ui().提示语->text(), QStringLiteral("你想在什么时候让计算机关闭？"));
    EXPECT_EQ(w.ui().标签3->text(), QStringLiteral("当"));
    EXPECT_EQ(w.ui().标签6->text(), QStringLiteral("时关闭计算机"));
    EXPECT_EQ(w.ui().时->maximum(), 23);
    EXPECT_EQ(w.ui().时->text() + w.ui().分->text() + w.ui().秒->text(), QStringLiteral("567"));
}

// Each row types an out-of-range value in one mode, and limit is the hour maximum that the warning
// must name for that mode. "-1" is read as a negative number, so it fails validation rather than
// becoming 0.
TEST_F(ShutdownWindowTest, InvalidTimesWarnKeepTheWindowHiddenAndStartNothing) {
    const struct {
        const char* what;
        bool delay;
        const char *h, *m, *s;
        const char* limit;
    } cases[] = {
        {"hours 24", false, "24", "0", "0", "23"},
        {"minutes 60", false, "23", "60", "0", "23"},
        {"50 hours as a time of day", false, "50", "0", "0", "23"},
        {"72 hours", true, "72", "0", "0", "71"},
        {"negative seconds", true, "0", "0", "-1", "71"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Message boxes from earlier rows are cleared so each row sees exactly its own warning.
        ts.dialogs->clear();
        ShutdownWindow& w = open();
        if (c.delay) w.ui().方式_2->click();
        type(w, c.h, c.m, c.s);
        w.ui().确定按钮->click();
        EXPECT_FALSE(w.isVisible());
        ASSERT_EQ(ts.dialogs->messages().size(), 1);
        const MessageBoxRequest box = ts.dialogs->messages().first();
        EXPECT_EQ(box.title, QStringLiteral("定时关机"));
        EXPECT_EQ(box.icon, MsgIcon::Warning);
        EXPECT_EQ(box.text, QStringLiteral("错误的时间。\"小时\"的值应在0-%1之间，\"分钟\"的值应在"
                                           "0-59之间，\"秒\"的值也应在0-59之间。")
                                .arg(c.limit));
        EXPECT_FALSE(w.ui().倒计时->isActive());
        EXPECT_EQ(w.ui().页面->currentWidget(), w.ui().页面1);
        // The rejected values stay in the boxes so the user can correct them.
        EXPECT_EQ(w.ui().时->text(), QString::fromUtf8(c.h));  // values kept for another try
        // Closing and flushing the deletion makes the next row's open build a fresh window in mode
        // 1.
        w.close();
        removeDeleted();
    }
}

// Empty boxes and unreadable text count as 0: "50","","" gives 50 × 3600 = 180000 and
// "abc","1","x" gives 60. A started plan fills the bar with maximum and value both equal to
// remaining.
TEST_F(ShutdownWindowTest, ValidPlansStartHiddenOnPageTwoWithAFullBar) {
    const struct {
        const char* what;
        bool delay;
        QTime now;
        const char *h, *m, *s;
        int remaining;
    } cases[] = {
        {"before midnight", false, {23, 59, 50}, "0", "0", "5", 15},
        {"tomorrow", false, {10, 30, 20}, "10", "30", "10", 86390},
        {"longest delay", true, {10, 30, 20}, "71", "59", "59", 259199},
        {"50 hours as a delay", true, {10, 30, 20}, "50", "", "", 180000},
        {"not numbers read as 0", true, {10, 30, 20}, "abc", "1", "x", 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the time of day changes, so the clock keeps its date while rows set their own now.
        ts.clock->time.setTime(c.now);
        ShutdownWindow& w = open();
        if (c.delay) w.ui().方式_2->click();
        type(w, c.h, c.m, c.s);
        w.ui().确定按钮->click();
        EXPECT_TRUE(ts.dialogs->messages().isEmpty());
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(controller.plan().remaining, c.remaining);
        EXPECT_EQ(w.ui().正在执行_提示文本_2->text(),
                  QStringLiteral("·计算机将于%1后关闭。").arg(c.remaining));
        EXPECT_EQ(w.ui().倒计时_进度条->maximum(), c.remaining);
        EXPECT_EQ(w.ui().倒计时_进度条->value(), c.remaining);
        EXPECT_TRUE(w.ui().倒计时->isActive());
        EXPECT_EQ(w.ui().倒计时->interval(), 1000);
        EXPECT_EQ(w.ui().页面->currentWidget(), w.ui().页面2);
        w.close();
        removeDeleted();
    }
}

// A 90 s delay: the first tick leaves 89, but the second line keeps the starting 90. Thirty ticks
// reach 60 with no warning, and the 31st tick reaches 59, the first value under 60, which shows
// the main window and disables the hide button.
TEST_F(ShutdownWindowTest, CountdownOfNinetySecondsWarnsInTheLastMinuteAndPowersOffAtZero) {
    ShutdownWindow& w = open();
    startDelay(w, "0", "1", "30");
    mainWindow.hide();

    w.countdownTick();
    EXPECT_EQ(w.ui().倒计时_提示文本->text(), QStringLiteral("89秒"));
    EXPECT_EQ(ts.tray->toolTip(), countdownTip(89));
    EXPECT_EQ(w.ui().倒计时_进度条->value(), 89);
    EXPECT_EQ(w.ui().正在执行_提示文本_2->text(), QStringLiteral("·计算机将于90后关闭。"));
    EXPECT_FALSE(mainWindow.isVisible());
    EXPECT_TRUE(w.ui().按钮1->isEnabled());

    for (int tick = 2; tick <= 30; ++tick) w.countdownTick();
    EXPECT_EQ(controller.plan().remaining, 60);
    EXPECT_FALSE(mainWindow.isVisible());

    w.countdownTick();  // the 31st tick: the last minute begins
    EXPECT_EQ(controller.plan().remaining, 59);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(w.ui().正在执行_提示文本_2->text(),
              QStringLiteral("·计算机即将在60秒内关闭。请保存您的数据。"));
    EXPECT_FALSE(w.ui().按钮1->isEnabled());
    EXPECT_EQ(ts.tray->toolTip(), countdownTip(59));
    EXPECT_EQ(w.ui().倒计时_提示文本->text(), QStringLiteral("59秒"));

    // Hidden again by the user: the next tick brings it back.
    mainWindow.hide();
    // While under 60 s, each tick shows the main window again, not only the first one.
    w.countdownTick();
    EXPECT_TRUE(mainWindow.isVisible());

    while (controller.plan().remaining > 1) w.countdownTick();
    EXPECT_EQ(ts.power->requests, 0);
    w.countdownTick();
    EXPECT_EQ(controller.plan().remaining, 0);
    EXPECT_EQ(ts.power->requests, 1);
    EXPECT_EQ(ts.tray->toolTip(), countdownTip(0));
    EXPECT_EQ(w.ui().倒计时_提示文本->text(), QStringLiteral("0秒"));
    // Nothing is left to count: the timer stops and the count never goes below 0.
    EXPECT_FALSE(w.ui().倒计时->isActive());
    w.countdownTick();
    w.countdownTick();
    EXPECT_EQ(ts.power->requests, 1);
    EXPECT_EQ(controller.plan().remaining, 0);
    EXPECT_EQ(w.ui().倒计时_提示文本->text(), QStringLiteral("0秒"));
    // Accepted: no failure is reported.
    test::waitUntil([] { return false; }, 50);
    EXPECT_TRUE(ts.dialogs->messages().isEmpty());
    EXPECT_TRUE(ts.tray->balloons.isEmpty());
}

// The system refuses the power-off (no right to it, an inhibitor, another
// session) or cannot be reached: the plan ends and the user is told why.
TEST_F(ShutdownWindowTest, ARefusedPowerOffEndsThePlanAndSaysWhy) {
    // Each row makes the fake power service fail with a D-Bus error name. The expected reason text
    // depends on that error, and the raw error is appended in brackets after a line break.
    struct Case {
        const char* what;
        QString error;
        QString reason;
    };
    const Case cases[] = {
        {"refused", QStringLiteral("org.freedesktop.DBus.Error.AccessDenied: Permission denied"),
         QStringLiteral("系统不允许本程序关机（没有权限，或有其他程序或用户阻止关机）")},
        {"no logind", QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown: no login1"),
         QStringLiteral("找不到系统的关机服务")},
        {"no answer", QStringLiteral("org.freedesktop.DBus.Error.NoReply: timed out"),
         QStringLiteral("系统没有回应关机请求")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ts.dialogs->clear();
        ts.tray->balloons.clear();
        ts.tray->setToolTip(kNormalTip);
        ts.power->requests = 0;
        ts.power->outcome = {false, c.error};
        ShutdownWindow& w = open();
        // Held through a QPointer so its deferred deletion after the failure can be observed.
        QPointer<QWidget> cancel(w.ui().取消计划);
        // A 2 s delay lets two ticks reach 0 and send the single power-off request.
        startDelay(w, "0", "0", "2");
        w.countdownTick();
        w.countdownTick();
        EXPECT_EQ(ts.power->requests, 1);
        const QString reason = c.reason + QStringLiteral("\r\n（") + c.error + QStringLiteral("）");
        // The failure is reported asynchronously, so the test waits for the message box instead of
        // reading it at once.
        ASSERT_TRUE(test::waitUntil([&] { return !ts.dialogs->messages().isEmpty(); }));
        const MessageBoxRequest box = ts.dialogs->messages().first();
        EXPECT_EQ(box.title, QStringLiteral("定时关机"));
        EXPECT_EQ(box.text, QStringLiteral("定时关机失败，计算机未能关闭。\r\n原因：") + reason);
        EXPECT_EQ(box.icon, MsgIcon::Warning);
        EXPECT_EQ(ts.tray->balloons,
                  QStringList{QStringLiteral("定时关机|计算机未能关闭：") + reason});
        // The plan has ended: the normal tip, the window shows the outcome,
        // nothing counts any more.
        EXPECT_EQ(ts.tray->toolTip(), kNormalTip);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.ui().正在执行_分组框->title(), QStringLiteral("计划关机失败"));
        EXPECT_EQ(w.ui().正在执行_提示文本_1->text(),
                  QStringLiteral("·计算机未能关闭，本次计划已结束。"));
        EXPECT_FALSE(w.ui().倒计时->isActive());
        removeDeleted();
        EXPECT_TRUE(cancel.isNull());
        EXPECT_EQ(controller.plan().remaining, 0);
        w.close();
        removeDeleted();
    }
}

// 30 s is already under a minute after the first tick, which leaves 29, so the warning and the
// disabled hide button come at once.
TEST_F(ShutdownWindowTest, ShortPlanWarnsFromTheFirstTick) {
    ShutdownWindow& w = open();
    startDelay(w, "0", "0", "30");
    mainWindow.hide();
    w.countdownTick();
    EXPECT_EQ(controller.plan().remaining, 29);
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_FALSE(w.ui().按钮1->isEnabled());
    EXPECT_EQ(w.ui().正在执行_提示文本_2->text(),
              QStringLiteral("·计算机即将在60秒内关闭。请保存您的数据。"));
}

// A plan whose remaining is 0 at start must not power off on the start click itself. Its first
// tick requests power-off once, and later ticks add nothing.
TEST_F(ShutdownWindowTest, PlanStartingAtZeroPowersOffOnItsFirstTickOnly) {
    // The time-of-day plan for the current second, and the empty delay.
    for (bool delay : {false, true}) {
        SCOPED_TRACE(delay ? "delay 0:00:00" : "the current second");
        ts.power->requests = 0;
        ShutdownWindow& w = open();
        if (delay) w.ui().方式_2->click();
        // Typing the fake clock's current second gives a time-of-day plan of 0 s rather than a
        // full day.
        const QTime now = ts.clock->time.time();
        type(w, delay ? "0" : QString::number(now.hour()),
             delay ? "0" : QString::number(now.minute()),
             delay ? "0" : QString::number(now.second()));
        w.ui().确定按钮->click();
        EXPECT_EQ(controller.plan().remaining, 0);
        EXPECT_EQ(ts.power->requests, 0);
        // A full bar, not a busy one (a range of 0 to 0).
        EXPECT_GT(w.ui().倒计时_进度条->maximum(), 0);
        EXPECT_EQ(w.ui().倒计时_进度条->value(), w.ui().倒计时_进度条->maximum());
        w.countdownTick();
        EXPECT_EQ(controller.plan().remaining, 0);
        EXPECT_EQ(ts.power->requests, 1);
        w.countdownTick();
        EXPECT_EQ(ts.power->requests, 1);
        w.close();
        removeDeleted();
    }
}

// Five minutes give 300; one tick leaves 299, the refused cancel keeps that count and the tip, and
// the next tick gives 298.
TEST_F(ShutdownWindowTest, CancelAnsweredCancelLeavesThePlanRunning) {
    ShutdownWindow& w = open();
    startDelay(w, "0", "5", "0");
    controller.open();
    EXPECT_TRUE(w.isVisible());
    w.countdownTick();

    // The answer is queued before the click so the fake dialog returns it for the confirmation
    // box.
    ts.dialogs->answerMessage(MsgResult::Cancel);
    w.ui().取消计划->click();
    ASSERT_EQ(ts.dialogs->messages().size(), 1);
    const MessageBoxRequest box = ts.dialogs->messages().first();
    EXPECT_EQ(box.title, QStringLiteral("定时关机"));
    EXPECT_EQ(box.text, QStringLiteral("你确定要取消当前的定时关机计划吗？"));
    EXPECT_EQ(box.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(box.icon, MsgIcon::Question);
    // Flushed so that any widget scheduled for deletion would be gone before checking that the
    // cancel button and its neighbours still exist.
    removeDeleted();
    EXPECT_TRUE(w.ui().倒计时->isActive());
    EXPECT_EQ(w.ui().正在执行_分组框->title(), QStringLiteral("计划执行中"));
    ASSERT_TRUE(w.ui().取消计划 && w.ui().按钮1 && w.ui().倒计时_提示文本);
    EXPECT_EQ(ts.tray->toolTip(), countdownTip(299));
    w.countdownTick();
    EXPECT_EQ(controller.plan().remaining, 298);
}

// 40 s and two ticks leave 38. Confirming the cancel stops the timer, removes the cancel button,
// the hide button and the countdown label, keeps the bar at 38 and restores the tray tip.
TEST_F(ShutdownWindowTest, CancelAnsweredOkStopsThePlanAndRestoresTheTrayTip) {
    ShutdownWindow& w = open();
    startDelay(w, "0", "0", "40");
    controller.open();
    w.countdownTick();
    w.countdownTick();
    ASSERT_EQ(ts.tray->toolTip(), countdownTip(38));

    ts.dialogs->answerMessage(MsgResult::Ok);
    w.ui().取消计划->click();
    removeDeleted();
    EXPECT_FALSE(w.ui().倒计时->isActive());
    EXPECT_EQ(w.ui().倒计时->interval(), 0);
    EXPECT_EQ(w.ui().正在执行_分组框->title(), QStringLiteral("计划关机被取消"));
    EXPECT_EQ(w.ui().正在执行_提示文本_1->text(), QStringLiteral("·计划关机已被用户取消。"));
    EXPECT_EQ(w.ui().正在执行_提示文本_2->text(),
              QStringLiteral("·要想重新设定计划，请重新开启定时关机窗口。"));
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("取消计划")), nullptr);
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("按钮1")), nullptr);
    EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("倒计时_提示文本")), nullptr);
    EXPECT_EQ(w.ui().倒计时_进度条->value(), 38);  // the bar keeps its last position
    EXPECT_EQ(ts.tray->toolTip(), kNormalTip);
    EXPECT_EQ(ts.power->requests, 0);
}

// Opening while a plan runs returns the same window object, shown on the second page rather than
// reset to the first.
TEST_F(ShutdownWindowTest, OpeningReusesTheWindowAndBringsAHiddenPlanBackOnPageTwo) {
    ShutdownWindow& w = open();
    startDelay(w, "1", "0", "0");
    ASSERT_FALSE(w.isVisible());
    controller.open();
    EXPECT_EQ(controller.window(), &w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.ui().页面->currentWidget(), w.ui().页面2);

    w.ui().按钮1->click();  // "隐藏窗口": the plan goes on
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.ui().倒计时->isActive());
    controller.open();
    EXPECT_EQ(controller.window(), &w);
    EXPECT_TRUE(w.isVisible());
}

// Closing the window deletes it and ends the plan without a power-off request. The next open
// starts a new window in mode 1, on page one, with an hour limit of 23.
TEST_F(ShutdownWindowTest, ClosingEndsThePlanWithoutPowerOffAndANewWindowStartsAfresh) {
    ShutdownWindow& w = open();
    startDelay(w, "0", "0", "3");
    controller.open();
    w.countdownTick();
    QPointer<ShutdownWindow> closed(&w);
    w.close();
    removeDeleted();
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(ts.tray->toolTip(), countdownTip(2));  // the last countdown text stays
    EXPECT_EQ(ts.power->requests, 0);

    ShutdownWindow& again = open();
    EXPECT_EQ(controller.plan().mode, 1);
    EXPECT_TRUE(again.ui().方式_1->isChecked());
    EXPECT_EQ(again.ui().页面->currentWidget(), again.ui().页面1);
    EXPECT_EQ(again.ui().时->maximum(), 23);

    // "暂不定时关机" closes it too.
    QPointer<ShutdownWindow> notNow(&again);
    again.ui().确定按钮1->click();
    removeDeleted();
    EXPECT_TRUE(notNow.isNull());
}

// Real timers are used here, so waits have time limits. The clock is moved a minute ahead and the
// 1000 ms clock timer must show it, and then a 2 s delay must reach its power-off within 10 s.
TEST_F(ShutdownWindowTest, RunningTimersRefreshTheClockAndCountDownToThePowerOff) {
    ShutdownWindow& w = open();
    ts.clock->time = ts.clock->time.addSecs(60);
    EXPECT_TRUE(test::waitUntil(
        [&] { return w.ui().当前时间->text().endsWith(QStringLiteral("22:06:09")); }, 5000));
    startDelay(w, "0", "0", "2");
    ASSERT_TRUE(test::waitUntil([&] { return ts.power->requests == 1; }, 10000));
    EXPECT_EQ(controller.plan().remaining, 0);
}

// "录制结束后关机": kept while the window comes and goes; when the last
// recording has ended, a plan of 60 seconds runs as a timed one does, also
// with the window closed, and powers off at 0.
TEST_F(ShutdownWindowTest, AfterTheLastRecordingSixtySecondsRunOnWithTheWindowClosed) {
    // The checkbox starts unchecked, and recordingsEnded without it does nothing.
    ShutdownWindow& w = open();
    EXPECT_FALSE(w.ui().录制结束后关机->isChecked());
    EXPECT_EQ(w.ui().录制结束后关机->text(), QStringLiteral("录制结束后关机"));
    // Not asked for: the end of the recordings changes nothing.
    controller.recordingsEnded();
    EXPECT_FALSE(controller.afterRecordingCountdown().isRunning());

    // The choice is stored in the controller, so a window opened after closing shows it still
    // checked.
    w.ui().录制结束后关机->click();
    EXPECT_TRUE(controller.afterRecording());
    w.close();
    removeDeleted();
    ShutdownWindow& again = open();
    EXPECT_TRUE(again.ui().录制结束后关机->isChecked());
    again.close();
    removeDeleted();
    mainWindow.hide();

    // Ending the recordings starts the controller's own 60 s countdown and clears the option, so
    // it acts once. The countdown shows the window on page two even though none was open.
    controller.recordingsEnded();
    ASSERT_TRUE(controller.afterRecordingCountdown().isRunning());
    EXPECT_FALSE(controller.afterRecording());  // asked for once
    ShutdownWindow* shown = controller.window();
    ASSERT_TRUE(shown && shown->isVisible());
    EXPECT_EQ(shown->ui().页面->currentWidget(), shown->ui().页面2);
    EXPECT_EQ(shown->ui().正在执行_提示文本_2->text(), QStringLiteral("·计算机将于60后关闭。"));
    EXPECT_FALSE(shown->ui().录制结束后关机->isChecked());
    // Its own timer, not the window's.
    EXPECT_FALSE(shown->ui().倒计时->isActive());
    EXPECT_EQ(controller.afterRecordingCountdown().timer().interval(), 1000);

    // The first tick leaves 59, already under a minute, so the main window reappears and the
    // warning text replaces the starting one.
    controller.afterRecordingCountdown().tick();
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(ts.tray->toolTip(), countdownTip(59));
    EXPECT_EQ(shown->ui().倒计时_提示文本->text(), QStringLiteral("59秒"));
    EXPECT_EQ(shown->ui().正在执行_提示文本_2->text(),
              QStringLiteral("·计算机即将在60秒内关闭。请保存您的数据。"));

    // Closed, the plan goes on; opened again, the window shows it.
    shown->close();
    removeDeleted();
    controller.afterRecordingCountdown().tick();
    EXPECT_EQ(ts.tray->toolTip(), countdownTip(58));
    ShutdownWindow& back = open();
    EXPECT_EQ(back.ui().页面->currentWidget(), back.ui().页面2);
    // A tick from the reopened window advances the same countdown, from 58 to 57, so the window
    // and controller share one count.
    back.countdownTick();
    EXPECT_EQ(back.ui().倒计时_提示文本->text(), QStringLiteral("57秒"));
    while (controller.afterRecordingCountdown().remaining() > 0) back.countdownTick();
    EXPECT_EQ(ts.power->requests, 1);
    EXPECT_FALSE(controller.afterRecordingCountdown().isRunning());
}

TEST_F(ShutdownWindowTest, ThePlanAfterTheLastRecordingIsCancelledLikeATimedOne) {
    // The option is set on the controller directly, with no window open; recordingsEnded then
    // opens one showing the running plan.
    controller.setAfterRecording(true);
    controller.recordingsEnded();
    ShutdownWindow* w = controller.window();
    ASSERT_TRUE(w);
    w->countdownTick();
    ts.dialogs->answerMessage(MsgResult::Ok);
    w->ui().取消计划->click();
    removeDeleted();
    EXPECT_FALSE(controller.afterRecordingCountdown().isRunning());
    EXPECT_EQ(w->ui().正在执行_分组框->title(), QStringLiteral("计划关机被取消"));
    EXPECT_EQ(ts.tray->toolTip(), kNormalTip);
    // Cancelled, it is not asked for again by the next recordings.
    controller.recordingsEnded();
    EXPECT_FALSE(controller.afterRecordingCountdown().isRunning());
    EXPECT_EQ(ts.power->requests, 0);
}

}  // namespace
