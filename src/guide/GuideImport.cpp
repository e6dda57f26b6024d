#include "guide/GuideImport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>

#include "guide/DecompressingDevice.h"
#include "guide/GuideDownload.h"
#include "guide/GuideStore.h"
#include "guide/XmltvTime.h"
#include "platform/RegularFile.h"
#include "sources/ArchiveAddress.h"

namespace quorvi {

QString guideKey(const Channel& channel) {
    if (!channel.tvgId.trimmed().isEmpty()) return QStringLiteral("id:") + channel.tvgId.trimmed();
    const QString name = channel.tvgName.isEmpty() ? channel.name : channel.tvgName;
    return QStringLiteral("name:") + normalisedChannelName(name);
}

namespace {

// Which stored keys a guide's channel feeds: the list channels the user
// chose it for; else the list channels with its id
// (ignoring case), and those with one of its display names (normalised, the
// picture-quality words left out) that have no id or an id no channel of
// the guide has. The programmes of channels whose ids differ only in case
// are stored once, under the id as the first list wrote it, and found by
// any spelling.
class ChannelMatch {
  public:
    ChannelMatch(const std::vector<Channel>& channels, const QHash<QString, QString>& chosen) {
        for (const Channel& c : channels) {
            const QString key = guideKey(c);
            if (const QString choice = chosen.value(key); !choice.isEmpty()) {
                QStringList& keys = chosen_[folded(choice)];
                if (!keys.contains(key)) keys.append(key);
                continue;
            }
            const QString id = folded(c.tvgId);
            if (!id.isEmpty() && !byId_.contains(id)) byId_.insert(id, key);
            for (const QString& name : {c.tvgName, c.name}) {
                const QString matching = matchingChannelName(name);
                if (matching.isEmpty()) continue;
                QList<Named>& named = byName_[matching];
                if (std::none_of(named.cbegin(), named.cend(),
                                 [&](const Named& n) { return n.key == key; }))
                    named.append({key, id});
            }
        }
    }

    // A <channel> element: its id and display names. The guide's channels
    // come before its programmes; their keys are found at the first
    // programme, when every id of the guide is known.
    void learn(const QString& id, const QStringList& names) {
        guideIds_.insert(folded(id));
        if (resolved_)
            known_.insert(id, resolve(id, names));
        else
            described_.insert(id, names);
    }

    QStringList keys(const QString& id) {
        if (!resolved_) {
            resolved_ = true;
            for (auto it = described_.cbegin(); it != described_.cend(); ++it)
                known_.insert(it.key(), resolve(it.key(), it.value()));
            described_.clear();
        }
        auto it = known_.constFind(id);
        if (it != known_.constEnd()) return *it;
        // A programme of a channel the guide does not describe: its id alone.
        QStringList keys = resolve(id, {id});
        known_.insert(id, keys);
        return keys;
    }

  private:
    struct Named {
        QString key;
        QString id;  // the list channel's tvg-id, folded; empty when none
    };

    static QString folded(const QString& id) { return id.trimmed().toCaseFolded(); }

    QStringList resolve(const QString& id, const QStringList& names) const {
        QStringList keys = chosen_.value(folded(id));
        const QString key = byId_.value(folded(id));
        if (!key.isEmpty() && !keys.contains(key, Qt::CaseInsensitive)) keys.append(key);
        for (const QString& name : names)
            for (const Named& named : byName_.value(matchingChannelName(name)))
                if ((named.id.isEmpty() || !guideIds_.contains(named.id)) &&
                    !keys.contains(named.key, Qt::CaseInsensitive))
                    keys.append(named.key);
        return keys;
    }

    QHash<QString, QStringList> chosen_;  // by the guide's channel id, folded
    QHash<QString, QString> byId_;
    QHash<QString, QList<Named>> byName_;
    QSet<QString> guideIds_;
    QHash<QString, QStringList> described_;  // channels read before any programme
    QHash<QString, QStringList> known_;      // one entry per channel of the guide
    bool resolved_ = false;
};

// What of a guide is kept at most: characters of a title or other text, of
// a description, and titles or names of one programme or channel.
constexpr qsizetype kMaxText = 1024;
constexpr qsizetype kMaxDescription = 16 * 1024;
constexpr int kMaxTitles = 16;

// The text of the current element, its children's skipped, at most `limit`
// characters: the reader hands the text over in pieces (each bounded beneath
// it), and what goes past the limit is not kept.
QString elementText(QXmlStreamReader& xml, qsizetype limit = kMaxText) {
    QString text;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                if (text.size() < limit) text += xml.text().left(limit - text.size());
                break;
            case QXmlStreamReader::StartElement:
                xml.skipCurrentElement();
                break;
            case QXmlStreamReader::EndElement:
                if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
                return text.trimmed();
            default:
                break;
        }
    }
    return {};
}

// Picks the text in the preferred language: Chinese first, then the first given.
void keepText(QString& kept, bool& keptChinese, QXmlStreamReader& xml, qsizetype limit) {
    const QString lang = xml.attributes().value(QLatin1String("lang")).toString().toLower();
    const bool chinese = lang.startsWith(QLatin1String("zh"));
    const QString text = elementText(xml, limit);
    if (text.isEmpty()) return;
    if (kept.isEmpty() || (chinese && !keptChinese)) {
        kept = text;
        keptChinese = chinese;
    }
}

class Import {
  public:
    Import(const GuideImportRequest& request, GuideStore& store)
        : request_(request),
          store_(store),
          match_(request.channels, request.chosen),
          shift_(qint64(std::llround(request.shiftHours * 3600))) {}

    void channel(QXmlStreamReader& xml) {
        const QString id = xml.attributes().value(QLatin1String("id")).toString();
        QStringList names;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("display-name") && names.size() < kMaxTitles)
                names.append(elementText(xml));
            else
                xml.skipCurrentElement();
        }
        for (const QString& name : std::as_const(names))
            if (!name.isEmpty() && !store_.addChannelName(id, name)) failed_ = true;
        match_.learn(id, names);
    }

    void programme(QXmlStreamReader& xml) {
        const QXmlStreamAttributes a = xml.attributes();
        const QStringList keys = match_.keys(a.value(QLatin1String("channel")).toString());
        if (keys.isEmpty()) {
            xml.skipCurrentElement();  // not a channel of the user's lists
            return;
        }
        const auto start = parseXmltvTime(a.value(QLatin1String("start")), shift_);
        const QStringView stopText = a.value(QLatin1String("stop"));
        const auto stop =
            stopText.isEmpty() ? std::optional<qint64>(0) : parseXmltvTime(stopText, shift_);
        Programme p;
        bool titleChinese = false, descChinese = false;
        int titles = 0, descriptions = 0;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("title") && ++titles <= kMaxTitles)
                keepText(p.title, titleChinese, xml, kMaxText);
            else if (xml.name() == QLatin1String("desc") && ++descriptions <= kMaxTitles)
                keepText(p.description, descChinese, xml, kMaxDescription);
            else
                xml.skipCurrentElement();
        }
        if (xml.hasError()) return;  // a programme cut off is not kept
        if (!start || !stop || (*stop != 0 && *stop <= *start)) {
            ++result_.skipped;
            return;
        }
        p.start = *start;
        p.stop = *stop;
        for (const QString& key : keys) {
            p.channel = key;
            // A programme without its end ends when the channel's next begins.
            auto open = openEnded_.find(key);
            if (open != openEnded_.end() && p.start >= open->start) {
                if (p.start > open->start) {
                    open->stop = p.start;
                    store(*open);
                } else {
                    ++result_.skipped;  // two programmes starting at once
                }
                openEnded_.erase(open);
                open = openEnded_.end();
            }
            if (p.stop != 0) {
                store(p);
            } else if (open != openEnded_.end()) {
                // Given before the one waiting (a guide out of order): it
                // ends where that one begins.
                Programme earlier = p;
                earlier.stop = open->start;
                store(earlier);
            } else {
                openEnded_.insert(key, p);
            }
        }
    }

    GuideImportResult finish(DecompressingDevice& text, QXmlStreamReader& xml) {
        // The last programme of a channel without an end has nothing to end
        // it: it is kept with an end guessed.
        if (!text.limitExceeded())
            for (const Programme& p : std::as_const(openEnded_))
                if (!failed_) store(closedAtTheLatest(p));
        openEnded_.clear();
        if (text.limitExceeded()) {
            store_.discardImport();
            result_.stored = 0;
            result_.problem = QStringLiteral("节目指南解压后超过 %1 MB，未导入。")
                                  .arg(request_.maxBytes / (1024 * 1024));
            return result_;
        }
        const bool cancelled = request_.cancel && request_.cancel->load();
        result_.complete = !cancelled && !failed_ && !xml.hasError() && !text.damaged();
        if (!store_.finishImport(result_.complete) || failed_)
            result_.problem = QStringLiteral("节目指南无法保存。");
        else if (!result_.complete && !cancelled)
            result_.problem =
                QStringLiteral("节目指南不完整，已保留读到的 %1 个节目。").arg(result_.stored);
        return result_;
    }

    bool failed() const { return failed_; }

  private:
    // A programme whose end no guide time gives: it ends with its day where
    // the user is, or after kUnknownEndHours when that comes first.
    Programme closedAtTheLatest(Programme p) const {
        const QDate day = QDateTime::fromSecsSinceEpoch(p.start, request_.localZone).date();
        const qint64 midnight =
            QDateTime(day.addDays(1), QTime(0, 0), request_.localZone).toSecsSinceEpoch();
        p.stop = std::min(midnight, p.start + kUnknownEndHours * 3600);
        if (p.stop <= p.start) p.stop = p.start + kUnknownEndHours * 3600;
        p.endUnknown = true;
        return p;
    }

    void store(const Programme& p) {
        switch (store_.add(p)) {
            case GuideStore::Added::Stored:
                ++result_.stored;
                break;
            case GuideStore::Added::Duplicate:
            case GuideStore::Added::Outranked:
                ++result_.skipped;
                break;
            case GuideStore::Added::Failed:
                failed_ = true;
                break;
        }
    }

    const GuideImportRequest& request_;
    GuideStore& store_;
    ChannelMatch match_;
    qint64 shift_;
    QHash<QString, Programme> openEnded_;
    GuideImportResult result_;
    bool failed_ = false;
};

// What decides an import's result besides the guide: the channels wanted,
// the offset and the guide's rank. An unchanged guide with another of these
// is read again.
QString importFingerprint(const GuideImportRequest& request) {
    QStringList channels;
    channels.reserve(qsizetype(request.channels.size()));
    for (const Channel& c : request.channels)
        channels << c.tvgId + u'\x1f' + c.tvgName + u'\x1f' + c.name;
    for (auto it = request.chosen.cbegin(); it != request.chosen.cend(); ++it)
        channels << QStringLiteral("chosen\x1f") + it.key() + u'\x1f' + it.value();
    channels.sort();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QString::number(request.shiftHours, 'g', 10).toUtf8());
    hash.addData(QByteArray::number(request.rank));
    for (const QString& c : std::as_const(channels)) {
        hash.addData(c.toUtf8());
        hash.addData(QByteArrayView("\x1e", 1));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Reads up to the first element; true when the document type declares
// entities.
bool declaresEntities(QXmlStreamReader& xml) {
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD && !xml.entityDeclarations().isEmpty()) return true;
        if (token == QXmlStreamReader::StartElement) return false;
    }
    return false;
}

}  // namespace

GuideImportResult importGuide(QIODevice& device, const GuideImportRequest& request,
                              GuideStore& store) {
    if (!store.isOpen() || store.beginImport(request.source, request.rank) == 0)
        return {0, 0, false, QStringLiteral("节目指南无法保存。")};
    DecompressingDevice text(&device, request.maxBytes);
    // No piece of text reaches the reader longer than the import keeps.
    text.boundXmlText({int(kMaxText), int(kMaxDescription), 4096, 64 * 1024});
    QXmlStreamReader xml(&text);
    Import import(request, store);
    if (declaresEntities(xml)) {
        // A guide needs no entities of its own; expanding them is how a
        // small file becomes a huge text.
        store.discardImport();
        return {0, 0, false, QStringLiteral("节目指南含有实体声明，未导入。")};
    }
    if (xml.isStartElement() && xml.name() == QLatin1String("tv")) {
        while (!import.failed() && xml.readNextStartElement()) {
            if (request.cancel && request.cancel->load()) break;
            if (xml.name() == QLatin1String("programme"))
                import.programme(xml);
            else if (xml.name() == QLatin1String("channel"))
                import.channel(xml);
            else
                xml.skipCurrentElement();
        }
    } else if (!xml.hasError() && !text.limitExceeded()) {
        xml.raiseError(QStringLiteral("not a guide"));
    }
    return import.finish(text, xml);
}

QFuture<GuideImportResult> importGuideInBackground(GuideImportRequest request) {
    return QtConcurrent::run([request = std::move(request)]() {
        const QUrl url(request.source);
        const QString scheme = url.scheme().toLower();
        const bool remote = scheme == QLatin1String("http") || scheme == QLatin1String("https");
        // The connection belongs to this thread and ends with it.
        GuideStore store(request.databasePath);
        // Programmes of a file from before the search still to be indexed.
        if (store.isOpen()) store.fillSearchIndex(request.cancel.get());
        const QString fingerprint = importFingerprint(request);
        DownloadedGuide download;
        if (remote) {
            GuideAsk ask;
            if (request.askIfChanged && store.isOpen()) {
                const GuideValidators known = store.validators(request.source);
                if (known.fingerprint == fingerprint) ask = {known.etag, known.lastModified};
            }
            download = downloadGuide(
                url,
                request.downloadFolder.isEmpty() ? guideDownloadFolder() : request.downloadFolder,
                request.maxBytes, request.cancel, ask);
            if (download.unchanged) {
                GuideImportResult same{0, 0, true, {}};
                same.unchanged = true;
                return same;
            }
            if (download.file.isEmpty()) return GuideImportResult{0, 0, false, download.problem};
        }
        const QString path = remote              ? download.file
                             : url.isLocalFile() ? url.toLocalFile()
                                                 : request.source;
        GuideImportResult result;
        {
            QFile file;
            const FileOpen opened = openRegularFile(file, path);
            if (opened == FileOpen::NotRegular) {
                result.problem = QStringLiteral("节目指南不是普通文件，未读取。");
            } else if (opened != FileOpen::Opened) {
                result.problem = QStringLiteral("无法打开节目指南。");
            } else {
                result = importGuide(file, request, store);
            }
        }
        if (remote) {
            QFile::remove(download.file);
            // A transfer cut where the text happens to look whole.
            if (!download.ok() && result.complete) {
                result.complete = false;
                result.problem =
                    QStringLiteral("节目指南下载中断，已保留读到的 %1 个节目。").arg(result.stored);
            }
        }
        if (!store.isOpen()) return result;
        // Asked with next time only after a whole guide was read.
        store.setValidators(request.source,
                            remote && result.complete
                                ? GuideValidators{download.etag, download.lastModified, fingerprint}
                                : GuideValidators{});
        const bool cancelled = request.cancel && request.cancel->load();
        if (request.now > 0 && !cancelled && (result.complete || result.stored > 0)) {
            QHash<QString, qint64> keep;
            for (const Channel& c : request.channels)
                if (const int days = archiveDaysOf(c); days > 0)
                    keep.insert(guideKey(c), std::max<qint64>(days * 86400LL, kKeepPastSeconds));
            if (store.pruneEarlier(request.now, keep, kKeepPastSeconds) > 0)
                store.vacuumIfSparse(request.cancel.get());
        }
        return result;
    });
}

}  // namespace quorvi
