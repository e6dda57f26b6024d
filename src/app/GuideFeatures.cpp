/*
 * Adds the programme guide to the stream section: a now-playing column beside a channel list's
 * channels, reminders, and a schedule window. The schedule opens from the favourites menu or
 * Ctrl+G. The guide and reminder files sit in the given folder; with an empty folder, the guide
 * store's default path and an empty reminder path are used. The schedule window is built on first
 * use and then reused, and guideChanged passes new guide data on.
 */
#include "app/GuideFeatures.h"

#include <QMenu>
#include <QShortcut>
#include <QTreeView>

#include "app/ChannelListRows.h"
#include "app/NowPlayingColumn.h"
#include "app/Reminders.h"
#include "app/ScheduleWindow.h"
#include "catalogue/ProgrammeList.h"
#include "guide/GuideStore.h"
#include "guide/ReminderStore.h"
#include "library/Favourites.h"

namespace quorvi {

namespace {

// The favourites menu's index for the stream section.
constexpr int kStreamSection = 1;

}  // namespace

GuideFeatures::GuideFeatures(Parts parts, const QString& folder, QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      guidePath_(folder.isEmpty() ? GuideStore::defaultPath()
                                  : folder + QStringLiteral("/guide.db")) {
    nowPlaying_ = std::make_unique<NowPlayingColumn>(parts_.streamList, parts_.clock, guidePath_);
    // The column is rebuilt each time channel-list channels are shown.
    connect(&parts_.listRows, &ChannelListRows::channelsShown, this,
            [this] { nowPlaying_->show(parts_.listRows.shownChannels()); });
    reminders_ = std::make_unique<Reminders>(
        Reminders::Parts{parts_.window, parts_.clock, parts_.dialogs, parts_.tray, parts_.play},
        folder.isEmpty() ? QString() : folder + QStringLiteral("/reminders.db"));
    // The schedule entry is added only for rows that hold a channel-list channel.
    parts_.favourites.addMenuEntries([this](QMenu* menu, int section, int row) {
        if (section != kStreamSection || !channelAt(row)) return;
        connect(menu->addAction(QStringLiteral("节目单")), &QAction::triggered, this,
                [this, row] { openSchedule(row); });
        menu->addSeparator();
    });
    QTreeView* view = parts_.streamList.view();
    // Works only while the stream list has focus.
    auto* keys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), view);
    keys->setContext(Qt::WidgetShortcut);
    connect(keys, &QShortcut::activated, this,
            [this] { openSchedule(parts_.streamList.currentRow()); });
}

GuideFeatures::~GuideFeatures() {
    // The schedule window is parented to the main window, but it is deleted here so it does not
    // outlive this object.
    delete schedule_;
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
    // Built on the first request and reused afterwards.
    if (!schedule_) {
        schedule_ = new ScheduleWindow(parts_.clock, *reminders_, guidePath_, parts_.window);
        connect(schedule_, &ScheduleWindow::recordAsked, this,
                [this](const Channel& c, const Programme& p) {
                    // A record request is ignored when no record function was given.
                    if (parts_.record) parts_.record(c, p);
                });
    }
    schedule_->showChannel(*channel);
    return true;
}

void GuideFeatures::guideChanged() {
    nowPlaying_->guideChanged();
    // A hidden schedule window is left as it is.
    if (schedule_ && schedule_->isVisible()) schedule_->reload();
}

}  // namespace quorvi
