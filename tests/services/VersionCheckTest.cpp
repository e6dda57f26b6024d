/*
 * Runs VersionCheck against a LocalSite that serves the four version files, and checks what it
 * asks for and in what order, what it writes into the status bar and labels, and when it shows a
 * box. CheckRun wires TestServices, a dialogs double and three hooks so that each of them appends
 * to one Events list. The tests can then compare the order of setting the version, opening the
 * advert, prompting and ending. The last test runs the same check through MainWindow's startUp and
 * reads the window's own units.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <optional>

#include "LocalSite.h"
#include "app/MainWindow.h"
#include "platform/Charset.h"
#include "platform/ui/PartsStatusBar.h"
#include "services/SiteServices.h"
#include "services/VersionCheck.h"
#include "support/TestServices.h"

using namespace quorvi;

namespace {

// Every run must ask for exactly these paths in this order. The latest-version file comes first
// and again last, and 17版本.txt is asked twice. The cases with an empty or missing latest file must
// not change the sequence.
const QStringList kDesignedOrder = {"/最新.txt",     "/17版本.txt", "/公告.txt",
                                    "/更新日志.txt", "/17版本.txt", "/最新.txt"};
// Published as GBK bytes by publish() and expected back as this exact text in status part 3, so
// the check has to decode GBK.
const QString kNotice = QStringLiteral("公告：欢迎使用QUORVI网络电影电视！");
// Holds CRLF line breaks, and the changelog label must show them unchanged.
const QString kChangelog =
    QStringLiteral("V1.7 新增皮肤下载\r\nV1.6 修正节目报错\r\nV1.5 首次发布");

// Records what was asked of the rest of the program, in order, including the
// moment a box is shown.
struct Events {
    QStringList order;
};

// Appends "prompt" to the shared order before the base double answers, so a box's place among the
// hook calls becomes visible.
class OrderedDialogs : public test::DialogsDouble {
  public:
    explicit OrderedDialogs(Events& events) : events_(events) {}
    MsgResult message(QWidget* parent, const MessageBoxRequest& request) override {
        events_.order << "prompt";
        return DialogsDouble::message(parent, request);
    }

  private:
    // A reference, so the Events object must outlive this double. CheckRun declares `events`
    // before `dialogs` so that it is built first.
    Events& events_;
};

// MainWindow's units that the check fills, standing on their own.
struct Units {
    QWidget window;
    // Four parts. The tests read part 0 for the current version, part 1 for the latest, part 2 for
    // the site and part 3 for the notice.
    PartsStatusBar* bar = new PartsStatusBar(&window, {92, 92, 155, -1});
    QLabel* changelog = new QLabel(&window);
    // Both labels start as "1.0", so a test can tell whether the check has written them yet.
    QLabel* current = new QLabel(QStringLiteral("1.0"), &window);
    QLabel* latest = new QLabel(QStringLiteral("1.0"), &window);
    VersionUi ui() { return {&window, bar, changelog, current, latest}; }
};

struct CheckRun {
    test::TestServices ts;
    Events events;
    // Needs `events` already constructed, which the declaration order above guarantees.
    std::shared_ptr<OrderedDialogs> dialogs = std::make_shared<OrderedDialogs>(events);
    Units units;
    std::unique_ptr<VersionCheck> check;

    // siteBase sends every download to the given site. Each hook only records its call, so nothing
    // really sets a version, opens an advert or ends the process.
    explicit CheckRun(const QString& siteBase) {
        ts.services.settings.siteBase = siteBase;
        ts.services.dialogs = dialogs;
        VersionHooks hooks;
        hooks.setBuiltInVersion = [this](const QString& v) { events.order << "version " + v; };
        hooks.openAdvert = [this] { events.order << "advert"; };
        hooks.endProgram = [this] { events.order << "end"; };
        check = std::make_unique<VersionCheck>(ts.services, units.ui(), std::move(hooks));
    }
    // start() returns before the downloads are done, so this polls isFinished for up to 20 s. It
    // returns false on timeout, and each caller asserts on that.
    bool runToEnd() {
        check->start();
        return test::waitUntil([this] { return check->isFinished(); }, 20000);
    }
};

// A nullopt `latest` leaves 最新.txt unpublished. 17版本.txt always holds "1.7", which becomes the
// current version shown as "V1.7".
void publish(test::LocalSite& site, std::optional<QByteArray> latest) {
    if (latest) site.setFile("/最新.txt", *latest);
    site.setFile("/17版本.txt", "1.7");
    site.setFile("/公告.txt", gbkFromText(kNotice));
    site.setFile("/更新日志.txt", gbkFromText(kChangelog));
}

// `shown` is the text expected after "最新版本：V" and in the latest label, and `prompt` says whether a
// box must follow. "1.7\r\n" is shown raw and differs from "1.7", so it prompts. "1.7\0junk" is
// cut at the zero byte to "1.7", so it does not. Empty and missing files both show "" and do not
// prompt.
TEST(VersionCheckTest, LatestVersionDecidesThePromptAfterTheAdvert) {
    const struct {
        const char* what;
        std::optional<QByteArray> latestFile;
        QString shown;
        bool prompt;
    } cases[] = {
        {"same version", QByteArray("1.7"), "1.7", false},
        {"newer version", QByteArray("1.8"), "1.8", true},
        {"same version with a line break", QByteArray("1.7\r\n"), "1.7\r\n", true},
        {"version cut by a zero byte", QByteArray("1.7\0junk", 8), "1.7", false},
        {"empty file", QByteArray(""), "", false},
        {"missing file", std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LocalSite site;
        publish(site, c.latestFile);
        CheckRun run(site.base());
        ASSERT_TRUE(run.runToEnd());

        EXPECT_EQ(site.requests, kDesignedOrder);
        EXPECT_EQ(run.units.bar->partText(1), "最新版本：V" + c.shown);
        // The current version comes from 17版本.txt in every case, whatever the latest file holds.
        EXPECT_EQ(run.units.bar->partText(0), QStringLiteral("当前版本：V1.7"));
        EXPECT_EQ(run.units.bar->partText(3), kNotice);
        EXPECT_EQ(run.units.changelog->text(), kChangelog);
        EXPECT_EQ(run.units.current->text(), QStringLiteral("1.7"));
        EXPECT_EQ(run.units.latest->text(), c.shown);

        // Setting the version and opening the advert always come before any prompt.
        QStringList expected{"version 1.7", "advert"};
        if (c.prompt) expected << "prompt";  // answered No: the program goes on
        EXPECT_EQ(run.events.order, expected);
        if (c.prompt) {
            const MessageBoxRequest box = run.dialogs->messages().value(0);
            EXPECT_EQ(box.title, QStringLiteral("QUORVI提醒："));
            EXPECT_EQ(box.text,
                      "程序有更新\r\n选择‘是’升级程序\r\n选择‘否’取消升级\r\n官网：" + site.base());
            EXPECT_EQ(box.buttons, MsgButtons::YesNo);
            EXPECT_EQ(box.icon, MsgIcon::Question);
            EXPECT_TRUE(box.systemModal);
        }
        // Without a Yes answer, nothing is handed to the shell.
        EXPECT_TRUE(run.ts.shell->opened.isEmpty());
    }
}

// On Yes, "end" follows the prompt. The shell gets the site base with its first seven characters
// dropped, so the opened text does not begin with "http".
TEST(VersionCheckTest, YesOpensTheSiteWithoutSchemeAndEndsTheProgram) {
    test::LocalSite site;
    publish(site, QByteArray("1.8"));
    CheckRun run(site.base());
    run.dialogs->answerMessage(MsgResult::Yes);
    ASSERT_TRUE(run.runToEnd());
    EXPECT_EQ(run.events.order, (QStringList{"version 1.7", "advert", "prompt", "end"}));
    EXPECT_EQ(run.ts.shell->opened, QStringList{site.base().mid(7)});
    EXPECT_FALSE(run.ts.shell->opened.value(0).startsWith("http"));
}

TEST(VersionCheckTest, DownloadsWaitForEachOtherWithoutHoldingTheWindow) {
    test::LocalSite site;
    publish(site, QByteArray("1.7"));
    CheckRun run(site.base());
    // Calls start() directly instead of runToEnd(), to look at the state before any download has
    // answered.
    run.check->start();
    // start() returned before any answer: nothing filled yet, the loop is free.
    EXPECT_FALSE(run.check->isFinished());
    // Still the initial "1.0", which proves start() wrote nothing before returning.
    EXPECT_EQ(run.units.latest->text(), QStringLiteral("1.0"));
    ASSERT_TRUE(test::waitUntil([&] { return run.check->isFinished(); }, 20000));
    EXPECT_EQ(site.requests, kDesignedOrder);
}

// With no site, the bar parts keep only their prefixes and the labels are emptied. The latest
// label loses its "1.0" instead of keeping it. The version and advert hooks still run, and no box
// appears.
TEST(VersionCheckTest, UnreachableSiteLeavesBareTextsAndGoesOn) {
    CheckRun run(test::LocalSite::unreachableBase());
    ASSERT_TRUE(run.runToEnd());
    EXPECT_EQ(run.units.bar->partText(0), QStringLiteral("当前版本：V"));
    EXPECT_EQ(run.units.bar->partText(1), QStringLiteral("最新版本：V"));
    EXPECT_EQ(run.units.bar->partText(3), QString());
    EXPECT_EQ(run.units.changelog->text(), QString());
    EXPECT_EQ(run.units.latest->text(), QString());
    EXPECT_EQ(run.events.order, (QStringList{"version 1.7", "advert"}));
}

// Through MainWindow: part 2 shows the site host without a port, the latest-version label stays
// hidden, GlobalState receives "1.7", the ad window opens, and equal versions show no box.
TEST(VersionCheckTest, MainWindowStartUpFillsItsUnitsAndOpensTheAdvert) {
    test::LocalSite site;
    publish(site, QByteArray("1.7"));
    test::TestServices ts;
    ts.services.settings.siteBase = site.base();
    GlobalState state;
    MainWindow w(ts.services, state);
    w.show();
    w.startUp();
    VersionCheck* check = w.siteServices().versionCheck();
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return check->isFinished(); }, 20000));
    EXPECT_EQ(w.ui().状态条1->partText(0), QStringLiteral("当前版本：V1.7"));
    EXPECT_EQ(w.ui().状态条1->partText(1), QStringLiteral("最新版本：V1.7"));
    EXPECT_EQ(w.ui().状态条1->partText(2), QStringLiteral("官方网站：127.0.0.1"));
    EXPECT_EQ(w.ui().状态条1->partText(3), kNotice);
    EXPECT_EQ(w.ui().日志标签->text(), kChangelog);
    EXPECT_FALSE(w.ui().最新版本标签->isVisible());
    EXPECT_EQ(state.version, QStringLiteral("1.7"));
    ASSERT_NE(w.siteServices().adWindow(), nullptr);
    EXPECT_TRUE(w.siteServices().adWindow()->isVisible());
    EXPECT_TRUE(ts.dialogs->messages().isEmpty());
}

}  // namespace
