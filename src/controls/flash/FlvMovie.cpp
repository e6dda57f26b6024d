/*
 * The FLV player movie's state machine: host variable writes drive the backend, backend events
 * update the state, last status, time texts and buffer percent, and callFunction reads them back
 * as "<string>…</string>" replies. setVariable and onStatus take a snapshot of state and status,
 * apply the change through a quiet helper, then let tellIfChanged emit stateChanged at most once.
 * A missing stream or an invalid seek schedules a reopen from the last play time through a
 * single-shot timer, bounded by kMaxStreamRetries. The retry count resets on a new link or a full
 * buffer.
 */
#include "controls/flash/FlvMovie.h"

#include <QRegularExpression>

#include "controls/mpv/StreamNumbers.h"

namespace quorvi {

FlvMovie::FlvMovie(FlvStreamBackend& backend, QObject* parent)
    : QObject(parent), backend_(backend) {
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(kStreamRetryDelayMs);
    // Reopens from the last reported time: with playTime_ 83 the link becomes link_ followed by
    // "?start=83".
    connect(&retryTimer_, &QTimer::timeout, this,
            [this] { backend_.open(link_ + QStringLiteral("?start=") + numberText(playTime_)); });
}

QString FlvMovie::clockText(double seconds) {
    if (!std::isfinite(seconds)) return QStringLiteral("NaN:NaN");
    const auto two = [](double v) {
        // Each part is floored and gets a leading "0" below 10: 125 seconds gives "02" and "05",
        // so "02:05"; minutes are not wrapped, so 6000 gives "100:00".
        const qint64 n = saturatingCast<qint64>(std::floor(v));
        return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n);
    };
    return two(seconds / 60) + QLatin1Char(':') + two(std::fmod(seconds, 60));
}

QString FlvMovie::numberText(double value) {
    if (!std::isfinite(value)) return QStringLiteral("NaN");
    // Whole values below 1e15 print without a fraction (83.0 gives "83"); others use up to 15
    // significant digits (83.5 gives "83.5").
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

QString FlvMovie::timeDisplayText() const {
    // Before the duration is known, or when it is not a number, the total shows as "00:00", e.g.
    // "00:07/00:00".
    if (totalTimeText_.isEmpty() || totalTimeText_ == QStringLiteral("NaN:NaN"))
        return playTimeText_ + QStringLiteral("/00:00");
    return playTimeText_ + QLatin1Char('/') + totalTimeText_;
}

void FlvMovie::tellIfChanged(const QString& state, const QString& status) {
    if (state != state_ || status != lastStatus_) emit stateChanged();
}

void FlvMovie::setVariable(const QString& name, const QString& value) {
    const QString stateBefore = state_;
    const QString statusBefore = lastStatus_;
    setVariableQuietly(name, value);
    tellIfChanged(stateBefore, statusBefore);
}

void FlvMovie::setVariableQuietly(const QString& name, const QString& value) {
    if (name == QStringLiteral("flvurl")) {
        // A new link cancels a pending retry and gives the new stream a fresh retry budget.
        retryTimer_.stop();
        retries_ = 0;
        link_ = value;
        // The new stream has reported nothing yet: the last stream's code
        // would show it playing (or failed) before it has even started.
        lastStatus_.clear();
        // Times restart at "00:00" and the total stays empty until onDuration reports one.
        playTime_ = 0;
        playTimeText_ = clockText(0);
        totalTimeText_.clear();
        backend_.open(link_);
        state_ = QStringLiteral("1");
    } else if (name == QStringLiteral("playkz")) {
        // "play" toggles "1" to "2" (pause) and "2" to "1" (resume), and reopens a stopped movie
        // from the start without "?start="; in state "4" it does nothing.
        if (value == QStringLiteral("play")) {
            if (state_ == QStringLiteral("1")) {
                state_ = QStringLiteral("2");
                backend_.pause();
            } else if (state_ == QStringLiteral("2")) {
                state_ = QStringLiteral("1");
                backend_.resume();
            } else if (state_ == QStringLiteral("0")) {
                backend_.open(link_);
                state_ = QStringLiteral("1");
            }
        } else {
            // Any value other than "play" stops the stream and cancels a pending retry.
            retryTimer_.stop();
            state_ = QStringLiteral("0");
            backend_.close();
        }
    } else if (name == QStringLiteral("playvolume")) {
        // Trimmed and clamped: "150" gives 100, and text that is no number gives 0.
        backend_.setVolume(std::clamp(value.trimmed().toInt(), 0, 100));
    } else if (name == QStringLiteral("playkj")) {
        bool ok = false;
        const double seconds = value.trimmed().toDouble(&ok);
        // Only the parse is checked here; the backend judges whether the time lies in the stream.
        if (ok) backend_.seek(seconds);
    }
}

void FlvMovie::onStatus(const QString& code) {
    const QString stateBefore = state_;
    const QString statusBefore = lastStatus_;
    applyStatus(code);
    tellIfChanged(stateBefore, statusBefore);
}

void FlvMovie::applyStatus(const QString& code) {
    // Every code becomes the last status, including ones that change no state, so each new code
    // can still emit stateChanged.
    lastStatus_ = code;
    if (code == QStringLiteral("NetStream.Buffer.Empty") ||
        code == QStringLiteral("NetStream.Buffer.Full")) {
        state_ = QStringLiteral("1");
        // Only a full buffer resets the retry count, so a stream that delivers data again gets a
        // fresh budget.
        if (code.endsWith(QStringLiteral("Full"))) retries_ = 0;
    } else if (code == QStringLiteral("NetStream.Play.Start")) {
        state_ = QStringLiteral("1");
        // Starting with the play time equal to the total, e.g. both "03:20", means the stream is
        // at its end, so the state is "0".
        if (playTimeText_ == totalTimeText_) state_ = QStringLiteral("0");
    } else if (code == QStringLiteral("NetStream.Play.Stop")) {
        // A stop before the end leaves the state as it was.
        if (playTimeText_ == totalTimeText_) state_ = QStringLiteral("0");
    } else if (code == QStringLiteral("NetStream.Play.StreamNotFound")) {
        state_ = QStringLiteral("4");
        requestFromPlayTime();
    } else if (code == QStringLiteral("NetStream.Seek.InvalidTime")) {
        requestFromPlayTime();
    }
}

void FlvMovie::requestFromPlayTime() {
    // No link, five retries already made, or a retry already pending: no new request.
    if (link_.isEmpty() || retries_ >= kMaxStreamRetries || retryTimer_.isActive()) return;
    ++retries_;
    retryTimer_.start();
}

void FlvMovie::onTime(double seconds) {
    playTime_ = seconds;
    playTimeText_ = clockText(seconds);
}

void FlvMovie::onDuration(double seconds) {
    // Floored before formatting: 200.7 seconds gives "03:20".
    totalTimeText_ =
        std::isfinite(seconds) ? clockText(std::floor(seconds)) : QStringLiteral("NaN:NaN");
}

void FlvMovie::onBytes(qint64 loaded, qint64 total) {
    // A fully loaded stream over 1000 units counts as 100; otherwise the ratio times 100, cast
    // saturating: 300 of 1200 gives 25, and a zero total gives 0.
    if (loaded == total && loaded > 1000) {
        bufferPercent_ = 100;
    } else {
        bufferPercent_ =
            total > 0 ? saturatingCast<int>(static_cast<double>(loaded) / total * 100) : 0;
    }
}

QString FlvMovie::callFunction(const QString& request) const {
    static const QRegularExpression invoke(
        QStringLiteral("<invoke\\s+name\\s*=\\s*['\"]([^'\"]*)['\"]"));
    const QString name = invoke.match(request).captured(1);
    QString value;
    if (name == QStringLiteral("qbfzt"))
        value = state_;
    else if (name == QStringLiteral("flvbfzt"))
        value = lastStatus_;
    else if (name == QStringLiteral("qbfzsj"))
        value = totalTimeText_;
    else if (name == QStringLiteral("qbfsj"))
        value = playTimeText_;
    else if (name == QStringLiteral("qbfsjwb"))
        value = timeDisplayText();
    else if (name == QStringLiteral("qurl"))
        value = link_;
    else if (name == QStringLiteral("huanchong"))
        value = QString::number(bufferPercent_);
    else
        return {};
    return QStringLiteral("<string>") + value + QStringLiteral("</string>");
}

}  // namespace quorvi
