#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

#include "services/AboutWindow.h"
#include "services/AdWindow.h"
#include "services/ReportWindow.h"
#include "services/VersionCheck.h"

class QWidget;

namespace quorvi {

struct Services;

// The features that point the user at the publisher's site: the start-up
// version check with the advert, the feedback form, the about window and the
// sponsor and skin-download pages. MainWindow and its menus call these.
class SiteServices : public QObject {
    Q_OBJECT
  public:
    explicit SiteServices(Services& services, QObject* parent = nullptr);
    ~SiteServices() override;

    // Start-up step: the version check; it opens the advert when its texts are in.
    void checkVersion(const VersionUi& ui, std::function<void(const QString&)> setBuiltInVersion);
    // Ends the program when the update is accepted (default: leave the event loop with 0).
    void setEndProgram(std::function<void()> endProgram) { endProgram_ = std::move(endProgram); }

    void openAdvert();
    // "节目报错"
    void openReport();
    // "关于我们"
    void openAbout();
    // "给予赞助"
    void openSponsorPage();
    // "皮肤下载"
    void openSkinDownloadPage();

    VersionCheck* versionCheck() const { return versionCheck_; }
    AdWindow* adWindow() const { return ad_; }
    ReportWindow* reportWindow() const { return report_; }
    AboutWindow* aboutWindow() const { return about_; }

  private:
    Services& services_;
    std::function<void()> endProgram_;
    QPointer<VersionCheck> versionCheck_;
    QPointer<AdWindow> ad_;
    QPointer<ReportWindow> report_;
    QPointer<AboutWindow> about_;
};

}  // namespace quorvi
