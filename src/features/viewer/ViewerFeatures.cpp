/*
 * Applies per-channel audio, subtitle and picture-shape choices, plus one loudness switch, to
 * whatever engine plays in the video area, through an EngineChoices built over the current
 * surface. Each activation or opened local file computes a key, loads that key's ChannelChoice
 * from the ViewerStore and calls started, which follows the engine's surface and sets the filter
 * and the shape at once. The kept languages wait for onTracksChanged: they are chosen once per
 * start, only after the track list has been seen empty and then reports a selected track. Menu
 * entries, the A and S keys and the setters change the live engine and write the choice back under
 * the current key.
 */
#include "features/viewer/ViewerFeatures.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

#include "hosting/EngineChoices.h"
#include "platform/Dialogs.h"
#include "playback/LocalFiles.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"

namespace quorvi {

namespace {

// Characters of a track's title and language a menu shows.
constexpr qsizetype kShownTrackText = 64;

// Case is ignored, so "EN" matches "en"; an empty language matches nothing, so a track without a
// language is never picked for a kept language.
bool sameLanguage(const QString& a, const QString& b) {
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// An outside text as a menu entry's text: '&' is not a mnemonic there.
QString menuText(QString text) {
    // Example: "Tom & Jerry" becomes "Tom && Jerry", which the menu shows with one ampersand.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Gives the first selected track. The pointer points into tracks and is valid only while that
// vector lives.
const MediaTrack* selectedOf(const std::vector<MediaTrack>& tracks) {
    const auto it =
        std::find_if(tracks.begin(), tracks.end(), [](const MediaTrack& t) { return t.selected; });
    return it == tracks.end() ? nullptr : &*it;
}

}  // namespace

ViewerFeatures::ViewerFeatures(FeatureHost& host, QLineEdit* statusLabel, const QString& storePath,
                               QObject* parent)
    : QObject(parent),
      host_(host),
      status_(statusLabel),
      store_(std::make_unique<ViewerStore>(storePath)) {
    // The switch is read once here; setLoudness keeps the member and the store in step.
    loudness_ = store_->flag(kLoudnessFlag);
    Playback& playback = host_.playback();
    connect(&playback.activation(), &ProgrammeActivation::activated, this,
            [this](int section, const QString& name, const QString& link, int, const QVariantMap&,
                   const QString& channelList) {
                // Only the section, name, link and channel list go into the key; the other
                // arguments are ignored.
                started(channelKey(section, name, link, channelList));
            });
    connect(&playback.localFiles(), &LocalFiles::opened, this,
            [this](const QString& path) { started(channelKey(-1, {}, path, {})); });

    // The submenus' entries come from lambdas that call audioEntries, subtitleEntries and
    // shapeEntries, so each lists the tracks or shape current when it is called.
    host_.addMenuEntries(HostMenu::Context,
                         {{QStringLiteral("音轨"), {}, {}, [this] { return audioEntries(); }},
                          {QStringLiteral("字幕"), {}, {}, [this] { return subtitleEntries(); }},
                          {QStringLiteral("音量均衡"), [this] { setLoudness(!loudness_); },
                           [this] { return loudness_; }},
                          {QStringLiteral("画面比例"), {}, {}, [this] { return shapeEntries(); }}});
    host_.addPlayerKeys(
        {{Qt::Key_A, QStringLiteral("切换音轨"), [this] { cycle(MediaTrack::Kind::Audio); }},
         {Qt::Key_S, QStringLiteral("切换字幕 / 关闭字幕"),
          [this] { cycle(MediaTrack::Kind::Subtitle); }}});
}

ViewerFeatures::~ViewerFeatures() = default;

QString ViewerFeatures::channelKey(int section, const QString& name, const QString& link,
                                   const QString& channelList) {
    // Examples: section -1 with path "a.mkv" gives "file:a.mkv"; list "L" with name " News " gives
    // "list:L", a newline and "news" in folded case; section 2 with link "x" and no list gives
    // "s2:x". An empty link without a list gives an empty key.
    if (section < 0) return link.isEmpty() ? QString() : QStringLiteral("file:") + link;
    // A list key ignores section and link, so a channel keeps its choices across its sources.
    if (!channelList.isEmpty() && !name.trimmed().isEmpty())
        return QStringLiteral("list:") + channelList + QLatin1Char('\n') +
               name.trimmed().toCaseFolded();
    if (link.isEmpty()) return {};
    return QStringLiteral("s%1:").arg(section) + link;
}

QString ViewerFeatures::trackText(const MediaTrack& track) {
    // Title and language are each trimmed and cut to kShownTrackText characters.
    const QString title = track.title.trimmed().left(kShownTrackText);
    const QString language = track.language.trimmed().left(kShownTrackText);
    QString text = title;
    // Example: a subtitle with id 3, no title and language "eng" reads "字幕 3 (eng)".
    if (text.isEmpty())
        text = (track.kind == MediaTrack::Kind::Subtitle ? QStringLiteral("字幕 %1")
                                                         : QStringLiteral("音轨 %1"))
                   .arg(track.id);
    if (!language.isEmpty()) text += QStringLiteral(" (") + language + QLatin1Char(')');
    return text;
}

EngineChoices ViewerFeatures::playing() const {
    // Built afresh on each call over surface_, which the QPointer turns null once the surface
    // object is destroyed.
    return EngineChoices(surface_);
}

std::vector<MediaTrack> ViewerFeatures::tracks(MediaTrack::Kind kind) const {
    // Keeps only the tracks of kind, in the engine's order.
    std::vector<MediaTrack> all = playing().tracks();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [kind](const MediaTrack& t) { return t.kind != kind; }),
              all.end());
    return all;
}

void ViewerFeatures::started(const QString& key) {
    // Each start makes the kept languages pending again for the new key.
    key_ = key;
    choice_ = store_->choice(key);
    pending_ = true;
    // follow attaches to the engine's current surface, connecting tracksChanged of a new surface
    // only once. It notes whether the list is already empty and applies loudness and shape.
    const auto follow = [this] {
        QObject* surface = EngineChoices::surfaceUnder(host_.playback().playingEngineHost());
        if (surface != surface_) {
            surface_ = surface;
            if (surface)
                connect(surface, SIGNAL(tracksChanged()), this, SLOT(onTracksChanged()),
                        Qt::UniqueConnection);
        }
        // An empty list here means the tracks seen next belong to the new medium.
        seenEmpty_ = playing().tracks().empty();
        applyToEngine();
        // When no surface exists yet, follow runs once more from the event loop; if that also
        // finds none, surface_ stays null until the next start.
        return surface != nullptr;
    };
    // An engine's player may only be made by its start, after this.
    if (!follow()) QTimer::singleShot(0, this, [follow] { follow(); });
}

void ViewerFeatures::applyToEngine() {
    EngineChoices engine = playing();
    // The filter name is set when loudness is on and an empty string when it is off; the shape
    // comes from the channel's choice.
    engine.setAudioFilter(loudness_ ? QString::fromLatin1(kLoudnessFilter) : QString());
    engine.setPictureShape(choice_.shape);
}

void ViewerFeatures::onTracksChanged() {
    // Signals from a surface that is no longer followed are ignored.
    if (sender() != surface_) return;
    const std::vector<MediaTrack> all = playing().tracks();
    if (all.empty()) {
        // What the player opens next in its place (a reconnect, an engine's
        // own reload) gets the choices again.
        seenEmpty_ = true;
        pending_ = true;
        return;
    }
    // Chosen only once the player has chosen its own default tracks.
    const bool chosen =
        std::any_of(all.begin(), all.end(), [](const MediaTrack& t) { return t.selected; });
    // Example: after a start the list shows tracks but none selected, so the code waits. Once the
    // engine marks its defaults, the choices apply, and pending_ false keeps later changes from
    // overriding the viewer's picks.
    if (!pending_ || !seenEmpty_ || !chosen) return;
    pending_ = false;
    EngineChoices engine = playing();
    // Picks the first track of kind whose language matches. A match that is already selected is
    // left alone, and no match leaves the engine's default.
    const auto pick = [&](MediaTrack::Kind kind, const QString& language) {
        if (language.isEmpty()) return;
        for (const MediaTrack& t : all)
            if (t.kind == kind && sameLanguage(t.language, language)) {
                if (!t.selected) engine.selectTrack(kind, t.id);
                return;
            }
    };
    pick(MediaTrack::Kind::Audio, choice_.audioLanguage);
    if (choice_.subtitlesOff) {
        const bool shown = std::any_of(all.begin(), all.end(), [](const MediaTrack& t) {
            return t.kind == MediaTrack::Kind::Subtitle && t.selected;
        });
        // Id 0 is sent only when a subtitle shows.
        if (shown) engine.selectTrack(MediaTrack::Kind::Subtitle, 0);
    } else {
        pick(MediaTrack::Kind::Subtitle, choice_.subtitleLanguage);
    }
    // Emitted each time the choices are applied, also when no language was kept.
    emit choicesApplied();
}

void ViewerFeatures::chooseTrack(MediaTrack::Kind kind, int id) {
    // Video tracks are never chosen here, and an id that is not among the kind's tracks is
    // ignored, except 0.
    if (kind == MediaTrack::Kind::Video) return;
    const std::vector<MediaTrack> list = tracks(kind);
    const auto it =
        std::find_if(list.begin(), list.end(), [id](const MediaTrack& t) { return t.id == id; });
    if (id != 0 && it == list.end()) return;
    // For subtitles, 0 turns them off and forgets the language; for audio, 0 does nothing.
    if (kind == MediaTrack::Kind::Subtitle && id == 0) {
        playing().selectTrack(kind, 0);
        choice_.subtitlesOff = true;
        choice_.subtitleLanguage.clear();
        keep();
        return;
    }
    if (id == 0) return;
    // it is valid here, because a nonzero id passed the check above.
    playing().selectTrack(kind, id);
    if (kind == MediaTrack::Kind::Audio) {
        // A track without a language is chosen for now; nothing is kept.
        if (!it->language.isEmpty()) choice_.audioLanguage = it->language;
    } else {
        // Choosing a subtitle ends "off"; a track without a language keeps the language kept
        // before.
        choice_.subtitlesOff = false;
        if (!it->language.isEmpty()) choice_.subtitleLanguage = it->language;
    }
    keep();
}

void ViewerFeatures::cycle(MediaTrack::Kind kind) {
    const std::vector<MediaTrack> list = tracks(kind);
    const bool audio = kind == MediaTrack::Kind::Audio;
    // Audio needs two tracks to switch; subtitles need one, because "off" is a step of their
    // cycle.
    if (list.empty() || (audio && list.size() < 2)) {
        say(audio ? QStringLiteral("没有可切换的音轨") : QStringLiteral("没有字幕"));
        return;
    }
    // Example with three subtitles and the second selected: next is the third. From the third,
    // next passes the end and subtitles go off. With none selected, the first is chosen. Audio
    // wraps to the first.
    const MediaTrack* now = selectedOf(list);
    size_t next = 0;
    if (now) next = size_t(now - list.data()) + 1;
    if (next >= list.size()) {
        if (!audio) {
            // Id 0 marks subtitles off for the channel as well.
            chooseTrack(kind, 0);
            say(QStringLiteral("字幕：关闭"));
            return;
        }
        next = 0;
    }
    chooseTrack(kind, list[next].id);
    say((audio ? QStringLiteral("音轨：") : QStringLiteral("字幕：")) + trackText(list[next]));
}

void ViewerFeatures::loadSubtitles() {
    // An empty track list is taken to mean nothing plays.
    if (playing().tracks().empty()) {
        say(QStringLiteral("没有正在播放的节目"));
        return;
    }
    const std::optional<FileDialogResult> file = host_.dialogs().openFile(
        host_.window(), {QStringLiteral("加载字幕"),
                         QStringLiteral("字幕文件|*.srt;*.ass;*.ssa;*.vtt;*.sub|所有文件|*.*"),
                         {},
                         {},
                         {},
                         0});
    // A cancelled dialog or an empty path does nothing.
    if (!file || file->path.isEmpty()) return;
    if (!playing().addSubtitleFile(file->path)) {
        say(QStringLiteral("无法加载字幕文件：") + QFileInfo(file->path).fileName());
        return;
    }
    // Off is cleared and the choice kept, but no language is stored for the loaded file.
    choice_.subtitlesOff = false;
    keep();
    say(QStringLiteral("已加载字幕：") + QFileInfo(file->path).fileName());
}

void ViewerFeatures::setLoudness(bool on) {
    loudness_ = on;
    // Kept as one flag for every channel, not in choice_.
    store_->setFlag(kLoudnessFlag, on);
    playing().setAudioFilter(on ? QString::fromLatin1(kLoudnessFilter) : QString());
    say(on ? QStringLiteral("音量均衡：开") : QStringLiteral("音量均衡：关"));
}

void ViewerFeatures::setShape(PictureShape shape) {
    // The shape is stored for the channel before it is set on the engine.
    choice_.shape = shape;
    keep();
    playing().setPictureShape(shape);
}

void ViewerFeatures::keep() {
    // Nothing is stored before a start, or when the key came out empty.
    if (!key_.isEmpty()) store_->setChoice(key_, choice_);
}

void ViewerFeatures::say(const QString& text) {
    // status_ is a QPointer, so a destroyed label is skipped.
    if (status_) status_->setText(text);
}

// Each entry captures the id and the selected state as of this call.
QList<FeatureAction> ViewerFeatures::audioEntries() {
    QList<FeatureAction> entries;
    for (const MediaTrack& t : tracks(MediaTrack::Kind::Audio)) {
        const int id = t.id;
        entries.append({menuText(trackText(t)),
                        [this, id] { chooseTrack(MediaTrack::Kind::Audio, id); },
                        [selected = t.selected] { return selected; }});
    }
    // With no audio tracks the menu has a single "无" entry with no action.
    if (entries.isEmpty()) entries.append({QStringLiteral("无"), {}});
    return entries;
}

QList<FeatureAction> ViewerFeatures::subtitleEntries() {
    const std::vector<MediaTrack> subs = tracks(MediaTrack::Kind::Subtitle);
    const bool shown = selectedOf(subs) != nullptr;
    // "关闭" is checked when no subtitle is selected. An empty FeatureAction and "加载字幕…" follow the
    // tracks.
    QList<FeatureAction> entries{{QStringLiteral("关闭"),
                                  [this] { chooseTrack(MediaTrack::Kind::Subtitle, 0); },
                                  [shown] { return !shown; }}};
    for (const MediaTrack& t : subs) {
        const int id = t.id;
        entries.append({menuText(trackText(t)),
                        [this, id] { chooseTrack(MediaTrack::Kind::Subtitle, id); },
                        [selected = t.selected] { return selected; }});
    }
    entries.append(FeatureAction{});
    entries.append({QStringLiteral("加载字幕…"), [this] { loadSubtitles(); }});
    return entries;
}

QList<FeatureAction> ViewerFeatures::shapeEntries() {
    static const std::pair<PictureShape, const char16_t*> kShapes[] = {
        {PictureShape::Auto, u"自动"},      {PictureShape::Ratio4x3, u"4:3"},
        {PictureShape::Ratio16x9, u"16:9"}, {PictureShape::Stretch, u"拉伸"},
        {PictureShape::Fill, u"裁剪填满"},
    };
    QList<FeatureAction> entries;
    for (const auto& [shape, text] : kShapes)
        entries.append({QString::fromUtf16(text), [this, s = shape] { setShape(s); },
                        [this, s = shape] { return choice_.shape == s; }});
    return entries;
}

}  // namespace quorvi
