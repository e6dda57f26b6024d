// The library in the real MainWindow: the ★ rows of the category lists,
// favourites from the row menu and Ctrl+D, the history, M3U export and
// import, the "快捷键" entry and the player keys.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTreeView>

#include "LibraryFixture.h"
#include "app/MainMenus.h"
#include "app/WindowModes.h"
#include "app/WindowShell.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueLoader.h"
#include "catalogue/CategoryTables.h"
#include "catalogue/ProgrammeList.h"
#include "library/Favourites.h"
#include "library/ResumePoints.h"
#include "library/StripNotice.h"
#include "library/ZapKeys.h"
#include "playback/P2pMonitor.h"
#include "playback/Playback.h"
#include "playback/PlayerWindow.h"
#include "playback/ProgrammeActivation.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

// Collects each row's text in row order, so a test can compare a whole list with an expected
// QStringList and catch both missing rows and rows in the wrong order.
QStringList captions(const QListWidget* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->item(i)->text();
    return out;
}

// Reads column 1 of every row. Column 0 holds the one-based row number (row 1 shows "2"), so the
// programme names are in column 1.
QStringList names(const ProgrammeList& list) {
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) out << list.text(r, 1);
    return out;
}

// Runs the item `text` of a menu, then lets the menu go.
bool runItem(QMenu* menu, const QString& text) {
    // Only the first action whose text matches exactly is triggered. If none matches, found stays
    // false and the caller's EXPECT_TRUE fails.
    bool found = false;
    for (QAction* a : menu->actions())
        if (a->text() == text) {
            a->trigger();
            found = true;
            break;
        }
    // The menu is deleted whether or not the item was found, after any triggered action has run.
    // Callers must pass a freshly built menu, such as one from menuFor, and must not touch it
    // afterwards.
    delete menu;
    return found;
}

// Separators become "-" so expected lists show where the groups split. Like runItem, this deletes
// the menu it is given.
QStringList texts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? "-" : a->text());
    delete menu;
    return out;
}

const QList<QPair<QString, QString>> kHd = {
    {"CCTV-1 综合", "http://h/1"}, {"湖南卫视", "http://h/2"}, {"浙江卫视", "http://h/3"}};

TEST_F(LibraryWindowTest, CategoryListsEndWithTheLibraryRowsWhichLeaveTheAddressAlone) {
    // The array is indexed by sectionIndex, so its order must follow the section indices.
    const std::array<QListWidget*, 3> boxes{ui().高清地区列表框, ui().流媒体地区列表框,
                                            ui().电影节目列表框};
    for (Section s : kCatalogueSections) {
        QListWidget* box = boxes[size_t(sectionIndex(s))];
        QStringList expected = categoryCaptions(s);
        expected << "★ 我的收藏"
                 << "★ 最近观看";
        EXPECT_EQ(captions(box), expected);
    }
    // Rows another feature adds later (channel lists) go above them.
    ui().流媒体地区列表框->addItem("我的频道表");
    // insertItem at count() appends just as addItem does. Both rows must still land above the ★
    // rows, so the window keeps the ★ rows last.
    ui().流媒体地区列表框->insertItem(ui().流媒体地区列表框->count(), "另一个表");
    const QStringList stream = captions(ui().流媒体地区列表框);
    // mid takes the last four captions: the two added rows, then the two ★ rows.
    EXPECT_EQ(stream.mid(stream.size() - 4),
              (QStringList{"我的频道表", "另一个表", "★ 我的收藏", "★ 最近观看"}));

    // Choosing a ★ row writes no address; opening it loads no page.
    ui().高清地区列表框->setCurrentRow(2);
    // Row 2 is chosen first so the address box holds a non-empty address to compare against after
    // the ★ row is opened.
    const QString address = ui().地址编辑框->text();
    ASSERT_FALSE(address.isEmpty());
    // The list is filled first, so the zero row count checked below shows that the empty
    // favourites replaced the page rows.
    fill(Section::HdTv, kHd);
    openCategoryRow(Section::HdTv, "★ 我的收藏");
    EXPECT_EQ(ui().地址编辑框->text(), address);
    // An inactive walk timer means opening the ★ row started no page load.
    EXPECT_FALSE(window->catalogue().loader().walkTimer().isActive());
    EXPECT_EQ(window->catalogue().programmeList(Section::HdTv).rowCount(), 0);
}

TEST_F(LibraryWindowTest, FavouritesFromTheRowMenuAndCtrlDFillTheStarRow) {
    fill(Section::HdTv, kHd);
    Favourites& favourites = library().favourites();
    // A channel's row also offers its recording for later.
    EXPECT_EQ(texts(favourites.menuFor(0, 1)),
              (QStringList{"预约录制", "加入收藏", "-", "导出收藏", "导入收藏"}));
    // The first argument is the store's section index (0 for HdTv here). A row of -1 gives the
    // menu without the row entries.
    EXPECT_EQ(texts(favourites.menuFor(0, -1)), (QStringList{"导出收藏", "导入收藏"}));
    // Rows 1 and 2 are 湖南卫视 and 浙江卫视. The notice names only the last one added.
    EXPECT_TRUE(runItem(favourites.menuFor(0, 1), "加入收藏"));
    EXPECT_TRUE(runItem(favourites.menuFor(0, 2), "加入收藏"));
    EXPECT_EQ(library().notice().label()->text(), "已加入收藏：浙江卫视");
    EXPECT_TRUE(library().notice().label()->isVisibleTo(ui().控制_分组框));
    // For a row that is already a favourite, the entry at index 1 turns into its removal.
    EXPECT_EQ(texts(favourites.menuFor(0, 1)).at(1), "移出收藏");
    // Another section keeps its own.
    EXPECT_EQ(library().store().favourites(2).size(), 0u);

    // A page load under way does not replace the library's rows.
    ui().高清地区列表框->setCurrentRow(1);
    // A page load is started for category row 1. Opening the ★ row must stop its walk and list the
    // favourites in the order they were added.
    window->catalogue().loader().loadCategory(Section::HdTv);
    openCategoryRow(Section::HdTv, "★ 我的收藏");
    EXPECT_FALSE(window->catalogue().loader().walkTimer().isActive());
    ProgrammeList& list = window->catalogue().programmeList(Section::HdTv);
    EXPECT_EQ(names(list), (QStringList{"湖南卫视", "浙江卫视"}));
    // Column 0 is one-based, so the second row shows "2".
    EXPECT_EQ(list.text(1, 0), "2");

    // A favourite plays in its section's engine like any programme.
    play(Section::HdTv, 1);
    EXPECT_EQ(calls("flvurl"), (QStringList{"flv call setVariable(flvurl,http://h/3)"}));
    EXPECT_TRUE(ui().选择框1->isChecked());

    // Ctrl+D takes the programme playing out; the ★ list shows it at once.
    showWithFocusOnVideo();
    // Ctrl+D toggles: the playing 浙江卫视 is already a favourite, so the first press removes it and
    // the second appends it again at the end.
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(names(list), (QStringList{"湖南卫视"}));
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(names(list), (QStringList{"湖南卫视", "浙江卫视"}));

    // "刷新" reads the library again, without a page.
    library().store().addFavourite(0, {"江苏卫视", "http://h/4"});
    ui().按钮6->click();
    EXPECT_EQ(names(list), (QStringList{"湖南卫视", "浙江卫视", "江苏卫视"}));
    EXPECT_FALSE(window->catalogue().loader().walkTimer().isActive());

    // They are there after a restart.
    reopen();
    openCategoryRow(Section::HdTv, "★ 我的收藏");
    EXPECT_EQ(names(window->catalogue().programmeList(Section::HdTv)),
              (QStringList{"湖南卫视", "浙江卫视", "江苏卫视"}));
}

TEST_F(LibraryWindowTest, RecentlyWatchedIsNewestFirstOncePerProgrammeAfterARestart) {
    fill(Section::StreamTv,
         {{"新闻综合", "http://s/1"}, {"都市频道", "http://s/2"}, {"经济生活", "http://s/3"}});
    // Rows 0, 1, 2, 0 played in turn give newest first with each programme once: 新闻综合, 经济生活, 都市频道.
    for (int row : {0, 1, 2, 0}) play(Section::StreamTv, row);
    fill(Section::Films, {{"风暴来临", "http://f/1"}});
    play(Section::Films, 0);
    reopen();
    openCategoryRow(Section::StreamTv, "★ 最近观看");
    // Each section keeps its own history: the film shows only under Films, and HdTv has none.
    EXPECT_EQ(names(window->catalogue().programmeList(Section::StreamTv)),
              (QStringList{"新闻综合", "经济生活", "都市频道"}));
    openCategoryRow(Section::Films, "★ 最近观看");
    EXPECT_EQ(names(window->catalogue().programmeList(Section::Films)), (QStringList{"风暴来临"}));
    openCategoryRow(Section::HdTv, "★ 最近观看");
    EXPECT_EQ(window->catalogue().programmeList(Section::HdTv).rowCount(), 0);
}

TEST_F(LibraryWindowTest, FavouritesGoOutAndComeInAsM3u) {
    LibraryStore& store = library().store();
    store.addFavourite(2, {"风暴来临", "http://127.0.0.1:8066/media/film/storm.mp4"});
    // The name holds a CR LF pair. The export writes it as one space so the #EXTINF line stays a
    // single line.
    store.addFavourite(2, {"两行\r\n名字", "rtsp://127.0.0.1/cam"});
    const QString file = folder.filePath("收藏.m3u");
    // The queued answer stands in for the user's file choice; asked() records that a save dialog
    // was shown.
    ts.dialogs->answerFile(file);
    EXPECT_TRUE(runItem(library().favourites().menuFor(2, -1), "导出收藏"));
    ASSERT_EQ(ts.dialogs->asked().size(), 1);
    EXPECT_EQ(ts.dialogs->asked()[0].kind, DialogsDouble::Asked::SaveFile);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // Each favourite becomes an #EXTINF:-1 line with its name, then its link, with \n line ends
    // after a #EXTM3U header.
    EXPECT_EQ(QString::fromUtf8(out.readAll()),
              "#EXTM3U\n#EXTINF:-1,风暴来临\nhttp://127.0.0.1:8066/media/film/storm.mp4\n"
              "#EXTINF:-1,两行 名字\nrtsp://127.0.0.1/cam\n");
    EXPECT_EQ(library().notice().label()->text(), "已导出 2 个收藏");

    // Into another section, with links no player may open left out.
    const QString in = folder.filePath("in.m3u");
    QFile f(in);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "\xEF\xBB\xBF#EXTM3U\n#EXTINF:-1 tvg-name=\"a,b\" group-title=\"卫视\",湖南卫视\n"
        "http://127.0.0.1/hn.flv\n#EXTINF:-1,本地\nfile:///etc/passwd\n/etc/hostname\n"
        "\n#EXTINF:0,广播\nmms://127.0.0.1/radio\n");
    f.close();
    ts.dialogs->answerFile(in);
    EXPECT_TRUE(runItem(library().favourites().menuFor(0, -1), "导入收藏"));
    // Only the two network links are kept, in file order, under section 0 and not under section 2
    // where they came from.
    EXPECT_EQ(store.favourites(0),
              (std::vector<LibraryEntry>{{"湖南卫视", "http://127.0.0.1/hn.flv"},
                                         {"广播", "mms://127.0.0.1/radio"}}));
    EXPECT_EQ(library().notice().label()->text(), "已导入 2 个收藏，2 个不是网络节目地址，未导入");

    // Cancelled dialogs change nothing; an unreadable file says so.
    EXPECT_TRUE(runItem(library().favourites().menuFor(0, -1), "导入收藏"));
    // A count still at 2 shows that the cancelled import added nothing.
    EXPECT_EQ(store.favourites(0).size(), 2u);
    // Clearing the recorded dialogs leaves messages() holding only the error for the missing file.
    ts.dialogs->clear();
    ts.dialogs->answerFile(folder.filePath("无此文件.m3u"));
    EXPECT_TRUE(runItem(library().favourites().menuFor(0, -1), "导入收藏"));
    ASSERT_EQ(ts.dialogs->messages().size(), 1);
    EXPECT_TRUE(ts.dialogs->messages()[0].text.startsWith("收藏没有导入："));
}

// A channel of a list plays with its headers: Ctrl+D and the history keep
// them with its list, and Backspace gives them back when its row is gone.
TEST_F(LibraryWindowTest, AChannelsHeadersGoWithItIntoCtrlDTheHistoryAndBackspace) {
    const QVariantMap options{{"referrer", "http://127.0.0.1/iptv/"}};
    // The entry carries request options and the channel list it came from. The equality checks
    // below compare all four fields.
    const LibraryEntry locked{"加密体育", "http://127.0.0.1/s/1.ts", options,
                              "http://127.0.0.1/iptv/forms.m3u"};
    window->catalogue()
        .programmeList(Section::StreamTv)
        .fill({{locked.name, locked.link, locked.channelList}, {"新闻", "http://127.0.0.1/s/2.ts"}},
              {options, {}});
    // Row 0 gets the options through fill's second argument, while row 1 has none.
    play(Section::StreamTv, 0);
    // A single loadOptions put shows the headers reached the wmp engine for row 0.
    EXPECT_EQ(calls("wmp put loadOptions").size(), 1);
    showWithFocusOnVideo();
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(library().store().favourites(1), std::vector<LibraryEntry>{locked});
    EXPECT_EQ(library().store().history(1), std::vector<LibraryEntry>{locked});

    // Playing row 1 puts 新闻 at the front of the history. Refilling the list then removes the row
    // of the locked channel.
    play(Section::StreamTv, 1);
    fill(Section::StreamTv, {{"别的", "http://127.0.0.1/s/3.ts"}});
    showWithFocusOnVideo();
    clearCalls();
    // Backspace returns to the previous history entry even though its row is gone. It restores the
    // title and the options, and the locked channel is at the front of the history again.
    QTest::keyClick(window->focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(window->windowTitle(), kPlayingCaption + locked.name);
    EXPECT_EQ(calls("wmp put loadOptions").size(), 1);
    EXPECT_EQ(library().store().history(1).front(), locked);
}

TEST_F(LibraryWindowTest, ShortcutEntryComesAfterTheDesignedEntries) {
    QMenu* menu = window->shell().menus().contextMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 3);
    // The designed entries end with "关于我们"; entries of other features may
    // come between, each group after its separator.
    const auto about = std::find_if(actions.begin(), actions.end(),
                                    [](const QAction* a) { return a->text() == "关于我们"; });
    ASSERT_NE(about, actions.end());
    // The designed group must be closed by a separator right after 关于我们.
    EXPECT_TRUE((*std::next(about))->isSeparator());
    // Its own group, after the designed entries (later features follow it).
    const auto keys = std::find_if(actions.begin(), actions.end(),
                                   [](const QAction* a) { return a->text() == "快捷键"; });
    ASSERT_NE(keys, actions.end());
    // Iterators of the same list compare by position, so this checks that 快捷键 comes after 关于我们 in
    // the menu.
    EXPECT_GT(keys, about);
    EXPECT_TRUE((*std::prev(keys))->isSeparator());
    (*keys)->trigger();
    ASSERT_EQ(ts.dialogs->messages().size(), 1);
    EXPECT_EQ(ts.dialogs->messages()[0].title, "快捷键");
    // The designed keys, and those of other features after them.
    const QString text = ts.dialogs->messages()[0].text;
    EXPECT_EQ(text, window->library().keys().shownKeyList());
    // The message starts with the first block of ZapKeys::keyList, the text before the first blank
    // line.
    EXPECT_TRUE(text.startsWith(ZapKeys::keyList().section(QStringLiteral("\r\n\r\n"), 0, 0)));
    // A line starting with "A" and a tab shows keys of another feature were appended.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nA\t")));
}

TEST_F(LibraryWindowTest, DamagedLibraryIsSetAsideWithAMessage) {
    // The window is destroyed first, so no open store holds the file while it is overwritten.
    window.reset();
    QFile f(libraryFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 'q' bytes are not a readable library.
    f.write(QByteArray(4096, 'q'));
    f.close();
    reopen();
    library().startUp();
    ASSERT_EQ(ts.dialogs->messages().size(), 1);
    EXPECT_EQ(ts.dialogs->messages()[0].title, "QUORVI提醒：");
    EXPECT_TRUE(ts.dialogs->messages()[0].text.startsWith("收藏和观看记录文件已损坏"));
    // After the damaged file is set aside, the store accepts new favourites.
    EXPECT_TRUE(library().store().addFavourite(0, {"a", "http://a"}));
}

TEST_F(LibraryWindowTest, PlayerWindowTakesTheKeysThatApplyToItsPlayer) {
    window->playInPlayerWindow("http://127.0.0.1/v/clip.mp4", "视频");
    QPointer<PlayerWindow> player = window->playerWindow();
    ASSERT_TRUE(player);
    // Volume 50 and position 30 s are what the player reports when M and Right read them.
    answer("wmp settings.volume", 50);
    answer("wmp controls.currentPosition", 30.0);
    clearCalls();
    for (int k : {Qt::Key_Space, Qt::Key_M, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return})
        QTest::keyClick(player, Qt::Key(k));
    // Five keys give three calls: Space plays, M mutes, and Right seeks 30 + 10 = 40 s. Down and
    // Return reach no engine here.
    EXPECT_EQ(calls(), (QStringList{"wmp call controls.play()", "wmp put settings.volume=0",
                                    "wmp put controls.currentPosition=40"}));
    clearCalls();
    // Unmuting restores the 50 read when M muted, not a fixed level.
    QTest::keyClick(player, Qt::Key_M);  // the volume it had
    EXPECT_EQ(calls(), (QStringList{"wmp put settings.volume=50"}));
    delete player;
}

// The player keys, on the FLV engine playing row 1 of three.
class KeysTest : public LibraryWindowTest {
  protected:
    void SetUp() override {
        fill(Section::HdTv, kHd);
        play(Section::HdTv, 1);
        // The movie stands at 1:40 of 10:00: the seek bar shows it whenever
        // the FLV texts are written.
        answer("flv qbfzsj", "10:00");
        answer("flv qbfsj", "01:40");
        answer("flv qbfsjwb", "01:40/10:00");
        // The range and value are in seconds, 600 for 10:00 and 100 for 1:40, and Right and Left
        // seek from this value.
        ui().快进滑块条->setRange(0, 600);
        ui().快进滑块条->setValue(100);
        showWithFocusOnVideo();
        clearCalls();
    }
    // Keys go to the focused widget, or to the window when nothing has focus.
    void key(int k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.get(), Qt::Key(k),
                        m);
    }
};

TEST_F(KeysTest, EachKeyMakesItsEngineCalls) {
    struct Case {
        const char* what;
        int key;
        QStringList expected;  // the calls made, without the engine starts' other calls
        const char* only;      // which calls to look at ("" all)
    };
    // The cases run in order, each from the state the one before left. Backspace goes back to h/2,
    // played before h/1. The volume starts at the slider's 100 and moves in steps of 5, and plus
    // stops at 100. Seeks are 10 s from the slider's 100.
    const Case cases[] = {
        {"Down: next row", Qt::Key_Down, {"flv call setVariable(flvurl,http://h/3)"}, "flvurl"},
        {"Down at the end: nothing", Qt::Key_Down, {}, "flvurl"},
        {"Up: previous row", Qt::Key_Up, {"flv call setVariable(flvurl,http://h/2)"}, "flvurl"},
        {"Up", Qt::Key_Up, {"flv call setVariable(flvurl,http://h/1)"}, "flvurl"},
        {"Backspace: the one before",
         Qt::Key_Backspace,
         {"flv call setVariable(flvurl,http://h/2)"},
         "flvurl"},
        {"Space on a stopped movie: play",
         Qt::Key_Space,
         {"flv call setVariable(playkz,play)"},
         ""},
        {"M: mute", Qt::Key_M, {"flv call setVariable(playvolume,0)"}, ""},
        {"M again: the slider's volume", Qt::Key_M, {"flv call setVariable(playvolume,100)"}, ""},
        {"minus", Qt::Key_Minus, {"flv call setVariable(playvolume,95)"}, ""},
        {"plus", Qt::Key_Plus, {"flv call setVariable(playvolume,100)"}, ""},
        {"plus at the top", Qt::Key_Plus, {"flv call setVariable(playvolume,100)"}, ""},
        {"Right: 10 s ahead", Qt::Key_Right, {"flv call setVariable(playkj,110)"}, ""},
        {"Left: 10 s back", Qt::Key_Left, {"flv call setVariable(playkj,100)"}, ""},
        {"Home: not a film", Qt::Key_Home, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearCalls();
        key(c.key);
        // With an empty filter every call is compared, so a stray call also fails the case.
        EXPECT_EQ(*c.only ? calls(c.only) : calls(), c.expected);
    }
    // Both sliders are back where they started, so the keys' volume and seek changes cancelled
    // out.
    EXPECT_EQ(ui().音量滑块条->value(), 100);
    EXPECT_EQ(ui().快进滑块条->value(), 100);

    // Space on a running movie pauses it (the movie takes "play" as a toggle).
    answer("flv qbfzt", 1);
    // These answers make the movie read as playing. Space still sends the same "play" variable.
    answer("flv flvbfzt", "NetStream.Buffer.Full");
    clearCalls();
    key(Qt::Key_Space);
    EXPECT_EQ(calls(), (QStringList{"flv call setVariable(playkz,play)"}));
    EXPECT_FALSE(ui().播放按钮->isHidden());

    // Enter and Esc: full screen on and off, and the keys still act there.
    key(Qt::Key_Return);
    EXPECT_TRUE(window->shell().modes().fullScreen());
    // Return only enters full screen; a second press leaves it on.
    key(Qt::Key_Return);
    EXPECT_TRUE(window->shell().modes().fullScreen());
    ui().节目列表框->setFocus();  // hidden in full screen: no list takes keys there
    clearCalls();
    key(Qt::Key_Down);
    // The last zap ended on row 1, so Down plays h/3, and the video area still takes the keys in
    // full screen.
    EXPECT_EQ(calls("flvurl"), (QStringList{"flv call setVariable(flvurl,http://h/3)"}));
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->shell().modes().fullScreen());
}

TEST_F(KeysTest, StreamsDoNotSeekAndFilmsStartFromTheBeginningWithHome) {
    fill(Section::StreamTv, {{"新闻综合", "http://s/1"}});
    play(Section::StreamTv, 0);
    showWithFocusOnVideo();
    clearCalls();
    // Left, Right and Home on a stream reach no engine.
    for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home}) key(k);
    EXPECT_EQ(calls(), QStringList());
    key(Qt::Key_Space);  // not playing: play
    EXPECT_EQ(calls(), (QStringList{"wmp call controls.play()"}));
    // Play state 3 makes the second Space pause instead of play.
    answer("wmp playState", 3);
    clearCalls();
    key(Qt::Key_Space);
    EXPECT_EQ(calls(), (QStringList{"wmp call controls.pause()"}));

    fill(Section::Films, {{"风暴来临", "http://f/1"}});
    play(Section::Films, 0);
    showWithFocusOnVideo();
    // The P2P answers describe the film at 50 s of 120 s, and one tick of each timer lets the
    // monitor and resume points read them.
    answer("p2p URL", "http://f/1");
    answer("p2p PlayState", 3);
    answer("p2p Duration", 120);
    answer("p2p Currentpos", 50);
    // One tick of the P2P monitor's timer.
    window->playback().monitor().tick();
    library().resume().tick();
    clearCalls();
    key(Qt::Key_Right);
    // Right seeks from the 50 s the monitor read, to 60.
    EXPECT_EQ(calls(), (QStringList{"p2p put Currentpos=60"}));
    clearCalls();
    key(Qt::Key_Home);
    EXPECT_EQ(calls(), (QStringList{"p2p put Currentpos=0"}));
}

TEST_F(KeysTest, DigitsPlayThatRowAfterThePause) {
    QList<QPair<QString, QString>> rows;
    // Fifteen rows, so the two-digit number 12 names a real row.
    for (int i = 1; i <= 15; ++i)
        rows.append({QString("台%1").arg(i), QString("http://h/%1").arg(i)});
    fill(Section::HdTv, rows);
    key(Qt::Key_1);
    key(Qt::Key_2);
    EXPECT_TRUE(library().keys().digitTimer().isActive());
    // The typed digits wait 1500 ms. Calling digitsDue runs what the timeout would do, without
    // waiting.
    EXPECT_EQ(library().keys().digitTimer().interval(), 1500);
    EXPECT_EQ(calls(), QStringList());
    // The digits 1 and 2 make row 12, which is index 11 and link h/12.
    library().keys().digitsDue();
    EXPECT_EQ(calls("flvurl"), (QStringList{"flv call setVariable(flvurl,http://h/12)"}));
    EXPECT_EQ(window->catalogue().programmeList(Section::HdTv).currentRow(), 11);
    // A row the list does not have: nothing.
    clearCalls();
    // Row 99 is past the 15 rows, so nothing plays, and the timer is stopped afterwards.
    for (int k : {Qt::Key_9, Qt::Key_9}) key(k);
    library().keys().digitsDue();
    EXPECT_EQ(calls(), QStringList());
    // The timer must not still run from the digits typed before the call to digitsDue.
    EXPECT_FALSE(library().keys().digitTimer().isActive());
}

TEST_F(KeysTest, FocusedListSliderAndButtonKeepTheirOwnKeys) {
    ProgrammeList& list = window->catalogue().programmeList(Section::HdTv);
    list.view()->show();
    list.view()->setFocus();
    list.setCurrentRow(0);
    // The focused list moves its own current row and makes no engine call.
    QTest::keyClick(list.view(), Qt::Key_Down);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(calls(), QStringList());

    QSlider* volume = ui().音量滑块条;
    volume->setFocus();
    QTest::keyClick(volume, Qt::Key_Left);
    // The slider's own step of 1 changes the volume from 100 to 99.
    EXPECT_EQ(volume->value(), 99);
    // The slider's own move sets the engine's volume, not a seek.
    EXPECT_EQ(calls(), (QStringList{"flv call setVariable(playvolume,99)"}));
    clearCalls();
    QTest::keyClick(volume, Qt::Key_M);
    EXPECT_EQ(calls(), QStringList());

    // A click on the video area gives the keys back.
    QTest::mouseClick(ui().遮掩标签, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(window->focusWidget(), ui().遮掩标签);
    QTest::keyClick(ui().遮掩标签, Qt::Key_Right);
    EXPECT_EQ(calls(), (QStringList{"flv call setVariable(playkj,110)"}));
}

}  // namespace
