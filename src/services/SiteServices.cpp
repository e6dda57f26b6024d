/*
 * Opens each site window on demand and keeps at most one of each. A QPointer per window becomes
 * null when that window deletes itself on close, so the next open builds a fresh one. The version
 * check is made through hooks that reach back here to open the advert and end the program.
 */
#include "services/SiteServices.h"

#include <QCoreApplication>

#include "platform/Services.h"

namespace quorvi {

namespace {
template <typename W>
void showAndRaise(W* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
}  // namespace

SiteServices::SiteServices(Services& services, QObject* parent)
    : QObject(parent), services_(services), endProgram_([] { QCoreApplication::exit(0); }) {}

SiteServices::~SiteServices() {
    // The windows are top-level and outlive no one: they go with the program's main window.
    delete ad_.data();
    delete report_.data();
    delete about_.data();
}

void SiteServices::checkVersion(const VersionUi& ui,
                                std::function<void(const QString&)> setBuiltInVersion) {
    // A second call while an earlier check object still exists does nothing.
    if (versionCheck_) return;
    VersionHooks hooks;
    hooks.setBuiltInVersion = std::move(setBuiltInVersion);
    hooks.openAdvert = [this] { openAdvert(); };
    hooks.endProgram = [this] {
        // endProgram_ is read when the hook runs, so a setEndProgram made after the check started
        // still takes effect.
        if (endProgram_) endProgram_();
    };
    versionCheck_ = new VersionCheck(services_, ui, std::move(hooks), this);
    versionCheck_->start();
}

void SiteServices::openAdvert() {
    if (!ad_) ad_ = new AdWindow(services_);
    // The advert is only shown, not raised or activated like the report and about windows.
    ad_->show();
}

void SiteServices::openReport() {
    if (!report_) report_ = new ReportWindow(services_);
    showAndRaise(report_.data());
}

void SiteServices::openAbout() {
    if (!about_) about_ = new AboutWindow(services_);
    showAndRaise(about_.data());
}

void SiteServices::openSponsorPage() {
    services_.shell->openUrl(services_.settings.siteBase + QStringLiteral("/zizhu.html"));
}

void SiteServices::openSkinDownloadPage() {
    services_.shell->openUrl(services_.settings.siteBase + QStringLiteral("/xiazai.html"));
}

}  // namespace quorvi
