/*
 * Connects the user's library to the main window. A LibraryStore opened at construction backs
 * favourites, each section's history and film resume points. The catalogue gets a row filler that
 * fills a programme list from the store when a library row is chosen. played, connected to
 * programme activation, records each start in the history and tracks the programme playing and the
 * one before it, which step, back and Ctrl+D use. Player keys go through ZapKeys with actions
 * built here. attachPlayerWindow builds a second set that drives a player window's media player
 * through its dispatch properties.
 */
#include "features/library/LibraryFeatures.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QTreeView>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueLoader.h"
#include "catalogue/ProgrammeList.h"
#include "controls/Dispatch.h"
#include "features/host/FeatureHost.h"
#include "hosting/QvodControl.h"
#include "library/Favourites.h"
#include "library/ResumePoints.h"
#include "library/StripNotice.h"
#include "library/ZapKeys.h"
#include "platform/Dialogs.h"
#include "playback/FlvPlayer.h"
#include "playback/LocalFiles.h"
#include "playback/MediaPlayer.h"
#include "playback/Playback.h"
#include "playback/PlayerWindow.h"
#include "playback/ProgrammeActivation.h"
#include "playback/Transport.h"

namespace quorvi {

namespace {

// Turns a section index into a Section with no range check; callers keep the index within 0..2.
Section sectionOf(int s) {
    return static_cast<Section>(s);
}

}  // namespace

LibraryFeatures::LibraryFeatures(FeatureHost& host, const LibraryUnits& units, Catalogue& catalogue,
                                 const QString& libraryPath, QObject* parent)
    : QObject(parent),
      host_(host),
      ui_(units),
      dialogs_(host.dialogs()),
      catalogue_(catalogue),
      playback_(host.playback()),
      store_(std::make_unique<LibraryStore>(libraryPath)) {
    notice_ = new StripNotice(ui_.控制_分组框, this);
    const std::array<QListWidget*, 3>& categories = ui_.categoryLists;
    // One LibraryRows per category list, kept in the same order as ui_.categoryLists.
    for (size_t i = 0; i < categories.size(); ++i) rows_[i] = new LibraryRows(categories[i], this);
    // Items whose kind is None make fillFromLibrary return false, so only library rows are filled
    // here.
    catalogue_.addRowFiller([this](Section s, const QListWidgetItem* item, Catalogue::RowAction) {
        return fillFromLibrary(sectionIndex(s), LibraryRows::kind(item));
    });
    // The list shows something else once a page or another feature filled it.
    connect(&catalogue_.loader(), &CatalogueLoader::enumerated, this,
            [this](Section s, int) { showing_[size_t(sectionIndex(s))] = LibraryRow::None; });
    connect(&catalogue_, &Catalogue::filledElsewhere, this,
            [this](Section s) { showing_[size_t(sectionIndex(s))] = LibraryRow::None; });

    favourites_ = new Favourites(
        *store_, dialogs_, ui_.window,
        {ui_.programmeLists[0], ui_.programmeLists[1], ui_.programmeLists[2]}, *notice_, this);
    // Refills only a list that shows favourites and keeps the selection near where it was. Row 5
    // in a list that shrinks to 3 rows becomes row 2, and an empty list gives -1.
    connect(favourites_, &Favourites::changed, this, [this](int s) {
        if (showing_[size_t(s)] != LibraryRow::Favourites) return;
        ProgrammeList& list = catalogue_.programmeList(sectionOf(s));
        const int row = list.currentRow();
        fillFromLibrary(s, LibraryRow::Favourites);
        list.setCurrentRow(std::min(row, list.rowCount() - 1));
    });
    // Ctrl+D works anywhere in the main window.
    auto* ctrlD = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), ui_.window);
    ctrlD->setContext(Qt::WindowShortcut);
    connect(ctrlD, &QShortcut::activated, this, &LibraryFeatures::toggleFavouritePlaying);

    connect(&playback_.activation(), &ProgrammeActivation::activated, this,
            &LibraryFeatures::played);
    resume_ = new ResumePoints(*store_, *ui_.qvodControl, ui_.快播时钟, *notice_, this);
    // A film or file started, the same one again included, continues where it was left.
    connect(&playback_.localFiles(), &LocalFiles::opened, resume_, &ResumePoints::started);

    // A click on the video area, the strip's background or the window gives
    // it the focus, and with it the player keys.
    for (QWidget* w : {ui_.window, static_cast<QWidget*>(ui_.遮掩标签),
                       static_cast<QWidget*>(ui_.控制_分组框), static_cast<QWidget*>(ui_.画板2)})
        w->setFocusPolicy(Qt::ClickFocus);
    ZapActions actions;
    actions.step = [this](int d) { step(d); };
    actions.back = [this] { back(); };
    // Plays a row in the section of the programme playing; before anything has played there is no
    // section, so nothing happens.
    actions.playRow = [this](int row) {
        const int s = playing_.section >= 0 ? playing_.section : -1;
        if (s >= 0) playRow(s, row);
    };
    actions.playPause = [this] { playPause(); };
    actions.fullScreen = [this](bool on) {
        // Switches only when the state differs, so a key asking for the current state has no
        // effect.
        if (host_.fullScreen() != on) host_.setFullScreen(on);
    };
    actions.mute = [this] { mute(); };
    actions.volume = [this](int d) { changeVolume(d); };
    actions.seek = [this](int s) { seek(s); };
    actions.fromStart = [this] {
        // Goes back to the start only while 选择框2 is checked.
        if (ui_.选择框2->isChecked()) resume_->fromStart();
    };
    keys_ = new ZapKeys(
        ui_.window, {ui_.遮掩标签, ui_.控制_分组框, ui_.画板2},
        [this] { return host_.fullScreen(); }, actions, this);

    host_.addMenuEntries(HostMenu::Context, {{QStringLiteral("快捷键"), [this] { showKeys(); }}});
}

LibraryFeatures::~LibraryFeatures() {
    // The film playing keeps its place before the library closes.
    delete resume_;
    resume_ = nullptr;
}

void LibraryFeatures::startUp() {
    // Shows a warning only when the store has a notice to give.
    if (!store_->notice().isEmpty())
        dialogs_.message(ui_.window, {QStringLiteral("QUORVI提醒："), store_->notice(),
                                      MsgButtons::Ok, MsgIcon::Warning, false});
}

bool LibraryFeatures::fillFromLibrary(int section, LibraryRow row) {
    // Returns false for None or a section outside 0..2 and leaves showing_ as it was.
    if (row == LibraryRow::None || section < 0 || section > 2) return false;
    const std::vector<LibraryEntry> kept =
        row == LibraryRow::Favourites ? store_->favourites(section) : store_->history(section);
    // Entries and options are built in the same order, so each entry's load options share its
    // index.
    std::vector<CatalogueEntry> entries;
    std::vector<QVariantMap> options;
    entries.reserve(kept.size());
    options.reserve(kept.size());
    for (const LibraryEntry& e : kept) {
        entries.push_back({e.name, e.link, e.channelList});
        options.push_back(e.loadOptions);
    }
    catalogue_.fillProgrammes(sectionOf(section), std::move(entries), std::move(options));
    showing_[size_t(section)] = row;
    return true;
}

void LibraryFeatures::played(int section, const QString& name, const QString& link, int row,
                             const QVariantMap& loadOptions, const QString& channelList) {
    // Starts outside the three sections are not recorded.
    if (section < 0 || section > 2) return;
    if (section == sectionIndex(Section::Films)) resume_->started();
    // The channel playing went on from another of its sources by itself: the
    // same programme, kept once in the history and not one to go back to.
    const bool otherSource =
        row < 0 && section == playing_.section && name == playing_.name && link != playing_.link;
    if (otherSource) store_->forgetPlayed(section, playing_.link);
    // Starts with an empty link are not written to the history.
    if (!link.isEmpty()) store_->recordPlayed(section, {name, link, loadOptions, channelList});
    // before_ changes only when a different programme (section or link) replaces one that was
    // playing. Because of this, back() followed by back() returns to where it started.
    if (!otherSource && playing_.section >= 0 &&
        (playing_.section != section || playing_.link != link))
        before_ = playing_;
    playing_ = {section, name, link, otherSource ? playing_.row : row, loadOptions, channelList};
}

void LibraryFeatures::playRow(int section, int row) {
    // Rows out of range do nothing, so stepping past either end of the list stops there.
    ProgrammeList& list = catalogue_.programmeList(sectionOf(section));
    if (row < 0 || row >= list.rowCount()) return;
    list.setCurrentRow(row);
    list.scrollToRow(row);
    playback_.activation().activate(static_cast<ProgrammeActivation::Section>(section));
}

void LibraryFeatures::step(int delta) {
    if (playing_.section < 0) return;
    ProgrammeList& list = catalogue_.programmeList(sectionOf(playing_.section));
    // The programme playing in the list as it is now (it may have been filled again).
    int row = playing_.row;
    if (row < 0 || list.text(row, 2) != playing_.link) {
        row = -1;
        for (int r = 0; r < list.rowCount() && row < 0; ++r)
            if (list.text(r, 2) == playing_.link) row = r;
    }
    if (row < 0) row = list.currentRow();
    if (row < 0) return;
    playRow(playing_.section, row + delta);
}

void LibraryFeatures::back() {
    if (before_.section < 0) return;
    // Tries the remembered row, then any row with the same link, and finally activates the
    // programme directly by its name, link and options when the list no longer holds it.
    const Playing target = before_;
    ProgrammeList& list = catalogue_.programmeList(sectionOf(target.section));
    if (target.row >= 0 && list.text(target.row, 2) == target.link) {
        playRow(target.section, target.row);
        return;
    }
    for (int r = 0; r < list.rowCount(); ++r) {
        if (list.text(r, 2) == target.link) {
            playRow(target.section, r);
            return;
        }
    }
    playback_.activation().activate(static_cast<ProgrammeActivation::Section>(target.section),
                                    target.name, target.link, target.loadOptions,
                                    target.channelList);
}

void LibraryFeatures::playPause() {
    playback_.transport().PlayPause();
}

void LibraryFeatures::mute() {
    // The slider keeps its value while muted, so unmuting restores the volume it shows.
    muted_ = !muted_;
    playback_.transport().Volume(muted_ ? 0 : ui_.音量滑块条->value());
    notice_->show(muted_ ? QStringLiteral("静音") : QStringLiteral("取消静音"));
}

void LibraryFeatures::changeVolume(int delta) {
    QSlider* slider = ui_.音量滑块条;
    // Clamped to the slider's range; for example, 98 + 5 on a slider with a maximum of 100 gives
    // 100. Any volume change also ends muting.
    slider->setValue(std::clamp(slider->value() + delta, slider->minimum(), slider->maximum()));
    muted_ = false;
    playback_.transport().Volume(slider->value());
    notice_->show(QStringLiteral("音量：%1").arg(slider->value()));
}

void LibraryFeatures::seek(int seconds) {
    // The media player's streams are live: only the FLV and P2P engines seek.
    if (!ui_.选择框1->isChecked() && !ui_.选择框2->isChecked()) return;
    QScrollBar* bar = ui_.快进滑块条;
    if (!bar->isEnabled()) return;
    // The target is clamped to 0..maximum; a negative maximum is treated as 0.
    const int target = std::clamp(bar->value() + seconds, 0, std::max(0, bar->maximum()));
    bar->setValue(target);
    playback_.transport().Seek(target);
}

void LibraryFeatures::showKeys() {
    dialogs_.message(ui_.window, {QStringLiteral("快捷键"), keys_->shownKeyList(), MsgButtons::Ok,
                                  MsgIcon::None, false});
}

void LibraryFeatures::toggleFavouritePlaying() {
    // Without a programme playing that has a link, only the notice reacts.
    if (playing_.section < 0 || playing_.link.isEmpty()) {
        notice_->show(QStringLiteral("没有正在播放的节目"));
        return;
    }
    favourites_->toggle(playing_.section,
                        {playing_.name, playing_.link, playing_.loadOptions, playing_.channelList});
}

void LibraryFeatures::attachPlayerWindow(PlayerWindow* window) {
    // A window that already has a ZapKeys child is left alone, so attaching it twice adds no
    // second set of keys.
    if (!window || window->findChild<ZapKeys*>()) return;
    MediaPlayer* player = &window->player();
    // The control's sub-objects, asked for at each key (this player's owner
    // keeps none of them).
    auto controls = [player] {
        return dispatchGet(player->control(), QStringLiteral("controls")).value<DispatchPtr>();
    };
    auto settings = [player] {
        return dispatchGet(player->control(), QStringLiteral("settings")).value<DispatchPtr>();
    };
    ZapActions actions;
    actions.playPause = [player, controls] {
        // Pauses when playState is 3 or 6 and plays otherwise.
        const int s = player->playState();
        dispatchCall(controls(),
                     s == 3 || s == 6 ? QStringLiteral("pause") : QStringLiteral("play"));
    };
    // Muting keeps the volume it had, to give it back.
    auto mutedAt = std::make_shared<int>(-1);
    const QString volume = QStringLiteral("volume");
    actions.mute = [settings, mutedAt, volume] {
        if (*mutedAt >= 0) {
            dispatchPut(settings(), volume, *mutedAt);
            *mutedAt = -1;
        } else {
            *mutedAt = dispatchGet(settings(), volume).toInt();
            dispatchPut(settings(), volume, 0);
        }
    };
    // A volume key ends muting, and the new volume is clamped to 0..100.
    actions.volume = [settings, mutedAt, volume](int d) {
        *mutedAt = -1;
        const int v = dispatchGet(settings(), volume).toInt();
        dispatchPut(settings(), volume, std::clamp(v + d, 0, 100));
    };
    actions.seek = [controls](int s) {
        const QString position = QStringLiteral("currentPosition");
        const double at = dispatchGet(controls(), position).toDouble();
        // Seeking never goes below position 0.
        dispatchPut(controls(), position, std::max(0.0, at + s));
    };
    // Owned by the player window and listening on 播放器1; it never reports full screen.
    new ZapKeys(
        window, {window->播放器1}, [] { return false; }, actions, window);
}

}  // namespace quorvi
