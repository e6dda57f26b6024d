/*
 * Builds the pieces every fault test shares: a meter for the longest gap between ticks of a 10 ms
 * timer, a loopback address where nothing listens, and `PlayingWindow`. `PlayingWindow` starts the
 * real `MainWindow` with its site settings pointed at the given base and its FLV, P2P and media
 * players prepared. It records each text the status label shows in order, and `sawStatus` searches
 * that record while the event loop runs. On destruction it stops both player controls before it
 * destroys the window.
 */
#include "FaultSupport.h"

#include <QLineEdit>
#include <QTcpServer>
#include <algorithm>
#include <iostream>

#include "playback/Playback.h"
#include "support/InstalledComponents.h"

namespace quorvi::test {

StallMeter::StallMeter() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout,
                     [this] { largest_ = std::max(largest_, clock_.restart()); });
    clock_.start();
    timer_.start();
}

qint64 StallMeter::report(const QString& what) const {
    std::cout << "[ stall ] " << what.toStdString() << ": " << largest_ << " ms\n";
    return largest_;
}

QString stoppedServer() {
    QTcpServer s;
    // Port 0 lets the system pick a free port; once it is closed the address refuses connections.
    // If listening fails, an empty string comes back.
    if (!s.listen(QHostAddress::LocalHost, 0)) return {};
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

PlayingWindow::PlayingWindow(const QString& siteBase) {
    ts.services.settings.siteBase = siteBase.isEmpty() ? stoppedServer() : siteBase;
    ts.services.settings.videoSiteHome =
        ts.services.settings.siteBase.mid(
            ts.services.settings.siteBase.indexOf(QLatin1String("//")) + 2) +
        QStringLiteral("/v/index.html");
    qputenv("QUORVI_MPV_AO", "null");
    qputenv("QUORVI_MPV_VO", "null");
    ts.services.components = installedComponents();
    state = std::make_unique<GlobalState>(ts.services.components);
    window = std::make_unique<MainWindow>(ts.services, *state);
    window->show();
    window->loadStatisticsPage();
    Playback& playback = window->playback();
    playback.createFlvControl();
    playback.createP2pHost();
    playback.prepareMediaPlayer();
    QObject::connect(ui().状态标签, &QLineEdit::textChanged,
                     [this](const QString& t) { statusTexts << t; });
}

PlayingWindow::~PlayingWindow() {
    // Both controls are stopped first, while the window that hosts them still exists; `window` is
    // then destroyed ahead of `state`.
    state->qvodControl.Stop();
    state->flvPlayer.Stop();
    window.reset();
}

bool PlayingWindow::sawStatus(const std::function<bool(const QString&)>& match, int timeoutMs) {
    return waitUntil([&] { return std::any_of(statusTexts.cbegin(), statusTexts.cend(), match); },
                     timeoutMs);
}

}  // namespace quorvi::test
