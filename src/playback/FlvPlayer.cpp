/*
 * Hosts the FLV player movie in a FlashControl and drives it. Create writes the stored movie into
 * a private folder, loads it, and deletes the file again. Commands are movie variables set on the
 * control, while queries are external calls whose XML answer is cut down to the text between the
 * string tags. Time texts are turned into seconds, and the play state plus the stream status give
 * an FlvState.
 */
#include "playback/FlvPlayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "controls/ComponentRegistry.h"
#include "platform/TextNumbers.h"
#include "playback/RightClickSuppression.h"
#include "playback/StoredPlayerMovie.h"

namespace quorvi {

FlvPlayer::FlvPlayer(std::shared_ptr<const ComponentRegistry> registry)
    : flash_(std::move(registry)) {}

// Destroying the player releases its Flash control.
FlvPlayer::~FlvPlayer() = default;

namespace {

// `folder`, made with mode 0700 when missing, when it is a real folder of
// this user's that nobody else may enter.
bool isPrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    // An existing path (EEXIST) is accepted here; the checks below decide whether it may be used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat does not follow links, so a symbolic link fails S_ISDIR. The folder must be owned by
    // the effective user and have no group or other permission bits.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// Writes `bytes` to a new file at `path` (replacing an old one) without
// following a link planted there.
bool writeNewFile(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as failure, and so does a failing close.
    const bool ok = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) ==
                    static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

}  // namespace

QString FlvPlayer::MovieFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is tried first. When it is missing or unusable, the cache location's
    // "movie" folder is used.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        const QString own = runtime + QStringLiteral("/quorvi");
        if (isPrivateFolder(own)) return own;
    }
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The cache folder itself is created when missing; if that fails, no folder is returned.
    if (cache.isEmpty() || !QDir().mkpath(cache)) return {};
    const QString own = cache + QStringLiteral("/movie");
    return isPrivateFolder(own) ? own : QString();
}

void FlvPlayer::Create(QWidget* parent, int left, int top, int width, int height,
                       RightClickCallback callback) {
    const QString folder = MovieFolder();
    // With no private folder the path stays empty, so nothing is written and the control is given
    // an empty movie path.
    moviePath_ =
        folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(kMovieFileName);
    // A failed write is only logged; the control is still created and given the path.
    if (!moviePath_.isEmpty() && !writeNewFile(moviePath_, storedPlayerMovie())) {
        qWarning("FLV player: cannot write its movie file %s", qUtf8Printable(moviePath_));
    }
    flash_.Create(parent, left, top, width, height);
    flash_.AllowFullScreen(QStringLiteral("true"));
    flash_.Movie(moviePath_);
    // The file is deleted as soon as the path has been given to the control.
    if (!moviePath_.isEmpty()) QFile::remove(moviePath_);
    // Over the Flash host and everything inside it, so the main window's own
    // right-click menu still opens elsewhere.
    RightClickSuppression::install(flash_.GetHostWindow(), std::move(callback));
}

QWidget* FlvPlayer::GetParentWindow() const {
    return flash_.GetParentWindow();
}

void FlvPlayer::Move(int left, int top, int width, int height) {
    flash_.Move(left, top, width, height);
}

void FlvPlayer::Play() {
    flash_.SetVariable(QStringLiteral("playkz"), QStringLiteral("play"));
}

void FlvPlayer::Stop() {
    flash_.SetVariable(QStringLiteral("playkz"), QStringLiteral("stop"));
}

void FlvPlayer::SetUrl(const QString& link) {
    flash_.SetVariable(QStringLiteral("flvurl"), link);
}

void FlvPlayer::SetVolume(int volume) {
    flash_.SetVariable(QStringLiteral("playvolume"), QString::number(volume));
}

void FlvPlayer::Seek(int seconds) {
    flash_.SetVariable(QStringLiteral("playkj"), QString::number(seconds));
}

QString FlvPlayer::TextBetween(const QString& text, const QString& start, const QString& end) {
    const qsizetype at = text.indexOf(start, 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    // The search for the end marker starts just after the start marker, so an end marker placed
    // before it is ignored.
    const QString rest = text.mid(at + start.size());
    const qsizetype q = rest.indexOf(end, 0, Qt::CaseInsensitive);
    // No end marker after the start: the value is taken as empty text.
    if (q < 0) return {};
    return rest.left(q);
}

QString FlvPlayer::query(const char* function) const {
    // The request names the movie's function and asks for an XML answer. The result is whatever
    // sits between the first string tags.
    const QString request =
        QStringLiteral("<invoke name='%1' returntype='xml'></invoke>").arg(QLatin1String(function));
    return TextBetween(flash_.CallFunction(request), QStringLiteral("<string>"),
                       QStringLiteral("</string>"));
}

int FlvPlayer::QueryPlayState() const {
    return leadingInteger(query("qbfzt"));
}
QString FlvPlayer::QueryUrl() const {
    return query("qurl");
}
QString FlvPlayer::QueryTotalTime() const {
    return query("qbfzsj");
}
QString FlvPlayer::QueryPlayTime() const {
    return query("qbfsj");
}
QString FlvPlayer::QueryTimeText() const {
    return query("qbfsjwb");
}
QString FlvPlayer::QueryStreamStatus() const {
    return query("flvbfzt");
}
int FlvPlayer::QueryBuffering() const {
    return leadingInteger(query("huanchong"));
}

// For example, "3:25" gives 3 * 60 + 25 = 205. "1:02:03" has three parts and gives 0.
int FlvPlayer::MinutesSecondsToSeconds(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2) return 0;
    return leadingInteger(parts[0]) * 60 + leadingInteger(parts[1]);
}

int FlvPlayer::GetTotalSeconds() const {
    return MinutesSecondsToSeconds(QueryTotalTime());
}
int FlvPlayer::GetPlaySeconds() const {
    return MinutesSecondsToSeconds(QueryPlayTime());
}

FlvState FlvPlayer::GetState() const {
    const int s = QueryPlayState();
    // State 1 is refined by the stream status. A full buffer is Playing, an empty one Buffering,
    // and any other status Loading.
    if (s == 1) {
        const QString t = QueryStreamStatus();
        if (t == QStringLiteral("NetStream.Buffer.Full")) return FlvState::Playing;
        if (t == QStringLiteral("NetStream.Buffer.Empty")) return FlvState::Buffering;
        return FlvState::Loading;
    }
    // Values 2 to 4 map by their numbers to Paused, Buffering and Error. Everything else,
    // including 0, 5 and negative values, is Stopped, so Loading only comes from state 1.
    if (s >= 2 && s <= 4) return static_cast<FlvState>(s);
    return FlvState::Stopped;
}

}  // namespace quorvi
