// The `hwdec` setting reaches libmpv, and the demo site's programmes play
// with the default choice (auto-safe: software on a machine without a
// graphics card) and with decoding in software only.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "controls/mpv/MpvCore.h"
#include "platform/Settings.h"
#include "platform/VideoSettings.h"
#include "support/DemoSiteSuite.h"
#include "support/QuietPlayer.h"
#include "support/TestServices.h"

namespace quorvi::test {
namespace {

class HardwareDecodingTest : public DemoSiteSuite {
  protected:
    // Clears the variable so a hwdec choice left in the environment reaches no later test.
    void TearDown() override { qunsetenv("QUORVI_MPV_HWDEC"); }
};

TEST_F(HardwareDecodingTest, ProgrammePlaysWithEachChoice) {
    // Each choice gets its own MpvCore, and the trace labels any failure with the choice.
    for (const QString& choice : {QStringLiteral("auto-safe"), QStringLiteral("no")}) {
        SCOPED_TRACE(choice.toStdString());
        MpvOptions options = testPlayerOptions();
        options.hwdec = choice;
        MpvCore core(options);
        ASSERT_TRUE(core.isValid());
        // Reading the property back from libmpv shows the option reached it unchanged.
        EXPECT_EQ(core.propertyText("hwdec"), choice);
        bool restarted = false;
        QObject::connect(&core, &MpvCore::playbackRestarted, [&] { restarted = true; });
        core.load(site_->url("/media/hd/news.flv"));
        // Both a restart and more than half a second of play are needed, up to 30 s.
        ASSERT_TRUE(waitUntil([&] { return restarted && core.timePos() > 0.5; }, 30000));
        EXPECT_GT(core.videoWidth(), 0);
        // No graphics card here: whatever was chosen, the frames were decoded.
        const QString used = core.propertyText("hwdec-current");
        EXPECT_TRUE(used.isEmpty() || used == QStringLiteral("no")) << used.toStdString();
        // Stops playback before the core is destroyed at the end of the iteration.
        core.stop();
    }
}

TEST_F(HardwareDecodingTest, ProgramChoiceReachesEveryPlayerAndRefusesOddValues) {
    qunsetenv("QUORVI_MPV_HWDEC");
    EXPECT_EQ(MpvOptions().hwdec, QStringLiteral("auto-safe"));
    // The default is process-wide: later MpvOptions, forThisProcess and testPlayerOptions all
    // carry it.
    EXPECT_TRUE(MpvOptions::setDefaultHwdec(QStringLiteral("no")));
    EXPECT_EQ(MpvOptions::forThisProcess().hwdec, QStringLiteral("no"));
    MpvCore core(testPlayerOptions());
    EXPECT_EQ(core.propertyText("hwdec"), QStringLiteral("no"));
    // Each refused value leaves the earlier default "no" in place, as the next check shows.
    for (const char* odd : {"", "auto safe", "no;ao=alsa", "--hwdec=yes", "Vaapi"})
        EXPECT_FALSE(MpvOptions::setDefaultHwdec(QString::fromLatin1(odd))) << odd;
    EXPECT_EQ(MpvOptions().hwdec, QStringLiteral("no"));
    // A comma list of names is accepted, and it stays the default for the rest of the process.
    EXPECT_TRUE(MpvOptions::setDefaultHwdec(QStringLiteral("vaapi-copy,auto-safe")));
}

TEST_F(HardwareDecodingTest, SettingsFileChoosesIt) {
    QTemporaryDir home;
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    // With no settings file in the empty directory, hwdecSetting falls back to auto-safe.
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    EXPECT_EQ(hwdecSetting(), QStringLiteral("auto-safe"));
    // QFile::open creates no directories, so the quorvi folder is made first.
    QDir(home.path()).mkpath(QStringLiteral("quorvi"));
    QFile file(Settings::settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[video]\nhwdec=no\n");
    file.close();
    EXPECT_EQ(hwdecSetting(), QStringLiteral("no"));
    qputenv("XDG_CONFIG_HOME", before);
}

}  // namespace
}  // namespace quorvi::test
