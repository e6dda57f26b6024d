/*
 * Checks the context and tray menus that MainMenus builds: item texts and order, the command each
 * item runs, what pops each menu up, and, through ShellFixture on a real window, what the show,
 * hide, section and always-on-top commands do. items() flattens a menu into strings and item()
 * finds an action by its exact text. MenusFixture builds the design on a plain QWidget and
 * registers a handler that records the command for each command value up to AddChannelList, so
 * triggering an action shows which command it ran. The last test checks items answered by
 * services: site pages, windows, shutdown and the recorder's question.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include "ShellFixture.h"
#include "app/MainMenus.h"
#include "app/MainWindow.h"
#include "app/WindowModes.h"
#include "services/AboutWindow.h"
#include "services/ReportWindow.h"
#include "services/SiteServices.h"
#include "tools/ShutdownController.h"
#include "tools/ShutdownWindow.h"

using namespace quorvi;

namespace {

// A menu's items as texts; "-" for a separator, "name>" for a submenu.
QStringList items(const QMenu* menu) {
    // A separator becomes "-" and a submenu entry gets ">" after its text, so one list comparison
    // checks both.
    QStringList out;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            out << "-";
        else
            out << (a->menu() ? a->text() + ">" : a->text());
    }
    return out;
}

// Returns the first action with exactly this text, or null when there is none.
QAction* item(const QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

using C = MenuCommand;

struct MenusFixture {
    // Members are built in declaration order: the window comes before the design built on it, and
    // MainMenus last, after the ui, commands and tray it takes.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    MainUi ui = buildMainWindowDesign(window.get());
    test::RecordingTray tray;
    MenuCommands commands;
    QList<C> ran;
    MainMenus menus{ui, commands, &tray};

    MenusFixture() {
        // The loop covers the integers from 0 to AddChannelList, each cast to a command whose
        // handler appends it to ran; a command with a higher value gets no handler.
        for (int c = 0; c <= static_cast<int>(C::AddChannelList); ++c)
            commands.on(static_cast<C>(c), [this, c] { ran << static_cast<C>(c); });
    }
};

TEST(MenusTest, ContextMenuItemsInOrderRunTheirCommands) {
    MenusFixture f;
    const QMenu* menu = f.menus.contextMenu();
    EXPECT_EQ(menu->objectName(), QStringLiteral("右键菜单"));
    EXPECT_EQ(items(menu), (QStringList{"播放",         "暂停",        "停止",     "-",
                                        "全屏(是/否)",  "窗口置顶",    "取消置顶", "-",
                                        "节目列表",     "GIF图片录制", "-",        "更换皮肤",
                                        "皮肤下载",     "定时关机",    "-",        "节目报错",
                                        "打开本地文件", "给予赞助",    "关于我们", "-",
                                        "添加频道列表…"}));
    // The two items of the always-on-top mode are checked items; not on top at start.
    EXPECT_TRUE(f.menus.onTopItem()->isCheckable());
    // At start the not-on-top item is the checked one of the pair.
    EXPECT_FALSE(f.menus.onTopItem()->isChecked());
    EXPECT_TRUE(f.menus.notOnTopItem()->isChecked());
    const QList<C> expected = {
        C::Play,          C::Pause,        C::Stop,          C::FullScreen,
        C::OnTop,         C::NotOnTop,     C::ProgrammeList, C::GifRecorder,
        C::ChangeSkin,    C::SkinDownload, C::TimedShutdown, C::Report,
        C::OpenLocalFile, C::Sponsor,      C::About,         C::AddChannelList};
    // Triggering in menu order makes ran list the commands in item order; the 16 non-separator
    // items match the 16 expected commands.
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) a->trigger();
    EXPECT_EQ(f.ran, expected);
}

TEST(MenusTest, TrayMenuItemsInOrderAndSectionsShowTheWindowAfterwards) {
    MenusFixture f;
    const QMenu* menu = f.menus.trayMenu();
    EXPECT_EQ(menu->objectName(), QStringLiteral("托盘菜单"));
    EXPECT_EQ(items(menu),
              (QStringList{"显示主页面", "隐藏主页面", "-", "节目列表>", "GIF图片录制", "更换皮肤",
                           "皮肤下载", "定时关机", "-", "节目报错", "打开本地文件", "给予赞助",
                           "关于我们", "-", "退出", "-", "添加频道列表…"}));
    // The 节目列表 entry only holds a submenu, so it is skipped here and its items are checked below.
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && !a->menu()) a->trigger();
    EXPECT_EQ(f.ran, (QList<C>{C::ShowMain, C::HideMain, C::GifRecorder, C::ChangeSkin,
                               C::SkinDownload, C::TimedShutdown, C::Report, C::OpenLocalFile,
                               C::Sponsor, C::About, C::Exit, C::AddChannelList}));

    const QMenu* sections = item(menu, "节目列表")->menu();
    ASSERT_NE(sections, nullptr);
    EXPECT_EQ(items(sections),
              (QStringList{"高清网络电视", "流媒体电视", "在线电影点播", "优酷视频播放"}));
    f.ran.clear();
    for (QAction* a : sections->actions()) a->trigger();
    // Each section item runs its section command and then ShowMain, so choosing a section also
    // shows the window.
    EXPECT_EQ(f.ran, (QList<C>{C::SectionHdTv, C::ShowMain, C::SectionStreamTv, C::ShowMain,
                               C::SectionFilms, C::ShowMain, C::SectionVideoSite, C::ShowMain}));
}

TEST(MenusTest, RightPressOverTheVideoAreaAndEveryTrayEventPopUpTheMenus) {
    MenusFixture f;
    f.window->resize(918, 470);
    f.window->show();
    ASSERT_TRUE(test::waitUntil([&] { return f.window->isVisible(); }));

    for (QWidget* unit :
         {static_cast<QWidget*>(f.ui.遮掩标签), static_cast<QWidget*>(f.ui.画板2)}) {
        SCOPED_TRACE(unit->objectName().toStdString());
        // A right press over either unit pops up the context menu; a left press and release at the
        // same point opens nothing.
        QTest::mousePress(unit, Qt::RightButton, {}, QPoint(5, 5));
        EXPECT_TRUE(test::waitUntil([&] { return f.menus.contextMenu()->isVisible(); }));
        f.menus.contextMenu()->hide();
        // A left press opens no menu.
        QTest::mousePress(unit, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(unit, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(f.menus.contextMenu()->isVisible());
    }

    // The recording tray's activation signal alone pops up the tray menu.
    emit f.tray.activated();
    EXPECT_TRUE(test::waitUntil([&] { return f.menus.trayMenu()->isVisible(); }));
    f.menus.trayMenu()->hide();
}

TEST(MenusTest, ShowHideSectionsAndAlwaysOnTopFromTheMenus) {
    test::ShellFixture f;
    f.showAt(928, 510);
    QMenu* tray = f.shell->menus().trayMenu();
    QMenu* context = f.shell->menus().contextMenu();

    item(tray, "隐藏主页面")->trigger();
    EXPECT_FALSE(f.window->isVisible());
    item(tray, "显示主页面")->trigger();
    EXPECT_TRUE(f.window->isVisible());
    // Showing again restores the 918×470 client size.
    EXPECT_EQ(f.window->size(), QSize(918, 470));

    // A section entry while hidden: the section's lists, then the window shows.
    f.window->hide();
    item(item(tray, "节目列表")->menu(), "流媒体电视")->trigger();
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_FALSE(f.ui.流媒体地区列表框->isHidden());
    EXPECT_FALSE(f.ui.节目列表框流媒体->isHidden());
    EXPECT_TRUE(f.ui.分组框1->isHidden());
    f.window->hide();
    item(item(tray, "节目列表")->menu(), "优酷视频播放")->trigger();
    // The video-site entry counts one opening in the fixture and also shows the window.
    EXPECT_EQ(f.videoSiteOpened, 1);
    EXPECT_TRUE(f.window->isVisible());

    QAction* onTop = item(context, "窗口置顶");
    QAction* notOnTop = item(context, "取消置顶");
    onTop->trigger();
    EXPECT_TRUE(f.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_TRUE(onTop->isChecked());
    EXPECT_FALSE(notOnTop->isChecked());
    // The two items act as a pair: choosing the checked one again keeps it checked and the window
    // stays on top.
    onTop->trigger();  // choosing it again keeps it on and checked
    EXPECT_TRUE(onTop->isChecked());
    EXPECT_TRUE(f.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    notOnTop->trigger();
    // Leaving on-top mode clears the stays-on-top flag and moves the check to the other item while
    // the window stays visible.
    EXPECT_FALSE(f.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(onTop->isChecked());
    EXPECT_TRUE(notOnTop->isChecked());
    EXPECT_TRUE(f.window->isVisible());
}

}  // namespace

namespace {

TEST(MainWindowMenusTest, LandedFeaturesAnswerTheirMenuItems) {
    test::TestServices ts;
    GlobalState state;
    MainWindow w(ts.services, state);
    QMenu* context = w.shell().menus().contextMenu();
    QMenu* tray = w.shell().menus().trayMenu();

    item(context, "给予赞助")->trigger();
    item(tray, "皮肤下载")->trigger();
    // Addresses are recorded in trigger order: the sponsor page, then the download page, both
    // under the site base.
    EXPECT_EQ(ts.shell->opened, (QStringList{ts.services.settings.siteBase + "/zizhu.html",
                                             ts.services.settings.siteBase + "/xiazai.html"}));

    item(context, "关于我们")->trigger();
    ASSERT_NE(w.siteServices().aboutWindow(), nullptr);
    EXPECT_TRUE(w.siteServices().aboutWindow()->isVisible());
    w.siteServices().aboutWindow()->close();

    item(tray, "节目报错")->trigger();
    ASSERT_NE(w.siteServices().reportWindow(), nullptr);
    EXPECT_TRUE(w.siteServices().reportWindow()->isVisible());
    w.siteServices().reportWindow()->close();

    // The recorder asks first (unanswered here: nothing opens).
    item(tray, "GIF图片录制")->trigger();
    // The recorder's first action is one message box; no answer is queued, so nothing opens.
    EXPECT_EQ(ts.dialogs->messages().size(), 1);

    item(context, "定时关机")->trigger();
    ASSERT_NE(w.shutdown().window(), nullptr);
    EXPECT_TRUE(w.shutdown().window()->isVisible());
    // Each opened window is closed so it does not outlive the test.
    w.shutdown().window()->close();
}

}  // namespace
