#include "services/VersionCheck.h"

#include <QLabel>

#include "platform/Charset.h"
#include "platform/Services.h"
#include "platform/ui/PartsStatusBar.h"

namespace quorvi {

namespace {
const QString kLatestFile = QStringLiteral("/最新.txt");
const QString kCurrentFile = QStringLiteral("/17版本.txt");
const QString kNoticeFile = QStringLiteral("/公告.txt");
const QString kChangelogFile = QStringLiteral("/更新日志.txt");
// The start-up texts are a few lines each: a larger answer is no such text
// and is refused before it is decoded, as a failed download.
constexpr qsizetype kMaxTextBytes = 64 * 1024;
}  // namespace

VersionCheck::VersionCheck(Services& services, VersionUi ui, VersionHooks hooks, QObject* parent)
    : QObject(parent), services_(services), ui_(ui), hooks_(std::move(hooks)) {}

bool VersionCheck::offersUpdate(const QString& latest) {
    // An empty latest version means the site could not be asked (down, or the
    // file missing): that is no news of an update, so no prompt.
    if (latest.isEmpty()) return false;
    return latest != kBuiltInVersion;  // exact: case, blanks and line breaks count
}

void VersionCheck::start() {
    if (started_) return;
    started_ = true;
    next();
}

void VersionCheck::fetch(const QString& path, std::function<void(const QString&)> then) {
    services_.http->get(services_.settings.siteBase + path, this,
                        [this, then = std::move(then)](const QByteArray& body) {
                            then(body.size() <= kMaxTextBytes ? textFromGbk(body) : QString());
                            next();
                        });
}

// Each step but the last waits for its download's answer before the next one.
void VersionCheck::next() {
    switch (step_++) {
        case 0:
            fetch(kLatestFile, [this](const QString& text) {
                ui_.statusBar->setPartText(1, QStringLiteral("最新版本：V") + text);
            });
            return;
        case 1:
            fetch(kCurrentFile, [this](const QString& text) {
                ui_.statusBar->setPartText(0, QStringLiteral("当前版本：V") + text);
            });
            return;
        case 2:
            fetch(kNoticeFile,
                  [this](const QString& text) { ui_.statusBar->setPartText(3, text); });
            return;
        case 3:
            fetch(kChangelogFile, [this](const QString& text) { ui_.changelog->setText(text); });
            return;
        case 4:
            if (hooks_.setBuiltInVersion) hooks_.setBuiltInVersion(kBuiltInVersion);
            fetch(kCurrentFile, [this](const QString& text) { ui_.currentVersion->setText(text); });
            return;
        case 5:
            fetch(kLatestFile, [this](const QString& text) { ui_.latestVersion->setText(text); });
            return;
        case 6:
            if (hooks_.openAdvert) hooks_.openAdvert();
            if (offersUpdate(ui_.latestVersion->text())) {
                offerUpdate();
            } else {
                finish();
            }
            return;
        default:
            return;
    }
}

void VersionCheck::offerUpdate() {
    MessageBoxRequest box;
    box.title = QStringLiteral("QUORVI提醒：");
    box.text = QStringLiteral("程序有更新\r\n选择‘是’升级程序\r\n选择‘否’取消升级\r\n官网：") +
               services_.settings.siteBase;
    box.buttons = MsgButtons::YesNo;
    box.icon = MsgIcon::Question;
    box.systemModal = true;
    const MsgResult answer = services_.dialogs->message(ui_.window, box);
    if (answer == MsgResult::Yes) {
        QString site = services_.settings.siteBase;
        if (site.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) site.remove(0, 7);
        services_.shell->openUrl(site);
        finish();
        if (hooks_.endProgram) hooks_.endProgram();
        return;
    }
    finish();
}

void VersionCheck::finish() {
    finished_ = true;
    emit finished();
}

}  // namespace quorvi
