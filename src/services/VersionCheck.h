#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

namespace quorvi {

struct Services;
class PartsStatusBar;

// MainWindow's units that the version check fills.
struct VersionUi {
    QWidget* window = nullptr;            // parent of the update prompt
    PartsStatusBar* statusBar = nullptr;  // 状态条1: parts 0, 1 and 3
    QLabel* changelog = nullptr;          // 日志标签
    QLabel* currentVersion = nullptr;     // 当前版本标签 (hidden)
    QLabel* latestVersion = nullptr;      // 最新版本标签 (hidden)
};

// What the version check asks of the rest of the program.
struct VersionHooks {
    std::function<void(const QString&)> setBuiltInVersion;
    std::function<void()> openAdvert;
    // Ends the program with exit code 0 (the update was accepted).
    std::function<void()> endProgram;
};

// The start-up version check: six downloads one after another, each waiting
// for the previous answer without holding up the window, then the advert and,
// when the latest version differs from this build's, the update prompt.
class VersionCheck : public QObject {
    Q_OBJECT
  public:
    static inline const QString kBuiltInVersion = QStringLiteral("1.7");

    VersionCheck(Services& services, VersionUi ui, VersionHooks hooks, QObject* parent = nullptr);
    // Runs the check once; finished() follows when it is over.
    void start();
    bool isFinished() const { return finished_; }

    // Whether `latest` (the text of "/最新.txt") offers an update to this build.
    static bool offersUpdate(const QString& latest);

  signals:
    void finished();

  private:
    void next();
    void fetch(const QString& path, std::function<void(const QString&)> then);
    void offerUpdate();
    void finish();

    Services& services_;
    VersionUi ui_;
    VersionHooks hooks_;
    int step_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace quorvi
