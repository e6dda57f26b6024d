#pragma once
#include <QObject>
#include <QString>
#include <deque>
#include <functional>

namespace quorvi {

class Http;

// Gives an extracted player address and its title to the player window
// (opened when needed, reused when open).
using PlayerHandOver = std::function<void(const QString& address, const QString& title)>;

// Turns the links of new-window requests into player addresses: a video page
// is fetched and searched for its copy-code embed, any other link (a private
// "HEHE://" link decoded first) for its first Flash embed. Fetches never
// block; links are worked through one at a time, in the order they came, and
// an address is handed over only after its page has arrived. Only network
// links reach the player; anything else ends the extraction silently. A link
// already being worked on or waiting is not queued again, and at most
// kMaxPending links wait: later ones are dropped until the queue drains.
class LinkExtraction : public QObject {
    Q_OBJECT
  public:
    struct Hooks {
        PlayerHandOver handOver;
        // After an embed was handed over: the viewer steps aside.
        std::function<void()> minimise;
    };
    static constexpr std::size_t kMaxPending = 16;

    LinkExtraction(Http& http, QString fillerMarker, Hooks hooks, QObject* parent = nullptr);

    // Queues `link` (the browser's status text when the request came).
    // False when it was dropped: a duplicate, or the queue is full.
    bool request(const QString& link);
    // Whether a link is being worked on or waits.
    bool busy() const { return busy_ || !pending_.empty(); }

  signals:
    // A link's extraction is over, whatever its outcome.
    void finished(const QString& link);

  private:
    void startNext();
    void videoPage(const QString& link);
    void embed(const QString& link);
    void embedFrom(const QString& link, const QString& content);
    void done(const QString& link);

    Http& http_;
    QString fillerMarker_;
    Hooks hooks_;
    std::deque<QString> pending_;
    QString current_;
    bool busy_ = false;
};

}  // namespace quorvi
