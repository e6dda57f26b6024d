/*
 * Connects the programme guide to the stream section. GuideRefresher reads the guides again when a
 * list is refreshed, and its changes reach the now-playing column and an open schedule window; the
 * column is filled again whenever ChannelListRows shows channels. Row menu entries and Ctrl+G open
 * the schedule for a channel row, and a dialog pins a guide channel per list. Archive playback
 * builds an address for a past programme, watches the player for a refusal, and at the programme's
 * end looks up the next one in the background to play it or go back to live. archiveReads_ serves
 * as a ticket that discards such lookups once another programme is activated.
 */
#include "features/guide/GuideFeatures.h"

#include <QFileInfo>
#include <QLabel>
#include <QShortcut>
#include <QTreeView>
#include <optional>

#include "catalogue/ProgrammeList.h"
#include "catalogue/ProgrammeListModel.h"
#include "controls/mediaplayer/MediaPlayerStates.h"
#include "features/channels/ChannelListRows.h"
#include "features/guide/GuideChannelDialog.h"
#include "features/guide/NowPlayingColumn.h"
#include "features/guide/ProgrammeSearchWindow.h"
#include "features/guide/Reminders.h"
#include "features/guide/ScheduleWindow.h"
#include "features/host/FeatureHost.h"
#include "guide/GuideRefresher.h"
#include "guide/GuideStore.h"
#include "guide/ReminderStore.h"
#include "platform/BackgroundWork.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "sources/ArchiveAddress.h"
#include "sources/ChannelLists.h"
#include "sources/ChannelLoadOptions.h"

namespace quorvi {

namespace {

constexpr int kStreamSection = 1;

}  // namespace

GuideFeatures::GuideFeatures(Parts parts, const QString& folder, QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      guidePath_(folder.isEmpty() ? GuideStore::defaultPath()
                                  : folder + QStringLiteral("/guide.db")) {
    FeatureHost& host = parts_.host;
    GuideRefresher::Options reading;
    reading.databasePath = guidePath_;
    refresher_ = std::make_unique<GuideRefresher>(parts_.lists, host.clock(), reading);
    // "刷新" of a list's row makes the refresher read that list's address again.
    connect(&parts_.listRows, &ChannelListRows::listRefreshing, refresher_.get(),
            &GuideRefresher::refresh);
    connect(refresher_.get(), &GuideRefresher::guideChanged, this, &GuideFeatures::guideChanged);
    nowPlaying_ = std::make_unique<NowPlayingColumn>(parts_.streamList, host.clock(), guidePath_);
    connect(&parts_.listRows, &ChannelListRows::channelsShown, this,
            [this] { nowPlaying_->show(parts_.listRows.shownChannels()); });
    reminders_ = std::make_unique<Reminders>(
        Reminders::Parts{host.window(), host.clock(), host.dialogs(), host.tray(), parts_.play},
        folder.isEmpty() ? QString() : folder + QStringLiteral("/reminders.db"));
    host.addRowEntries([this](int section, int row) -> QList<FeatureAction> {
        // Rows of other sections, or rows without a shown channel, get no entries.
        if (section != kStreamSection || !channelAt(row)) return {};
        return {{QStringLiteral("节目单"), [this, row] { openSchedule(row); }},
                {QStringLiteral("匹配节目指南…"), [this, row] { chooseGuideChannel(row); }},
                {}};
    });
    // Another programme started: the archive's answer and end no longer matter.
    connect(&host.playback().activation(), &ProgrammeActivation::activated, this, [this] {
        // This also runs for the activations that playArchive and followArchive make themselves;
        // the incremented counter drops any archive lookup still running.
        QObject::disconnect(archiveWatch_);
        QObject::disconnect(archiveEnd_);
        ++archiveReads_;
    });
    // A single thread runs the archive lookups one after another.
    archiveReader_.setMaxThreadCount(1);
    QTreeView* view = parts_.streamList.view();
    auto* keys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), view);
    // The shortcut acts only while the stream list's view has focus.
    keys->setContext(Qt::WidgetShortcut);
    connect(keys, &QShortcut::activated, this,
            [this] { openSchedule(parts_.streamList.currentRow()); });
}

GuideFeatures::~GuideFeatures() {
    // Both windows have the main window as their parent, so they are deleted here and do not
    // outlive this object, which their connections call back into.
    delete search_;
    delete schedule_;
    // An import still running is given up before the column and reminders go.
    refresher_.reset();
}

ScheduleWindow* GuideFeatures::scheduleWindow() const {
    return schedule_;
}

const Channel* GuideFeatures::channelAt(int row) const {
    // The list shows a channel list's channels while the column is there.
    if (!parts_.streamList.model().hasExtraColumn()) return nullptr;
    const std::vector<Channel>& shown = parts_.listRows.shownChannels();
    if (row < 0 || static_cast<size_t>(row) >= shown.size()) return nullptr;
    return &shown[static_cast<size_t>(row)];
}

bool GuideFeatures::openSchedule(int row) {
    const Channel* channel = channelAt(row);
    if (!channel) return false;
    // The schedule window is made on first use and reused afterwards, with its signals connected
    // once.
    if (!schedule_) {
        schedule_ =
            new ScheduleWindow(parts_.host.clock(), *reminders_, guidePath_, parts_.host.window());
        connect(schedule_, &ScheduleWindow::recordAsked, this,
                [this](const Channel& c, const Programme& p) {
                    if (parts_.record) parts_.record(c, p);
                });
        connect(schedule_, &ScheduleWindow::archiveAsked, this, &GuideFeatures::playArchive);
        connect(schedule_, &ScheduleWindow::searchAsked, this, [this] { openSearch(); });
    }
    schedule_->showChannel(*channel);
    return true;
}

bool GuideFeatures::chooseGuideChannel(int row) {
    const Channel* shown = channelAt(row);
    if (!shown) return false;
    // Copied by value, together with the list's address, because the shown channels may be
    // replaced before the background read returns.
    const Channel channel = *shown;
    const QString list = parts_.listRows.shownList();
    runInBackground(
        reader_, this,
        [path = guidePath_] {
            std::vector<GuideChannelName> names;
            // Without a guide file the list stays empty and the dialog offers only 自动匹配.
            if (!QFileInfo::exists(path)) return names;
            GuideStore store(path);
            if (store.isOpen()) names = store.channelNames();
            return names;
        },
        [this, channel, list](const std::vector<GuideChannelName>& names) {
            const int index = parts_.lists.indexOf(list);
            // The list may have been removed while the names were read; then no dialog opens.
            if (index < 0) return;
            const QString key = guideKey(channel);
            GuideChannelDialog dialog(channel.name, names,
                                      parts_.lists.lists()[index].guideChoices.value(key),
                                      parts_.host.window());
            parts_.host.dialogs().runWindow(dialog);
            if (dialog.result() != QDialog::Accepted) return;
            const int now = parts_.lists.indexOf(list);  // the lists may have changed meanwhile
            // An empty choice stores 自动匹配 for the channel's key.
            if (now >= 0) parts_.lists.setGuideChoice(now, key, dialog.chosen());
        });
    return true;
}

ProgrammeSearchWindow* GuideFeatures::searchWindow() const {
    return search_;
}

ProgrammeSearchWindow& GuideFeatures::openSearch() {
    if (!search_) {
        // A result's channel is named as the user's lists name it.
        auto lists = [this] {
            std::vector<std::shared_ptr<const Playlist>> out;
            for (int i = 0; i < parts_.lists.lists().size(); ++i)
                if (auto playlist = parts_.lists.playlist(i)) out.push_back(std::move(playlist));
            return out;
        };
        search_ = new ProgrammeSearchWindow(parts_.host.clock(), guidePath_, std::move(lists),
                                            parts_.host.window());
    }
    search_->open();
    return *search_;
}

void GuideFeatures::playArchive(const Channel& channel, const Programme& programme) {
    const ChannelExtras& x = channel.extrasOrEmpty();
    ArchiveRequest request;
    request.form = catchupFormOf(x);
    request.link = channel.link;
    request.source = x.catchupSource;
    request.start = programme.start;
    request.end = programme.stop;
    // The request carries the channel's catch-up form and source, the programme's start and stop
    // and the present time, all in seconds since the epoch.
    request.now = parts_.host.clock().now().toSecsSinceEpoch();
    const std::optional<QString> address = archiveAddress(request);
    // When no archive address can be formed, nothing is played and the schedule says so.
    if (!address) {
        if (schedule_) schedule_->notice()->setText(QStringLiteral("回看不可用"));
        return;
    }
    Playback& playback = parts_.host.playback();
    playback.activation().activate(ProgrammeActivation::StreamTv, channel.name, *address,
                                   loadOptionsFor(channel));
    // An archive that refuses the programme (404, 403, 410) stops the player
    // before it plays: said in 节目单, where it was asked for.
    QObject::disconnect(archiveWatch_);
    archiveWatch_ =
        connect(&playback.mediaPlayer(), &MediaPlayer::playStateChange, this, [this](int state) {
            // The first Playing means the archive accepted the programme, so a later stop is not
            // read as a refusal.
            if (state == PlayState::Playing) {
                QObject::disconnect(archiveWatch_);
            } else if (state == PlayState::Stopped) {
                QObject::disconnect(archiveWatch_);
                if (schedule_) schedule_->notice()->setText(QStringLiteral("回看不可用"));
            }
        });
    archiveEnd_ = connect(&playback.mediaPlayer(), &MediaPlayer::playStateChange, this,
                          [this, channel, programme](int state) {
                              if (state != PlayState::MediaEnded) return;
                              // Disconnecting before following makes the step to the next
                              // programme happen once per archive played.
                              QObject::disconnect(archiveEnd_);
                              followArchive(channel, programme);
                          });
    // The caption is the archive prefix followed by channel and title, cut to kShownNameLength
    // characters.
    parts_.host.window()->setWindowTitle(
        kArchiveCaption +
        (channel.name + QStringLiteral(" · ") + programme.title).left(kShownNameLength));
}

void GuideFeatures::followArchive(const Channel& channel, const Programme& played) {
    // If another programme is activated before the lookup answers, archiveReads_ has moved on and
    // the answer is dropped.
    const quint64 ticket = ++archiveReads_;
    runInBackground(
        archiveReader_, this,
        [path = guidePath_, key = played.channel, from = played.stop] {
            std::optional<Programme> next;
            GuideStore store(path);
            if (!store.isOpen()) return next;
            // Its successor starts where it stopped (or after a gap).
            for (Programme& p : store.programmes(key, from, from + 2 * 24 * 3600))
                if (p.start >= from) {
                    next = std::move(p);
                    break;
                }
            return next;
        },
        [this, ticket, channel](std::optional<Programme>& next) {
            if (ticket != archiveReads_ || !next) return;
            const qint64 now = parts_.host.clock().now().toSecsSinceEpoch();
            // With the played programme stopping at 20:00 and the next running 20:05 to 21:00: at
            // 21:10 it is over and plays from the archive; at 20:30 it is on air and the live
            // channel plays; at 20:02 it has not begun and nothing is started.
            if (next->stop <= now) {
                playArchive(channel, *next);
            } else if (next->start <= now) {
                parts_.host.playback().activation().activate(ProgrammeActivation::StreamTv,
                                                             channel.name, channel.link,
                                                             loadOptionsFor(channel));
            }
        });
}

QString GuideFeatures::titleOnAir(const QString& channel) const {
    const ProgrammeListModel& model = parts_.streamList.model();
    if (!model.hasExtraColumn()) return {};
    // The first row whose name equals the channel gives the title; without the extra column, or
    // with no such row, the result is empty.
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.text(row, ProgrammeListModel::NameColumn) == channel)
            return model.text(row, ProgrammeListModel::ExtraColumn);
    return {};
}

void GuideFeatures::guideChanged() {
    nowPlaying_->guideChanged();
    // A hidden schedule window is not reloaded here.
    if (schedule_ && schedule_->isVisible()) schedule_->reload();
}

}  // namespace quorvi
