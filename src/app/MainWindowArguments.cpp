// What MainWindow does with the arguments of a start.

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "app/MainWindow.h"
#include "app/SectionButtons.h"
#include "controls/MediaLinks.h"
#include "features/channels/ChannelListRows.h"
#include "playback/LocalFiles.h"
#include "playback/Playback.h"
#include "playback/ProgrammeActivation.h"
#include "sources/M3uParser.h"
#include "sources/PlaylistFetch.h"

namespace quorvi {

namespace {

bool hasListExtension(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8");
}

// A local file whose first bytes are a channel list's header.
bool startsLikeList(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && looksLikeM3u(file.read(4096));
}

}  // namespace

void MainWindow::playArgumentStream(const QString& link) {
    sections_->press(Section::StreamTv);
    playback_->activation().activate(ProgrammeActivation::StreamTv, QUrl(link).fileName(), link);
}

void MainWindow::openArgument(const QString& argument) {
    const QUrl address = playlistAddressFromInput(argument);
    if (address.isEmpty()) {
        // rtmp, rtsp, mms and the like: a stream to play.
        if (isNetworkMediaLink(argument))
            playArgumentStream(argument);
        else
            ui_.状态标签->setText(QStringLiteral("无法打开：") + argument);
        return;
    }
    if (address.isLocalFile()) {
        const QString path = address.toLocalFile();
        if (!QFileInfo(path).isFile()) {
            ui_.状态标签->setText(QStringLiteral("找不到文件：") + path);
            return;
        }
        if (!hasListExtension(path) && !startsLikeList(path)) {
            playback_->localFiles().PlayLocalFile(path);
            return;
        }
    }
    // A list file, or an address judged by its answer (streamChosen plays it).
    sections_->press(Section::StreamTv);
    channelListRows_->openAddress(address);
}

void MainWindow::takeArguments(const QStringList& arguments) {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    // Handed over before the first picture was painted: the players are made
    // now, so that there is one to play with.
    if (startedBeforeShow_) startUpAfterShow();
    for (const QString& a : arguments) openArgument(a);
}

}  // namespace quorvi
