/*
 * Builds the fixture that runs the real MainWindow over recording player components and keeps the
 * library in a temporary data folder. recordingEngines registers one factory per player CLSID, and
 * all of them write to one shared EngineLog. The constructor redirects XDG_DATA_HOME before reopen
 * builds the window. The helpers then click through the window's lists as a user would.
 */
#include "LibraryFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include "catalogue/Catalogue.h"
#include "catalogue/ProgrammeList.h"
#include "controls/Clsid.h"
#include "controls/Dispatch.h"
#include "playback/Playback.h"

namespace quorvi::test {

namespace {

QString describe(const QVariant& v) {
    // Booleans are written as "true" or "false"; every other value is written with toString.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? "true" : "false";
    return v.toString();
}

// One recording control stands for one player, named "flv", "p2p" or "wmp". For wmp sub-objects,
// prefix_ holds the path to add to member names.
class RecordingControl : public Dispatch {
  public:
    RecordingControl(std::shared_ptr<EngineLog> log, QString name, QString prefix = {})
        : log_(std::move(log)), name_(std::move(name)), prefix_(std::move(prefix)) {}
    QVariant get(const QString& member) override {
        const QString m = prefix_ + member;
        // Only top-level wmp members get a sub-object. A child made with prefix "controls." logs
        // "wmp call controls.play()", and its own gets never match these three names again.
        if (name_ == "wmp" && (m == "controls" || m == "settings" || m == "network"))
            return QVariant::fromValue<DispatchPtr>(
                std::make_shared<RecordingControl>(log_, name_, m + '.'));
        // Answers are keyed by player name and member, for example "p2p PlayState".
        return log_->answers.value(name_ + ' ' + m);
    }
    void put(const QString& member, const QVariant& value) override {
        // Puts are only logged; unlike the module's recording component, they do not become
        // answers.
        log_->calls << QStringLiteral("%1 put %2=%3").arg(name_, prefix_ + member, describe(value));
    }
    QVariant call(const QString& member, const QVariantList& args) override {
        // A CallFunction is not logged. The function name is taken from name='...' in the first
        // argument and answered as "<string>answer</string>", which is empty when no answer is
        // set.
        if (member == "CallFunction" && !args.isEmpty()) {
            static const QRegularExpression nameOf("name='([^']*)'");
            const QString fn = nameOf.match(args[0].toString()).captured(1);
            return QStringLiteral("<string>%1</string>")
                .arg(log_->answers.value(name_ + ' ' + fn).toString());
        }
        QStringList parts;
        for (const QVariant& a : args) parts << describe(a);
        log_->calls
            << QStringLiteral("%1 call %2(%3)").arg(name_, prefix_ + member, parts.join(','));
        return {};
    }

  private:
    std::shared_ptr<EngineLog> log_;
    QString name_;
    QString prefix_;
};

}  // namespace

std::shared_ptr<ComponentRegistry> recordingEngines(const std::shared_ptr<EngineLog>& log) {
    auto components = std::make_shared<ComponentRegistry>();
    for (const auto& [clsid, name] :
         {std::pair{kShockwaveFlashClsid, "flv"}, std::pair{kQvodPlayerClsid, "p2p"},
          std::pair{kMediaPlayerClsid, "wmp"}})
        components->registerComponent(clsid, [log, name](QWidget* host) {
            // Each instance gets a fresh QWidget under the host, but all of them share the same
            // log.
            return ComponentInstance{new QWidget(host),
                                     std::make_shared<RecordingControl>(log, name)};
        });
    return components;
}

LibraryWindowTest::LibraryWindowTest() {
    dataHomeBefore = qgetenv("XDG_DATA_HOME");
    // Set before reopen, so the library file is created inside the temporary folder.
    qputenv("XDG_DATA_HOME", folder.path().toLocal8Bit());
    ts.services.components = recordingEngines(log);
    reopen();
}

LibraryWindowTest::~LibraryWindowTest() {
    // The window is built over *state, so it is destroyed before the state. Only then is the
    // environment restored.
    window.reset();
    state.reset();
    qputenv("XDG_DATA_HOME", dataHomeBefore);
}

void LibraryWindowTest::reopen() {
    // The old window goes before the state it was given is replaced.
    window.reset();
    state = std::make_unique<GlobalState>(ts.services.components);
    window = std::make_unique<MainWindow>(ts.services, *state);
    // What the start-up does for the players, without its downloads.
    window->playback().createFlvControl();
    window->playback().createP2pHost();
    window->playback().prepareMediaPlayer();
    state->normalMode = 1;
    // The FLV timers are driven by the tests themselves.
    ui().当前播放状态->stop();
    ui().实时时钟->stop();
    // The start-up calls are cleared so that tests see only the calls they cause.
    clearCalls();
}

void LibraryWindowTest::showWithFocusOnVideo() {
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ui().遮掩标签->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(window->focusWidget(), ui().遮掩标签);
}

void LibraryWindowTest::fill(Section section, const QList<QPair<QString, QString>>& rows) {
    std::vector<CatalogueEntry> entries;
    for (const auto& [name, link] : rows) entries.push_back({name, link});
    window->catalogue().programmeList(section).fill(std::move(entries));
}

void LibraryWindowTest::play(Section section, int row) {
    ProgrammeList& list = window->catalogue().programmeList(section);
    QTreeView* view = list.view();
    // The view must be shown and laid out, or visualRect gives an empty rectangle to click.
    view->show();
    QCoreApplication::processEvents();
    const QRect r = view->visualRect(view->model()->index(row, 1));
    // A single click selects the row, then a double click plays it; both land on column 1.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

void LibraryWindowTest::openCategoryRow(Section section, const QString& caption) {
    const std::array<QListWidget*, 3> lists{ui().高清地区列表框, ui().流媒体地区列表框,
                                            ui().电影节目列表框};
    QListWidget* box = lists[size_t(sectionIndex(section))];
    const QList<QListWidgetItem*> found = box->findItems(caption, Qt::MatchExactly);
    // Exactly one exact match is required, so that an ambiguous caption fails the test instead of
    // opening the wrong row.
    ASSERT_EQ(found.size(), 1) << caption.toStdString();
    box->setCurrentItem(found.first());
    emit box->itemDoubleClicked(found.first());
}

}  // namespace quorvi::test
