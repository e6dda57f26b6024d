/*
 * Turns a programme in one of three lists into running playback. A left double-click on a list's
 * viewport and the two activate() overloads all go through start(). start() sets the engine boxes,
 * the address box, the notice and the caption, starts the section's engine and then emits
 * activated. The free current*() helpers read the current row's columns 1 and 2 and their custom
 * roles, and return empty values when the list, its model or its current row is missing.
 */
#include "playback/ProgrammeActivation.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeView>

#include "controls/MediaLinks.h"
#include "platform/ShownAddress.h"
#include "platform/ui/PartsStatusBar.h"
#include "playback/EngineStarts.h"

namespace quorvi {

QString currentProgrammeText(const QTreeView* list, int column) {
    if (!list || !list->model()) return {};
    const QModelIndex current = list->currentIndex();
    if (!current.isValid()) return {};
    // Reads the current row's cell in `column`, not the current index's own column, so every
    // column of a row gives the same result.
    return list->model()->index(current.row(), column).data().toString();
}

QString currentProgrammeLink(const QTreeView* list) {
    if (!list || !list->model()) return {};
    const QModelIndex current = list->currentIndex();
    if (!current.isValid()) return {};
    const QModelIndex link = list->model()->index(current.row(), 2);
    const QVariant given = link.data(kPlayLinkRole);
    // A set kPlayLinkRole wins over the displayed text, so a row can show one text and play
    // another.
    return given.isValid() ? given.toString() : link.data().toString();
}

QString currentStatusName(const QTreeView* list) {
    if (!list || !list->model()) return {};
    const QModelIndex current = list->currentIndex();
    if (!current.isValid()) return {};
    const QVariant name = list->model()->index(current.row(), 1).data(kStatusNameRole);
    // Cut to kShownNameLength characters, like the caption.
    return (name.isValid() ? name.toString() : currentProgrammeText(list, 1))
        .left(kShownNameLength);
}

QVariantMap currentLoadOptions(const QTreeView* list) {
    if (!list || !list->model()) return {};
    const QModelIndex current = list->currentIndex();
    if (!current.isValid()) return {};
    return list->model()->index(current.row(), 2).data(kLoadOptionsRole).toMap();
}

QString currentChannelList(const QTreeView* list) {
    if (!list || !list->model()) return {};
    const QModelIndex current = list->currentIndex();
    if (!current.isValid()) return {};
    return list->model()->index(current.row(), 2).data(kChannelListRole).toString();
}

ProgrammeActivation::ProgrammeActivation(const PlaybackUnits& units, EngineStarts& starts,
                                         QObject* parent)
    : QObject(parent), units_(units), starts_(starts) {
    // The filter sits on each viewport because mouse events on the rows arrive there. Null lists
    // are skipped.
    for (QTreeView* view : {units_.节目列表框, units_.节目列表框流媒体, units_.节目列表框电影})
        if (view) view->viewport()->installEventFilter(this);
}

QTreeView* ProgrammeActivation::list(Section section) const {
    switch (section) {
        case HdTv:
            return units_.节目列表框;
        case StreamTv:
            return units_.节目列表框流媒体;
        case Films:
            return units_.节目列表框电影;
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

QString ProgrammeActivation::notice(Section section) {
    switch (section) {
        case HdTv:
            return QStringLiteral("QUORVI高清电视-节目质量优越、画质清晰、播放流畅。");
        case StreamTv:
            return QStringLiteral(
                "QUORVI流媒体电视-节目内容丰富，电视频道众多。节目流畅度依据个人网速的快慢！");
        case Films:
            return QStringLiteral(
                "QUORVI电影点播-电影开始前缓冲较慢。请稍等。广告弹出属电影源内部，我们无法控制。"
                "谅解！我们将在第一时间更新最新大片！");
    }
    return {};
}

void ProgrammeActivation::activate(Section section) {
    QTreeView* view = list(section);
    // A row of -1 means there is no current row. PlaybackRemote then treats the programme as not
    // started from the list.
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    start(section, currentProgrammeText(view, 1), currentProgrammeLink(view),
          current.isValid() ? current.row() : -1, currentLoadOptions(view),
          currentChannelList(view));
}

void ProgrammeActivation::activate(Section section, const QString& name, const QString& link,
                                   const QVariantMap& loadOptions, const QString& channelList) {
    start(section, name, link, -1, loadOptions, channelList);
}

void ProgrammeActivation::start(Section section, const QString& name, const QString& link, int row,
                                const QVariantMap& loadOptions, const QString& channelList) {
    // Exactly one box ends up checked: StreamTv checks 选择框3, Films 选择框2 and HdTv 选择框1. This
    // matches the engines that PlaybackRemote::mainEngine() reads from them.
    units_.选择框3->setChecked(section == StreamTv);
    units_.选择框2->setChecked(section == Films);
    units_.选择框1->setChecked(section == HdTv);
    units_.画板2->hide();
    // The box shows the link with an account's password hidden; the engines
    // take the link itself (kPlayLinkProperty).
    units_.地址编辑框->setProperty(kPlayLinkProperty, link);
    units_.地址编辑框->setText(withoutPasswords(link));
    units_.状态条1->setPartText(3, notice(section));
    // PlaybackRemote::title() strips kPlayingCaption back off this caption to get the name.
    units_.window->setWindowTitle(kPlayingCaption + name.left(kShownNameLength));
    switch (section) {
        case HdTv:
            starts_.StartFlvEngine();
            break;
        case StreamTv:
            starts_.StartMediaPlayerEngine(loadOptions);
            break;
        case Films:
            starts_.StartP2pEngine();
            break;
    }
    // Emitted last, once the engine has been started.
    emit activated(section, name, link, row, loadOptions, channelList);
}

bool ProgrammeActivation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        for (Section section : {HdTv, StreamTv, Films}) {
            QTreeView* view = list(section);
            // Each event is matched against the three viewports. Only a left double-click on the
            // viewport it came from counts.
            if (!view || watched != view->viewport() || mouse->button() != Qt::LeftButton) continue;
            // A double-click below the rows leaves the list without a current row.
            if (!view->indexAt(mouse->position().toPoint()).isValid() && view->selectionModel()) {
                view->selectionModel()->clearSelection();
                view->selectionModel()->clearCurrentIndex();
            }
            // Activation also runs when the click missed the rows. The current row has just been
            // cleared, so the start gets an empty name and link and row -1.
            activate(section);
        }
    }
    // The event is never consumed, so the view's own double-click handling still runs.
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvi
