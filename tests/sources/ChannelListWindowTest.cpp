// The user's channel lists in the real MainWindow against the demo site:
// added through the menu, their groups as rows of the stream section, a
// channel played (the Referer-locked one too), channels that need their
// headers played again from ★ 我的收藏 and ★ 最近观看 after a restart, the
// saved copy when the address fails, removal after a question, and what bad
// input says.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <string>

#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "app/MenuCommands.h"
#include "app/SectionButtons.h"
#include "app/WindowShell.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "features/channels/ChannelListRows.h"
#include "features/library/LibraryFeatures.h"
#include "library/Favourites.h"
#include "library/LibraryRows.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "sources/ChannelLists.h"
#include "support/MainWindowSuite.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

constexpr int kDesignedStreamRows = 34;

class ChannelListWindowTest : public MainWindowSuite {
  protected:
    void SetUp() override {
        MainWindowSuite::SetUp();
        if (HasFatalFailure()) return;
        open();
    }

    QListWidget* categories() const { return window->ui().流媒体地区列表框; }
    ProgrammeList& programmes() { return window->catalogue().programmeList(Section::StreamTv); }
    // The channel lists' rows; they follow the designed categories directly.
    QStringList addedRows() const {
        QStringList out;
        for (int i = kDesignedStreamRows; i < categories()->count(); ++i)
            if (ChannelListRows::owns(categories()->item(i))) out << categories()->item(i)->text();
        return out;
    }
    // Every row after the designed categories.
    QStringList rowsAfterDesigned() const {
        QStringList out;
        for (int i = kDesignedStreamRows; i < categories()->count(); ++i)
            out << categories()->item(i)->text();
        return out;
    }
    QStringList programmeNames() {
        QStringList out;
        for (int i = 0; i < programmes().rowCount(); ++i) out << programmes().text(i, 1);
        return out;
    }
    QString status() const { return window->ui().状态标签->text(); }
    // Waits until the programme list has been filled from a channel list.
    bool waitShown() {
        int shown = 0;
        const auto c = QObject::connect(&window->channelListRows(), &ChannelListRows::channelsShown,
                                        window.get(), [&shown] { ++shown; });
        const bool ok = waitUntil([&] { return shown > 0; }, 10000);
        QObject::disconnect(c);
        return ok;
    }
    void doubleClick(int position) {
        emit categories()->itemDoubleClicked(categories()->item(position));
    }
    bool logged(const QString& line) const { return site_->accessLog().contains(line); }
};

TEST_F(ChannelListWindowTest, AddedThroughTheMenuItsGroupsBecomeRowsAndTheLockedChannelPlays) {
    const QString address = site_->url("/iptv/index.m3u");
    ts.dialogs->answerInput(address);
    window->shell().commands().run(MenuCommand::AddChannelList);
    ASSERT_EQ(ts.dialogs->asked().size(), 1);
    EXPECT_EQ(ts.dialogs->asked()[0].input.title, "QUORVI网络电影电视-添加频道列表");
    ASSERT_TRUE(waitShown()) << status().toStdString();

    // Groups in first-appearance order after the designed categories, the
    // first one chosen and listed.
    EXPECT_EQ(rowsAfterDesigned(),
              (QStringList{"★新闻", "★综合", "★体育", "★广播", "★ 我的收藏", "★ 最近观看"}));
    EXPECT_EQ(categories()->item(kDesignedStreamRows)->toolTip(), "index");
    EXPECT_EQ(categories()->currentRow(), kDesignedStreamRows);
    EXPECT_EQ(programmeNames(), (QStringList{"演示新闻台", "新闻直播间"}));
    EXPECT_EQ(programmes().text(0, 2), site_->url("/live/news.ts"));
    EXPECT_EQ(status(), "频道列表：2 个频道");

    // Choosing a row writes the list's address; the relative link was resolved.
    categories()->setCurrentRow(kDesignedStreamRows + 1);
    EXPECT_EQ(window->ui().地址编辑框->text(), address);
    doubleClick(kDesignedStreamRows + 1);
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(programmeNames(), QStringList{"都市频道"});
    EXPECT_EQ(programmes().text(0, 2), site_->url("/live/city.ts"));

    // The Referer-locked channel plays with its own options in the stream engine.
    doubleClick(kDesignedStreamRows + 2);
    ASSERT_TRUE(waitShown());
    ASSERT_EQ(programmeNames(), (QStringList{"体育频道", "加密体育"}));
    programmes().setCurrentRow(1);
    window->playback().activation().activate(ProgrammeActivation::StreamTv);
    EXPECT_EQ(window->windowTitle(), "QUORVI网络电影电视 V1.7  正在播放：加密体育");
    EXPECT_TRUE(window->ui().选择框3->isChecked());
    ASSERT_TRUE(waitUntil([&] { return logged("GET /iptv/locked/sport.ts 200"); }, 10000))
        << site_->accessLog().join('\n').toStdString();

    // The options held for that load only: the same link given without them
    // is refused by the server.
    window->playback().activation().activate(ProgrammeActivation::StreamTv, "again",
                                             programmes().text(1, 2));
    EXPECT_TRUE(waitUntil([&] { return logged("GET /iptv/locked/sport.ts 403"); }, 10000));
}

// Each channel of the forms list is served only with the headers its form
// gives: kept as a favourite and in the history, it plays the same way after
// a restart.
TEST_F(ChannelListWindowTest, ChannelsThatNeedTheirHeadersPlayFromTheStarRowsAfterARestart) {
    window->channelListRows().addAndShow(QUrl(site_->url("/iptv/forms.m3u")));
    ASSERT_TRUE(waitShown()) << status().toStdString();
    ASSERT_EQ(programmes().rowCount(), 5);
    QStringList served;  // the access log's line of each channel's good answer
    for (int row = 0; row < 5; ++row)
        served << "GET " + QUrl(programmes().text(row, 2)).path() + " 200";
    // Plays each row of the stream list and waits for its channel's answer.
    auto playEach = [&](const char* from) {
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(from + (" row " + std::to_string(row)));
            const qsizetype before = site_->accessLog().count(served[row]);
            programmes().setCurrentRow(row);
            window->playback().activation().activate(ProgrammeActivation::StreamTv);
            EXPECT_TRUE(
                waitUntil([&] { return site_->accessLog().count(served[row]) > before; }, 10000))
                << site_->accessLog().join('\n').toStdString();
        }
    };
    playEach("the list");
    Favourites& favourites = window->library().favourites();
    for (int row = 0; row < 5; ++row) favourites.toggle(1, favourites.entryAt(1, row));

    close();
    open();
    for (const QString& caption : {kFavouritesRowText, kRecentRowText}) {
        const QList<QListWidgetItem*> found = categories()->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        emit categories()->itemDoubleClicked(found.first());
        ASSERT_EQ(programmes().rowCount(), 5) << caption.toStdString();
        // The history is newest first: its rows in the list's order again.
        if (caption == kRecentRowText) std::reverse(served.begin(), served.end());
        playEach(caption.toUtf8().constData());
    }
}

TEST_F(ChannelListWindowTest, AFailingAddressKeepsTheSavedCopyAcrossRestarts) {
    QTemporaryDir root;
    QFile list(root.filePath("home.m3u"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(
        "#EXTM3U\n#EXTINF:-1,One\nhttp://127.0.0.1:9/1.ts\n#EXTINF:-1,Two\n"
        "http://127.0.0.1:9/2.ts\n");
    list.close();
    auto own = std::make_unique<DemoSite>(root.path());
    ASSERT_TRUE(own->isRunning()) << own->error().toStdString();
    const QString address = own->url("/home.m3u");

    window->channelListRows().addAndShow(QUrl(address));
    ASSERT_TRUE(waitShown()) << status().toStdString();
    EXPECT_EQ(addedRows(), QStringList{"★home"});
    window->channelLists().waitForWrites();

    // The address stops answering: 刷新 keeps the entries and says so.
    own.reset();
    window->ui().按钮6->click();
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(programmeNames(), (QStringList{"One", "Two"}));
    EXPECT_EQ(status(), "无法连接频道列表的地址，正在显示保存的副本");

    // A new run shows the kept row and reads the saved copy.
    close();
    open();
    EXPECT_EQ(addedRows(), QStringList{"★home"});
    doubleClick(kDesignedStreamRows);
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(programmeNames(), (QStringList{"One", "Two"}));

    // Removal asks first; "否" keeps the list, "是" removes it and its copy.
    ts.dialogs->answerMessage(MsgResult::No);
    window->channelListRows().remove(categories()->item(kDesignedStreamRows));
    EXPECT_EQ(addedRows(), QStringList{"★home"});
    ts.dialogs->answerMessage(MsgResult::Yes);
    window->channelListRows().remove(categories()->item(kDesignedStreamRows));
    EXPECT_TRUE(addedRows().isEmpty());
    EXPECT_EQ(ts.dialogs->messages().last().text, "确定删除频道列表“home”吗？");
    window->channelLists().waitForWrites();
    EXPECT_TRUE(QDir(data.filePath("quorvi/channel-lists")).entryList(QDir::Files).isEmpty());
}

TEST_F(ChannelListWindowTest, BadInputAddsNothingAndSaysWhy) {
    const struct {
        QString address;
        const char* status;
    } cases[] = {
        {site_->url("/mmszhongyang.html"), "地址返回的是网页，不是频道列表"},
        {site_->url("/iptv/missing.m3u"), "频道列表下载失败（HTTP 404）"},
        {site_->url("/iptv/big.m3u?entries=0"), "频道列表里没有频道"},
        {"ftp://127.0.0.1/list.m3u", "只能打开 http/https 地址或本地文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        window->channelListRows().addAndShow(QUrl(c.address));
        EXPECT_TRUE(waitUntil([&] { return status() == QString::fromUtf8(c.status); }, 10000))
            << status().toStdString();
    }
    EXPECT_TRUE(addedRows().isEmpty());
    EXPECT_TRUE(window->channelLists().lists().isEmpty());

    // A list of only unplayable entries is shown and reported.
    QTemporaryDir dir;
    QFile file(dir.filePath("local.m3u"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n#EXTINF:-1,Passwords\n/etc/passwd\n#EXTINF:-1,Script\njavascript:x\n");
    file.close();
    window->channelListRows().addAndShow(QUrl::fromLocalFile(file.fileName()));
    ASSERT_TRUE(waitShown());
    EXPECT_EQ(programmeNames(), (QStringList{"Passwords", "Script"}));
    EXPECT_EQ(status(), "频道列表里没有可播放的频道");
}

}  // namespace
}  // namespace quorvi::test
