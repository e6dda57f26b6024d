// The tracks, loudness and picture shape of a real libmpv player playing the
// demo site's media: the track lists as the player reads them, a choice
// taking effect in the medium that plays (never a new load), and each new
// medium starting with its own default tracks.

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include "controls/mpv/MpvCore.h"
#include "controls/mpv/PlayerSurface.h"
#include "hosting/EngineChoices.h"
#include "support/DemoSiteSuite.h"
#include "support/QuietPlayer.h"
#include "support/TestServices.h"

using namespace quorvi;
using namespace quorvi::test;

namespace {

using Kind = MediaTrack::Kind;

// Renders each track as its kind, id, language and title, adding " *" when selected and " ext"
// when external, and ends each with "; ". Two lists then compare as one string, and a failed
// EXPECT prints readable text; the codec is not shown.
std::string show(const std::vector<MediaTrack>& tracks) {
    std::string out;
    for (const MediaTrack& t : tracks)
        out += (trackKindName(t.kind) + QLatin1Char(' ') + QString::number(t.id) +
                QLatin1Char(' ') + t.language + QLatin1Char(' ') + t.title +
                (t.selected ? QStringLiteral(" *") : QString()) +
                (t.external ? QStringLiteral(" ext") : QString()) + QStringLiteral("; "))
                   .toStdString();
    return out;
}

// Returns the first track matching both kind and id, or nullptr when none does.
const MediaTrack* find(const std::vector<MediaTrack>& tracks, Kind kind, int id) {
    for (const MediaTrack& t : tracks)
        if (t.kind == kind && t.id == id) return &t;
    return nullptr;
}

// Returns the id of the first selected track of that kind, or 0 when none is selected, so 0 reads
// as "off", the same id selectTrack uses to switch subtitles off.
int selected(const std::vector<MediaTrack>& tracks, Kind kind) {
    for (const MediaTrack& t : tracks)
        if (t.kind == kind && t.selected) return t.id;
    return 0;
}

// Each test gets a fresh 320x180 host with a PlayerSurface on a new MpvCore built from
// testPlayerOptions(); the tests find it again through EngineChoices::surfaceUnder(&host).
class EngineTracksTest : public DemoSiteSuite {
  protected:
    void SetUp() override {
        DemoSiteSuite::SetUp();
        // A base SetUp that failed fatally (the demo site did not come up) stops here, before any
        // player is made.
        if (HasFatalFailure()) return;
        host.resize(320, 180);
        surface = new PlayerSurface(&host, std::make_shared<MpvCore>(testPlayerOptions()));
        // When libmpv could not be loaded, the failure message names the package that provides it.
        ASSERT_TRUE(surface->core().isValid()) << "libmpv (Debian package libmpv2)";
    }

    // Plays a path of the site until its tracks are listed and it runs.
    // (The medium before it is gone once this one started.)
    ::testing::AssertionResult play(const QString& path) {
        MpvCore& core = surface->core();
        // The spy exists before load() so a fileStarted emitted during loading is still counted.
        QSignalSpy started(&core, &MpvCore::fileStarted);
        core.load(site_->url(path));
        // True once any track is marked selected; tracks that are listed but not yet chosen do not
        // count as ready.
        const auto chosen = [&] {
            for (const MediaTrack& t : core.tracks())
                if (t.selected) return true;
            return false;
        };
        // Waits up to 15000 ms for all three conditions; it returns a failure naming the path
        // instead of asserting, so the caller's ASSERT_TRUE stops the test and reports the path.
        if (!waitUntil([&] { return started.count() > 0 && core.isLoaded() && chosen(); }, 15000))
            return ::testing::AssertionFailure() << "no tracks of " << path.toStdString();
        return ::testing::AssertionSuccess();
    }

    QWidget host;
    PlayerSurface* surface = nullptr;
};

// A demo-site path and the tracks expected from it, in the player's order.
struct TrackListCase {
    const char* path;
    std::vector<MediaTrack> tracks;
};

// Builds an expected track; external is left at its default and codec is left empty.
MediaTrack track(Kind kind, int id, const char* language, const char* title, bool selected) {
    MediaTrack t;
    t.kind = kind;
    t.id = id;
    t.language = QString::fromUtf8(language);
    t.title = QString::fromUtf8(title);
    t.selected = selected;
    return t;
}

}  // namespace

TEST_F(EngineTracksTest, TrackListsOfTheDemoMedia) {
    const TrackListCase cases[] = {
        {"/media/film/duet.mkv",
         {track(Kind::Video, 1, "", "", true), track(Kind::Audio, 1, "chi", "国语", true),
          track(Kind::Audio, 2, "eng", "English", false),
          track(Kind::Subtitle, 1, "chi", "中文字幕", false)}},
        {"/live/news.ts",
         {track(Kind::Video, 1, "", "", true), track(Kind::Audio, 1, "", "", true)}},
    };
    for (const TrackListCase& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(play(QString::fromUtf8(c.path)));
        std::vector<MediaTrack> got = surface->core().tracks();
        for (MediaTrack& t : got) t.codec.clear();
        EXPECT_EQ(show(got), show(c.tracks));
        // The same list crosses the surface's by-name interface.
        std::vector<MediaTrack> named = EngineChoices(EngineChoices::surfaceUnder(&host)).tracks();
        for (MediaTrack& t : named) t.codec.clear();
        EXPECT_EQ(named, got);
    }
}

TEST_F(EngineTracksTest, AChoiceTakesEffectInThePlayingMediumAndTheNextStartsWithItsDefaults) {
    ASSERT_TRUE(play("/media/film/duet.mkv"));
    MpvCore& core = surface->core();
    EngineChoices engine(EngineChoices::surfaceUnder(&host));
    QSignalSpy started(&core, &MpvCore::fileStarted);
    EXPECT_TRUE(engine.selectTrack(Kind::Audio, 2));
    EXPECT_TRUE(engine.selectTrack(Kind::Subtitle, 1));
    ASSERT_TRUE(waitUntil([&] {
        return selected(core.tracks(), Kind::Audio) == 2 &&
               selected(core.tracks(), Kind::Subtitle) == 1;
    })) << show(core.tracks());
    // The player's own property confirms that audio track 2 is the "eng" one.
    EXPECT_EQ(core.propertyText("current-tracks/audio/lang"), "eng");
    // Id 0 switches subtitles off.
    EXPECT_TRUE(engine.selectTrack(Kind::Subtitle, 0));
    ASSERT_TRUE(waitUntil([&] { return selected(core.tracks(), Kind::Subtitle) == 0; }));
    EXPECT_EQ(started.count(), 0);

    // Played again, the medium starts with its own default sound.
    ASSERT_TRUE(engine.selectTrack(Kind::Audio, 2));
    ASSERT_TRUE(waitUntil([&] { return selected(core.tracks(), Kind::Audio) == 2; }));
    ASSERT_TRUE(play("/media/film/duet.mkv"));
    ASSERT_TRUE(waitUntil([&] { return selected(core.tracks(), Kind::Audio) != 0; }));
    EXPECT_EQ(selected(core.tracks(), Kind::Audio), 1) << show(core.tracks());
}

TEST_F(EngineTracksTest, ASubtitleFileIsAddedAndChosenOnlyWhenItIsALocalFile) {
    ASSERT_TRUE(play("/media/film/duet.mkv"));
    MpvCore& core = surface->core();
    EngineChoices engine(EngineChoices::surfaceUnder(&host));
    QTemporaryDir dir;
    // The space and ampersand in the name check that the path is passed through unchanged.
    const QString file = dir.filePath("extra & more.srt");
    QFile srt(file);
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write("1\n00:00:00,000 --> 00:10:00,000\nHello\n\n");
    srt.close();
    // Refused in turn: a file that does not exist, a bare relative name, a directory, and a URL.
    for (const QString& refused : {dir.filePath("missing.srt"), QStringLiteral("extra.srt"),
                                   dir.path(), site_->url("/media/film/duet.mkv")})
        EXPECT_FALSE(engine.addSubtitleFile(refused)) << refused.toStdString();
    EXPECT_TRUE(engine.addSubtitleFile(file));
    // The file becomes subtitle id 2, after the embedded id 1, and must be selected and marked
    // external.
    ASSERT_TRUE(waitUntil([&] {
        const MediaTrack* added = find(core.tracks(), Kind::Subtitle, 2);
        return added && added->selected && added->external;
    })) << show(core.tracks());
}

TEST_F(EngineTracksTest, LoudnessGoesOnAndOffWhilePlayingWithoutANewLoad) {
    ASSERT_TRUE(play("/media/film/duet.mkv"));
    MpvCore& core = surface->core();
    EngineChoices engine(EngineChoices::surfaceUnder(&host));
    QSignalSpy started(&core, &MpvCore::fileStarted);
    QSignalSpy ended(&core, &MpvCore::fileEnded);
    // Waiting until 0.5 s has played means the initial fetch is already in the access log before
    // the baseline count is taken.
    ASSERT_TRUE(waitUntil([&] { return core.timePos() > 0.5; }, 10000));
    const int requests = site_->accessLog().filter("/media/film/duet.mkv").size();

    ASSERT_TRUE(engine.setAudioFilter(QString::fromLatin1(kLoudnessFilter)));
    ASSERT_TRUE(waitUntil([&] { return core.propertyText("af").contains("dynaudnorm"); }))
        << core.propertyText("af").toStdString();
    const double at = core.timePos();
    // Time still advancing by more than 1 s shows playback went on with the filter in place.
    ASSERT_TRUE(waitUntil([&] { return core.timePos() > at + 1.0; }, 10000));
    EXPECT_EQ(engine.audioFilter(), QString::fromLatin1(kLoudnessFilter));

    // An empty filter string removes the filter, so "af" reads empty.
    ASSERT_TRUE(engine.setAudioFilter(QString()));
    ASSERT_TRUE(waitUntil([&] { return core.propertyText("af").isEmpty(); }))
        << core.propertyText("af").toStdString();
    const double off = core.timePos();
    ASSERT_TRUE(waitUntil([&] { return core.timePos() > off + 0.5; }, 10000));
    // The picture went on: no medium was started, ended or fetched again.
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(ended.count(), 0);
    // The request count is unchanged, so the media file was not downloaded again.
    EXPECT_EQ(site_->accessLog().filter("/media/film/duet.mkv").size(), requests);
}

TEST_F(EngineTracksTest, EachPictureShapeSetsThePlayersThreeProperties) {
    // The three strings are the property texts as the player prints them.
    struct Case {
        PictureShape shape;
        bool stretch;  // the player's own stretch
        const char* keepaspect;
        const char* ratio;
        const char* panscan;
    };
    // Only Auto follows the player's own stretch: Auto with stretch false gives keepaspect "yes"
    // and with true gives "no". The other shapes override it: 4:3 gives "yes" and 1.333333 even
    // with stretch on, Stretch gives "no", and Fill gives panscan 1.000000.
    const Case cases[] = {
        {PictureShape::Auto, false, "yes", "-1.000000", "0.000000"},
        {PictureShape::Auto, true, "no", "-1.000000", "0.000000"},
        {PictureShape::Ratio4x3, true, "yes", "1.333333", "0.000000"},
        {PictureShape::Ratio16x9, false, "yes", "1.777778", "0.000000"},
        {PictureShape::Stretch, false, "no", "-1.000000", "0.000000"},
        {PictureShape::Fill, true, "yes", "-1.000000", "1.000000"},
    };
    ASSERT_TRUE(play("/media/film/duet.mkv"));
    MpvCore& core = surface->core();
    EngineChoices engine(EngineChoices::surfaceUnder(&host));
    QSignalSpy started(&core, &MpvCore::fileStarted);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.shape));
        // Stretch is set before each shape so the shape is applied over that stretch state.
        core.setStretch(c.stretch);
        ASSERT_TRUE(engine.setPictureShape(c.shape));
        EXPECT_EQ(engine.pictureShape(), c.shape);
        ASSERT_TRUE(waitUntil([&] {
            return core.propertyText("keepaspect") == c.keepaspect &&
                   core.propertyText("video-aspect-override") == c.ratio &&
                   core.propertyText("panscan") == c.panscan;
        })) << core.propertyText("keepaspect").toStdString()
            << " " << core.propertyText("video-aspect-override").toStdString() << " "
            << core.propertyText("panscan").toStdString();
    }
    // None of the six shape changes started a new medium.
    EXPECT_EQ(started.count(), 0);
}
