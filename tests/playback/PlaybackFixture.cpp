/*
 * Builds the playback test fixture: MainWindow's design driven by Playback, with every engine
 * reached through a RecordingControl. Puts and calls append one line each to a shared EngineLog.
 * Reads and CallFunction are answered from its answers map under the key "name member". The
 * constructor registers the engines, lays out the window and creates the players. It gives
 * Playback a media factory that keeps the created widget, so tests can emit its signals. It then
 * clears the log, so each test sees only its own calls. The helpers raise events and fill the
 * programme lists.
 */
#include "PlaybackFixture.h"

#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTreeView>

#include "app/PlaybackUnitsFromUi.h"
#include "controls/Clsid.h"
#include "platform/ui/SizeLimiter.h"

namespace quorvi::test {

namespace {
// Formats a logged value: a bool becomes true or false, and anything else goes through toString,
// so setVariable(playvolume,100) logs the number as text.
QString describe(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? "true" : "false";
    return v.toString();
}
}  // namespace

// The member is prefixed first. For "wmp", the controls, settings and network members return a
// child control with a "controls." style prefix, so later calls log as "wmp call controls.stop()".
// Any other read is answered from answers under "wmp controls.currentPositionString" style keys.
QVariant RecordingControl::get(const QString& member) {
    const QString m = prefix_ + member;
    if (name_ == "wmp" && (m == "controls" || m == "settings" || m == "network"))
        return QVariant::fromValue<DispatchPtr>(
            std::make_shared<RecordingControl>(log_, name_, m + '.'));
    return log_->answers.value(name_ + ' ' + m);
}

// Logs as "wmp put settings.autoStart=true", with the prefix joined to the member.
void RecordingControl::put(const QString& member, const QVariant& value) {
    log_->calls << QStringLiteral("%1 put %2=%3").arg(name_, prefix_ + member, describe(value));
}

QVariant RecordingControl::call(const QString& member, const QVariantList& args) {
    QStringList parts;
    for (const QVariant& a : args) parts << describe(a);
    // Movie functions are not logged. The name inside the XML argument's name='qbfzt' is looked up
    // as "flv qbfzt", and the answer is wrapped in <string> tags.
    if (member == "CallFunction" && !args.isEmpty()) {
        // A movie function: answered as the external-call XML of its value.
        static const QRegularExpression nameOf("name='([^']*)'");
        const QString fn = nameOf.match(args[0].toString()).captured(1);
        return QStringLiteral("<string>%1</string>")
            .arg(log_->answers.value(name_ + ' ' + fn).toString());
    }
    // Every other call is logged with its arguments joined by commas, e.g. "p2p call Stop()", and
    // returns an empty QVariant.
    log_->calls << QStringLiteral("%1 call %2(%3)").arg(name_, prefix_ + member, parts.join(','));
    return {};
}

// Each CLSID gets a factory that makes a fresh RecordingControl over the same log. Only "flv" gets
// a RecordingFlashWidget, which raiseFlvStateChange finds through the Flash control's window.
void registerRecordingEngines(ComponentRegistry& components,
                              const std::shared_ptr<EngineLog>& log) {
    for (const auto& [clsid, name] :
         {std::pair{kShockwaveFlashClsid, "flv"}, std::pair{kQvodPlayerClsid, "p2p"}})
        components.registerComponent(clsid, [log, name](QWidget* host) {
            QWidget* w = QString::fromLatin1(name) == QLatin1String("flv")
                             ? new RecordingFlashWidget(host)
                             : new QWidget(host);
            return ComponentInstance{w, std::make_shared<RecordingControl>(log, name)};
        });
}

PlaybackTest::PlaybackTest() {
    registerRecordingEngines(*components, log);
    // 928 × 510 less SizeLimiter's frame allowances.
    window.resize(928 - SizeLimiter::kFrameWidth, 510 - SizeLimiter::kFrameHeight);
    ui = buildMainWindowDesign(&window);
    units = playbackUnits(ui);
    // The design's layout for 928 × 510: splitter at 200, strip 60 high.
    ui.分割条->setGeometry(200, 0, 5, 460);
    // The strip starts at 207, the splitter's 200 plus its width of 5 plus 2, and its width of 709
    // ends it at 916.
    ui.控制_分组框->setGeometry(207, 401, 709, 60);
    flv = std::make_unique<FlvPlayer>(components);
    qvod = std::make_unique<QvodControl>(components);
    commonDialog = std::make_unique<CommonDialog>(*ts.dialogs);
    // Stores the widget in mediaWidget so raiseOpenState and raisePlayState can emit its signals.
    // Its control logs under "wmp".
    auto mediaFactory = [this](QWidget* host) {
        auto* w = new RecordingPlayerWidget(host);
        mediaWidget = w;
        return ComponentInstance{w, std::make_shared<RecordingControl>(log, "wmp")};
    };
    playback = std::make_unique<Playback>(
        units, *flv, *qvod,
        PlaybackServices{*ts.services.registry, *ts.shell, ts.services.settings.p2pDownloadPage,
                         mediaFactory, *ts.dialogs, *commonDialog});
    // These steps log engine calls of their own, which clearCalls below discards.
    playback->createFlvControl();
    playback->createP2pHost();
    playback->prepareMediaPlayer();
    // Each list owns a standard model, which fillList and setCurrentRow rely on.
    for (QTreeView* list : {ui.节目列表框, ui.节目列表框流媒体, ui.节目列表框电影})
        list->setModel(new QStandardItemModel(list));
    clearCalls();
}

PlaybackTest::~PlaybackTest() = default;

void PlaybackTest::raiseOpenState(int state) {
    emit mediaWidget->openStateChange(state);
}

void PlaybackTest::raiseFlvStateChange() {
    // Fails the test if the Flash control's window is not the RecordingFlashWidget made by the
    // registered factory.
    auto* w = qobject_cast<RecordingFlashWidget*>(flv->flashControl().GetControlWindow());
    ASSERT_NE(w, nullptr);
    emit w->stateChange();
}

void PlaybackTest::raisePlayState(int state) {
    // The answer is stored before the signal, so a handler that reads playState sees the new
    // state.
    answer("wmp playState", state);
    emit mediaWidget->playStateChange(state);
}

// Rows get three columns: a 1-based number, the name and the link. Two rows are numbered 1 and 2.
// clear drops the previous rows first.
void PlaybackTest::fillList(QTreeView* list, const QList<QPair<QString, QString>>& rows) {
    auto* model = static_cast<QStandardItemModel*>(list->model());
    model->clear();
    int n = 0;
    for (const auto& [name, link] : rows)
        model->appendRow({new QStandardItem(QString::number(++n)), new QStandardItem(name),
                          new QStandardItem(link)});
}

// Selects column 0 of the row. A row of -1 gives an invalid index, which leaves no current row.
void PlaybackTest::setCurrentRow(QTreeView* list, int row) {
    list->setCurrentIndex(list->model()->index(row, 0));
}

}  // namespace quorvi::test
