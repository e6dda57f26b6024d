/*
 * Queues links and works through them one at a time. Each link is classified, fetched through Http
 * when needed, and searched for a player address that goes to the handOver hook. Each branch ends
 * in done(), once its fetch callback runs if it has one. done() emits finished() and starts the
 * next link, so busy_ clears only between links.
 */
#include "videosite/LinkExtraction.h"

#include <algorithm>

#include "controls/MediaLinks.h"
#include "platform/Http.h"
#include "videosite/LinkKinds.h"
#include "videosite/PlayerExtraction.h"

namespace quorvi {

LinkExtraction::LinkExtraction(Http& http, QString fillerMarker, Hooks hooks, QObject* parent)
    : QObject(parent),
      http_(http),
      fillerMarker_(std::move(fillerMarker)),
      hooks_(std::move(hooks)) {}

bool LinkExtraction::request(const QString& link) {
    // A link already in progress or waiting is refused, and so is any link once 16 are waiting.
    if ((busy_ && link == current_) ||
        std::find(pending_.begin(), pending_.end(), link) != pending_.end() ||
        pending_.size() >= kMaxPending) {
        return false;
    }
    pending_.push_back(link);
    // While a link is in progress, done() starts the next one instead.
    if (!busy_) startNext();
    return true;
}

void LinkExtraction::startNext() {
    if (pending_.empty()) return;
    busy_ = true;
    const QString link = pending_.front();
    // The link being worked on is held only in current_, not in pending_.
    pending_.pop_front();
    current_ = link;
    if (isVideoPageLink(link))
        videoPage(link);
    else
        embed(link);
}

void LinkExtraction::done(const QString& link) {
    busy_ = false;
    emit finished(link);
    // Links that need no fetch finish inside this call, so the next link may start before done()
    // returns.
    startNext();
}

void LinkExtraction::videoPage(const QString& link) {
    http_.get(link, this, [this, link](const QByteArray& body) {
        const QString page = QString::fromUtf8(body);
        const QString address = videoPagePlayerAddress(page);
        // A page without the pattern still opens the player, with nothing to
        // play; so does an address that is no network link.
        const QString playable = isNetworkMediaLink(address) ? address : QString();
        if (hooks_.handOver) hooks_.handOver(playable, videoPageTitle(page, link));
        done(link);
    });
}

void LinkExtraction::embed(const QString& link) {
    if (!isPrivateLink(link)) {
        http_.get(link, this,
                  [this, link](const QByteArray& body) { embedFrom(link, pageText(body)); });
        return;
    }
    const PrivateLink decoded = decodePrivateLink(link, fillerMarker_);
    // Mode 'z' ends the link with nothing handed over.
    if (decoded.mode == QLatin1Char('z')) {
        done(link);
    } else if (decoded.mode == QLatin1Char('l')) {
        // Mode 'l' fetches the decoded address; the callback keeps the original link, so
        // finished() names the link that was requested.
        http_.get(decoded.address, this,
                  [this, link](const QByteArray& body) { embedFrom(link, pageText(body)); });
    } else {
        // Any other mode letter treats the decoded address itself as the text to search for an
        // embed.
        embedFrom(link, decoded.address);
    }
}

void LinkExtraction::embedFrom(const QString& link, const QString& content) {
    const std::optional<QString> address = embedPlayerAddress(content);
    if (address && isNetworkMediaLink(*address)) {
        if (hooks_.handOver) hooks_.handOver(*address, playPageTitle(content, *address));
        // The viewer is minimised only when an address was handed over.
        if (hooks_.minimise) hooks_.minimise();
    }
    done(link);
}

}  // namespace quorvi
