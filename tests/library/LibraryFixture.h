#pragma once
// The real MainWindow over recording engines: every call of the FLV ("flv"),
// P2P ("p2p") and media ("wmp") players lands in one log, in order
// ("flv call setVariable(flvurl,http://a)", "p2p put Currentpos=60", ...);
// reads are answered from `answers`. The library lives in a file of the
// test's own data folder ($XDG_DATA_HOME).

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

#include "app/GlobalState.h"
#include "app/MainWindow.h"
#include "catalogue/Section.h"
#include "controls/ComponentRegistry.h"
#include "features/library/LibraryFeatures.h"
#include "support/TestServices.h"

namespace quorvi::test {

struct EngineLog {
    QStringList calls;
    QVariantMap answers;  // "p2p PlayState", "wmp playState", "flv qbfzt" ...
};

// The components of the three players, recording into `log`.
std::shared_ptr<ComponentRegistry> recordingEngines(const std::shared_ptr<EngineLog>& log);

class LibraryWindowTest : public ::testing::Test {
  protected:
    LibraryWindowTest();
    ~LibraryWindowTest() override;

    // A new MainWindow on the same library file (a restart of the program).
    void reopen();
    // Shows the window, active, with the focus on the video area.
    void showWithFocusOnVideo();
    // Fills a section's programme list with (name, link) rows.
    void fill(Section section, const QList<QPair<QString, QString>>& rows);
    // Double-clicks row `row` of a section's programme list.
    void play(Section section, int row);
    // Double-click on a row of a section's category list.
    void openCategoryRow(Section section, const QString& caption);
    QStringList calls() const { return log->calls; }
    // The calls that contain `part`.
    QStringList calls(const QString& part) const { return log->calls.filter(part); }
    void clearCalls() { log->calls.clear(); }
    void answer(const QString& key, const QVariant& value) { log->answers[key] = value; }
    const MainUi& ui() const { return window->ui(); }
    LibraryFeatures& library() { return window->library(); }
    QString libraryFile() const { return folder.filePath("quorvi/library.db"); }

    QTemporaryDir folder;
    QByteArray dataHomeBefore;
    std::shared_ptr<EngineLog> log = std::make_shared<EngineLog>();
    TestServices ts;
    std::unique_ptr<GlobalState> state;
    std::unique_ptr<MainWindow> window;
};

}  // namespace quorvi::test
