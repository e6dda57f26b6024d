// The P2P player module loaded for real from the program's controls folder,
// playing films over HTTP and a local file through headless libmpv.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include "PlayerTestSupport.h"
#include "controls/Component.h"
#include "platform/Registry.h"

namespace quorvi {
namespace {

using test::MediaServer;
using test::waitUntil;

// Loads the P2P module through test::loadP2pModule and creates one player inside a shown 400x300
// host, keeping its dispatch in p_. SetUp fails outright, rather than skipping, when the media
// server has no media.
class P2pPlayerModule : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!MediaServer::instance().ok())
            FAIL() << "no test media: making it needs ffmpeg (Debian package ffmpeg, installed by "
                      "scripts/setup)";
        // Called before the module is loaded and the player is created; the options it returns are
        // not used here.
        test::testPlayerOptions();  // no sound device
        ASSERT_TRUE(test::loadP2pModule(library_, module_));
        host_ = std::make_unique<QWidget>();
        host_->resize(400, 300);
        host_->show();
        // create builds the player as a child of host_; without a dispatch there is nothing for
        // get, put and call to drive.
        instance_ = module_->create(host_.get());
        ASSERT_TRUE(instance_.dispatch);
        p_ = instance_.dispatch;
    }
    // The instance and the dispatch are released first, so nothing in the fixture still refers to
    // the player when the host is destroyed.
    void TearDown() override {
        instance_ = {};
        p_.reset();
        host_.reset();  // the player goes with its host; the library stays loaded
    }
    // QVariant::toInt turns an invalid or non-numeric answer into 0, so get() cannot tell an
    // unknown member from a zero.
    int get(const char* member) { return p_->get(QString::fromLatin1(member)).toInt(); }
    bool waitForState(int state, int timeoutMs = 15000) {
        return waitUntil([&] { return get("PlayState") == state; }, timeoutMs);
    }
    // As these tests read PlayState: 1 while opening, 2 paused, 3 playing, and 0 after the end,
    // after Stop or after a failure.
    void open(const QString& address) {
        p_->put(QStringLiteral("URL"), address);
        p_->call(QStringLiteral("play"));
    }

    // Declared before instance_ and p_, so the library is destroyed after them.
    QLibrary library_;
    const QuorviComponentModule* module_ = nullptr;
    std::unique_ptr<QWidget> host_;
    ComponentInstance instance_;
    DispatchPtr p_;
};

TEST_F(P2pPlayerModule, AnswersItsClsidAndFillsItsHost) {
    EXPECT_EQ(module_->abiVersion, kQuorviComponentAbi);
    EXPECT_EQ(QString::fromLatin1(module_->clsid),
              QStringLiteral("{F3D0D36F-23F8-4682-A195-74C92B03D4AF}"));
    ASSERT_NE(instance_.widget, nullptr);
    EXPECT_EQ(instance_.widget->parentWidget(), host_.get());
    // The widget sits at the host's origin and takes its full size; moving the host to x 207
    // changes only the widget's size.
    EXPECT_EQ(instance_.widget->geometry(), QRect(0, 0, 400, 300));
    host_->setGeometry(0, 0, 0, 0);
    EXPECT_EQ(instance_.widget->size(), QSize(0, 0));
    host_->setGeometry(207, 0, 709, 390);
    EXPECT_EQ(instance_.widget->geometry(), QRect(0, 0, 709, 390));

    // Nothing loaded: every read is 0 or empty.
    EXPECT_EQ(get("PlayState"), 0);
    EXPECT_EQ(get("Duration"), 0);
    EXPECT_EQ(get("Currentpos"), 0);
    EXPECT_EQ(get("get_DownPercent"), 0);
    EXPECT_EQ(p_->get(QStringLiteral("URL")).toString(), QString());
    EXPECT_EQ(p_->get(QStringLiteral("get_MainInfo")).toString(), QString());
}

TEST_F(P2pPlayerModule, PlaysAFilmOverHttp) {
    const QString film = MediaServer::instance().url(QStringLiteral("/film.mp4"));
    open(film);
    EXPECT_EQ(p_->get(QStringLiteral("URL")).toString(), film);
    EXPECT_EQ(get("PlayState"), 1);  // opening
    ASSERT_TRUE(waitForState(3));
    // Duration reads in whole seconds through get(), so the 6 s test film gives 6.
    EXPECT_EQ(get("Duration"), 6);
    ASSERT_TRUE(waitUntil([&] { return get("Currentpos") >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return get("get_DownPercent") == 100; }));
    EXPECT_EQ(get("get_BufferPercent"), 100);
    // get_MainInfo names the picture size as width×height, with a multiplication sign; 320×240
    // comes from the ffmpeg test source.
    EXPECT_TRUE(
        p_->get(QStringLiteral("get_MainInfo")).toString().contains(QStringLiteral("320×240")));

    p_->call(QStringLiteral("Pause"));
    EXPECT_EQ(get("PlayState"), 2);
    p_->call(QStringLiteral("play"));
    EXPECT_EQ(get("PlayState"), 3);

    // Putting Currentpos seeks; the read position then rises to 4 s or more.
    p_->put(QStringLiteral("Currentpos"), 4);
    ASSERT_TRUE(waitUntil([&] { return get("Currentpos") >= 4; }));
    p_->put(QStringLiteral("Volume"), 1);
    EXPECT_EQ(get("Volume"), 1);

    // The end of the film: state 0, everything fetched.
    ASSERT_TRUE(waitForState(0, 15000));
    EXPECT_EQ(get("get_DownPercent"), 100);

    // play again after the end starts the film over; Stop ends it at once.
    p_->call(QStringLiteral("play"));
    ASSERT_TRUE(waitForState(3));
    p_->call(QStringLiteral("Stop"));
    EXPECT_EQ(get("PlayState"), 0);
    EXPECT_EQ(get("Currentpos"), 0);
    EXPECT_EQ(p_->get(QStringLiteral("URL")).toString(), film);
}

// trickle.mp4 arrives in about three seconds; the share must rise without falling and show at
// least two values strictly between 0 and 100.
TEST_F(P2pPlayerModule, DownloadShareRisesDuringASlowFetch) {
    open(MediaServer::instance().url(QStringLiteral("/trickle.mp4")));
    std::vector<int> seen;
    const bool all = waitUntil(
        [&] {
            const int d = get("get_DownPercent");
            // Only changes are recorded, so a value read on several polls appears once.
            if (seen.empty() || seen.back() != d) seen.push_back(d);
            return d == 100;
        },
        40000);
    ASSERT_TRUE(all) << ::testing::PrintToString(seen);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << ::testing::PrintToString(seen);
    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](int d) { return d > 0 && d < 100; }), 2)
        << ::testing::PrintToString(seen);
}

// LocalFile takes a plain path; URL then reports that path, and the download share is already 100.
TEST_F(P2pPlayerModule, PlaysALocalFileFromTheFileDialog) {
    const QString path = MediaServer::instance().file(QStringLiteral("film.mp4"));
    p_->put(QStringLiteral("LocalFile"), path);
    p_->call(QStringLiteral("play"));
    ASSERT_TRUE(waitForState(3));
    EXPECT_EQ(get("get_DownPercent"), 100);
    EXPECT_EQ(get("Duration"), 6);
    EXPECT_EQ(p_->get(QStringLiteral("URL")).toString(), path);
}

TEST_F(P2pPlayerModule, UnplayableLinksLeaveItStopped) {
    const QString film = MediaServer::instance().file(QStringLiteral("film.mp4"));
    const QString cases[] = {
        QString(),
        film,  // a local path is played only when given as LocalFile
        QStringLiteral("file://") + film,
        QStringLiteral("av://lavfi:testsrc"),
        QStringLiteral("edl://") + film + QStringLiteral(",0,2"),
        QStringLiteral("relative/film.mp4"),
        MediaServer::instance().url(QStringLiteral("/missing.mp4")),
        MediaServer::instance().url(QStringLiteral("/page.mp4")),
    };
    // Each address, the empty one included, must settle at state 0 and still be there 200 ms
    // later; the last open checks that the player still plays.
    for (const QString& address : cases) {
        open(address);
        EXPECT_EQ(p_->get(QStringLiteral("URL")).toString(), address);  // exactly what was put
        EXPECT_TRUE(waitForState(0, 15000)) << address.toStdString();
        // The condition never holds, so this is a 200 ms wait.
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(get("PlayState"), 0) << address.toStdString();
    }
    open(MediaServer::instance().url(QStringLiteral("/short.mp4")));
    EXPECT_TRUE(waitForState(3));
}

TEST_F(P2pPlayerModule, KeepsTheValuesItIsGiven) {
    p_->put(QStringLiteral("Showcontrol"), 0);
    EXPECT_EQ(get("Showcontrol"), 0);
    p_->put(QStringLiteral("Showcontrol"), 1);
    EXPECT_EQ(get("Showcontrol"), 1);
    // URL is stored exactly as given: surrounding spaces, the pipe-separated form and the
    // non-Latin characters all read back unchanged.
    p_->put(QStringLiteral("URL"), QStringLiteral("  qvod://123|abc|电影.rmvb|  "));
    EXPECT_EQ(p_->get(QStringLiteral("URL")).toString(),
              QStringLiteral("  qvod://123|abc|电影.rmvb|  "));
    p_->put(QStringLiteral("Volume"), 250);
    EXPECT_EQ(get("Volume"), 100);
    // An unknown member gives an invalid QVariant, which get() would have shown as 0.
    EXPECT_FALSE(p_->get(QStringLiteral("NoSuchMember")).isValid());
    // A player whose host is gone answers empty, without failing.
    host_.reset();
    // With the host destroyed, p_ still answers: reads give an invalid value and the play call
    // must return without effect.
    EXPECT_FALSE(p_->get(QStringLiteral("PlayState")).isValid());
    p_->call(QStringLiteral("play"));
}

// The module can be taken away and put back: the registry entry and the
// install check follow the file, and a copy loads and plays from anywhere.
TEST(P2pPlayerInstall, ModuleCanBeRemovedAndPutBack) {
    // A controls folder in a temporary directory is given to a DesktopRegistry, so the install
    // check and the registry path value follow whether the module file is there.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("controls"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + QLatin1Char('/') + kP2pPlayerFileName;
    DesktopRegistry registry(folder);
    EXPECT_FALSE(QFile::exists(p2pPlayerFile(registry)));
    ASSERT_TRUE(QFile::copy(test::p2pModuleFile(), copy));
    EXPECT_TRUE(QFile::exists(p2pPlayerFile(registry)));
    // Loading the copy and resolving its quorvi_component_module entry shows that the module loads
    // from a folder other than the build's.
    QLibrary lib(copy);
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    EXPECT_NE(lib.resolve("quorvi_component_module"), nullptr);
    // After removal, both the install check and the registry path value read as absent; copying
    // the file back restores the path as this folder.
    ASSERT_TRUE(QFile::remove(copy));
    EXPECT_FALSE(QFile::exists(p2pPlayerFile(registry)));
    EXPECT_EQ(registry.readText(kP2pPlayerPathValue), QString());
    ASSERT_TRUE(QFile::copy(test::p2pModuleFile(), copy));
    EXPECT_EQ(registry.readText(kP2pPlayerPathValue), folder);
}

}  // namespace
}  // namespace quorvi
