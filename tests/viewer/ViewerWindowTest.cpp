// The viewer's choices in the real MainWindow with the real media player on
// the demo site's film of two sound tracks: the context menu's "音轨",
// "字幕", "音量均衡" and "画面比例", the keys A and S, and the choices found
// again when the channel plays after a restart.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/MainMenus.h"
#include "app/WindowShell.h"
#include "controls/Clsid.h"
#include "controls/ComponentRegistry.h"
#include "features/viewer/ViewerFeatures.h"
#include "hosting/EngineChoices.h"
#include "hosting/QvodControl.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "support/DialogsDouble.h"
#include "support/MainWindowSuite.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

using Kind = MediaTrack::Kind;
const QString kList = QStringLiteral("http://lists.example/family.m3u");

class ViewerWindowTest : public MainWindowSuite {
  protected:
    void SetUp() override {
        MainWindowSuite::SetUp();
        if (HasFatalFailure()) return;
        open();
    }

    ViewerFeatures& viewer() { return window->viewer(); }
    QString film() const { return site_->url("/media/film/duet.mkv"); }
    EngineChoices engine() {
        return EngineChoices(EngineChoices::surfaceUnder(window->playback().playingEngineHost()));
    }
    int selected(Kind kind) {
        for (const MediaTrack& t : viewer().tracks(kind))
            if (t.selected) return t.id;
        return 0;
    }
    // Plays the film as a channel of a list and waits until its kept
    // choices were chosen.
    ::testing::AssertionResult playFilm(const QString& name = QStringLiteral("双语演示片")) {
        QSignalSpy applied(&viewer(), &ViewerFeatures::choicesApplied);
        window->playback().activation().activate(ProgrammeActivation::StreamTv, name, film(), {},
                                                 kList);
        if (!waitUntil([&] { return applied.count() > 0; }, 15000))
            return ::testing::AssertionFailure() << "the film's tracks never came";
        if (viewer().tracks(Kind::Audio).size() != 2)
            return ::testing::AssertionFailure() << "not two sound tracks";
        return ::testing::AssertionSuccess();
    }
    QMenu* submenu(const QString& text) {
        for (QAction* a : window->shell().menus().contextMenu()->actions())
            if (a->text() == text && a->menu()) {
                emit a->menu()->aboutToShow();
                return a->menu();
            }
        return nullptr;
    }
    QAction* item(QMenu* menu, const QString& text) {
        if (!menu) return nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    QStringList texts(QMenu* menu) {
        QStringList out;
        if (!menu) return out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-")
                                     : a->text() + (a->isChecked() ? QStringLiteral(" *") : ""));
        return out;
    }
};

}  // namespace

TEST_F(ViewerWindowTest, TheMenusListTheTracksAndTheChosenLanguageIsUsedOnTheNextStart) {
    // Nothing plays: the lists say so.
    EXPECT_EQ(texts(submenu("音轨")), QStringList{"无"});
    EXPECT_FALSE(item(submenu("音轨"), "无")->isEnabled());
    ASSERT_TRUE(playFilm());
    EXPECT_EQ(texts(submenu("音轨")), (QStringList{"国语 (chi) *", "English (eng)"}));
    EXPECT_EQ(texts(submenu("字幕")), (QStringList{"关闭 *", "中文字幕 (chi)", "-", "加载字幕…"}));

    item(submenu("音轨"), "English (eng)")->trigger();
    item(submenu("字幕"), "中文字幕 (chi)")->trigger();
    ASSERT_TRUE(
        waitUntil([&] { return selected(Kind::Audio) == 2 && selected(Kind::Subtitle) == 1; }));
    EXPECT_EQ(texts(submenu("音轨")), (QStringList{"国语 (chi)", "English (eng) *"}));
    // The player opening the stream again by itself (as a reconnect does)
    // keeps the chosen tracks.
    QSignalSpy applied(&viewer(), &ViewerFeatures::choicesApplied);
    window->playback().mediaPlayer().setUrl(film());
    ASSERT_TRUE(waitUntil([&] { return applied.count() > 0; }, 15000));
    EXPECT_TRUE(
        waitUntil([&] { return selected(Kind::Audio) == 2 && selected(Kind::Subtitle) == 1; }));

    // A restart: the channel's sound and subtitles come back as chosen.
    close();
    open();
    ASSERT_TRUE(playFilm());
    EXPECT_TRUE(waitUntil([&] {
        return selected(Kind::Audio) == 2 && selected(Kind::Subtitle) == 1;
    })) << selected(Kind::Audio)
        << " " << selected(Kind::Subtitle);
    // Subtitles switched off are kept off.
    item(submenu("字幕"), "关闭")->trigger();
    ASSERT_TRUE(waitUntil([&] { return selected(Kind::Subtitle) == 0; }));
    close();
    open();
    ASSERT_TRUE(playFilm());
    EXPECT_TRUE(waitUntil([&] { return selected(Kind::Audio) == 2; }));
    EXPECT_EQ(selected(Kind::Subtitle), 0);

    // Another channel of the same list keeps its own default.
    ASSERT_TRUE(playFilm(QStringLiteral("另一个频道")));
    EXPECT_EQ(selected(Kind::Audio), 1);
}

TEST_F(ViewerWindowTest, KeysAAndSGoToTheNextTrackAndSayWhich) {
    ASSERT_TRUE(playFilm());
    // The keys act with the focus on the video area.
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* w = window->ui().遮掩标签;
    w->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(window->focusWidget(), w);
    // What the keys said (the player's own status texts may follow at once).
    QStringList said;
    QObject::connect(window->ui().状态标签, &QLineEdit::textChanged, window.get(),
                     [&said](const QString& t) { said << t; });
    QTest::keyClick(w, Qt::Key_A);
    ASSERT_TRUE(waitUntil([&] { return selected(Kind::Audio) == 2; }));
    EXPECT_TRUE(said.contains("音轨：English (eng)")) << said.join('|').toStdString();
    QTest::keyClick(w, Qt::Key_A);
    ASSERT_TRUE(waitUntil([&] { return selected(Kind::Audio) == 1; }));
    QTest::keyClick(w, Qt::Key_S);
    ASSERT_TRUE(waitUntil([&] { return selected(Kind::Subtitle) == 1; }));
    EXPECT_TRUE(said.contains("字幕：中文字幕 (chi)")) << said.join('|').toStdString();
    QTest::keyClick(w, Qt::Key_S);
    ASSERT_TRUE(waitUntil([&] { return selected(Kind::Subtitle) == 0; }));
    EXPECT_TRUE(said.contains("字幕：关闭")) << said.join('|').toStdString();

    // "加载字幕…" takes a file through the file dialog.
    QTemporaryDir dir;
    QFile srt(dir.filePath("mine.srt"));
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write("1\n00:00:00,000 --> 00:10:00,000\n你好\n\n");
    srt.close();
    ts.dialogs->answerFile(srt.fileName());
    item(submenu("字幕"), "加载字幕…")->trigger();
    ASSERT_EQ(ts.dialogs->asked().size(), 1);
    EXPECT_EQ(ts.dialogs->asked()[0].kind, DialogsDouble::Asked::OpenFile);
    ASSERT_TRUE(waitUntil([&] { return selected(Kind::Subtitle) == 2; }));
    EXPECT_EQ(window->ui().状态标签->text(), "已加载字幕：mine.srt");
}

TEST_F(ViewerWindowTest, LoudnessSwitchesDuringPlayWithoutANewLoadAndIsKept) {
    ASSERT_TRUE(playFilm());
    MediaPlayer& player = window->playback().mediaPlayer();
    QSignalSpy opens(&player, &MediaPlayer::openStateChange);
    const int requests = site_->accessLog().filter("/media/film/duet.mkv").size();
    QAction* loudness = nullptr;
    for (QAction* a : window->shell().menus().contextMenu()->actions())
        if (a->text() == "音量均衡") loudness = a;
    ASSERT_TRUE(loudness);
    emit window->shell().menus().contextMenu()->aboutToShow();
    EXPECT_FALSE(loudness->isChecked());

    loudness->trigger();
    EXPECT_EQ(engine().audioFilter(), QString::fromLatin1(kLoudnessFilter));
    emit window->shell().menus().contextMenu()->aboutToShow();
    EXPECT_TRUE(loudness->isChecked());
    loudness->trigger();
    EXPECT_TRUE(engine().audioFilter().isEmpty());
    loudness->trigger();
    QTest::qWait(500);
    // The film went on playing: the player neither opened it again nor fetched it anew.
    EXPECT_EQ(opens.count(), 0);
    EXPECT_EQ(site_->accessLog().filter("/media/film/duet.mkv").size(), requests);
    EXPECT_EQ(player.playState(), 3);

    // Kept for every programme, after a restart too.
    close();
    open();
    ASSERT_TRUE(viewer().loudness());
    ASSERT_TRUE(playFilm(QStringLiteral("另一个频道")));
    EXPECT_EQ(engine().audioFilter(), QString::fromLatin1(kLoudnessFilter));
}

TEST_F(ViewerWindowTest, ThePictureShapeIsKeptPerChannel) {
    ASSERT_TRUE(playFilm());
    EXPECT_EQ(texts(submenu("画面比例")),
              (QStringList{"自动 *", "4:3", "16:9", "拉伸", "裁剪填满"}));
    item(submenu("画面比例"), "4:3")->trigger();
    EXPECT_EQ(engine().pictureShape(), PictureShape::Ratio4x3);
    EXPECT_EQ(texts(submenu("画面比例")),
              (QStringList{"自动", "4:3 *", "16:9", "拉伸", "裁剪填满"}));

    // Another channel has its own shape; the first gets its own back.
    ASSERT_TRUE(playFilm(QStringLiteral("另一个频道")));
    EXPECT_EQ(engine().pictureShape(), PictureShape::Auto);
    close();
    open();
    ASSERT_TRUE(playFilm());
    EXPECT_EQ(engine().pictureShape(), PictureShape::Ratio4x3);
    EXPECT_EQ(viewer().shape(), PictureShape::Ratio4x3);
}

TEST_F(ViewerWindowTest, TheFilmSectionsPlayerOffersTheSameChoices) {
    // The P2P player is a module of its own; its surface answers by name too.
    ASSERT_TRUE(ts.services.components->isRegistered(kQvodPlayerClsid)) << "P2P module not built";
    QSignalSpy applied(&viewer(), &ViewerFeatures::choicesApplied);
    window->playback().activation().activate(ProgrammeActivation::Films,
                                             QStringLiteral("双语演示片"), film());
    ASSERT_TRUE(waitUntil([&] { return applied.count() > 0; }, 15000));
    EXPECT_EQ(window->playback().playingEngineHost(), window->state().qvodControl.GetHostWindow());
    EXPECT_EQ(texts(submenu("音轨")), (QStringList{"国语 (chi) *", "English (eng)"}));
    item(submenu("音轨"), "English (eng)")->trigger();
    ASSERT_TRUE(waitUntil([&] { return selected(Kind::Audio) == 2; }));
    item(submenu("画面比例"), "裁剪填满")->trigger();
    EXPECT_EQ(engine().pictureShape(), PictureShape::Fill);
    EXPECT_EQ(viewer().store().choice(ViewerFeatures::channelKey(2, {}, film(), {})),
              (ChannelChoice{"eng", {}, false, PictureShape::Fill}));
}
