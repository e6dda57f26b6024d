#include "guide/GuideImport.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtConcurrent>
#include <cmath>

#include "guide/DecompressingDevice.h"
#include "guide/GuideDownload.h"
#include "guide/GuideStore.h"
#include "guide/XmltvTime.h"
#include "platform/RegularFile.h"

namespace quorvi {

QString normalisedChannelName(const QString& name) {
    const QString folded = name.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded)
        if (c.isLetterOrNumber()) out.append(c);
    return out;
}

QString guideKey(const Channel& channel) {
    if (!channel.tvgId.trimmed().isEmpty()) return QStringLiteral("id:") + channel.tvgId.trimmed();
    const QString name = channel.tvgName.isEmpty() ? channel.name : channel.tvgName;
    return QStringLiteral("name:") + normalisedChannelName(name);
}

namespace {

// Which stored keys a guide's channel feeds.
class ChannelMatch {
  public:
    explicit ChannelMatch(const std::vector<Channel>& channels) {
        for (const Channel& c : channels) {
            const QString key = guideKey(c);
            if (!c.tvgId.trimmed().isEmpty())
                byId_.insert(c.tvgId.trimmed(), key);
            else
                byName_.insert(normalisedChannelName(c.tvgName.isEmpty() ? c.name : c.tvgName),
                               key);
        }
    }

    // A <channel> element: its id and display names.
    void learn(const QString& id, const QStringList& names) {
        QStringList keys = keysForId(id);
        for (const QString& name : names) {
            const QString key = byName_.value(normalisedChannelName(name));
            if (!key.isEmpty() && !keys.contains(key)) keys.append(key);
        }
        known_.insert(id, keys);
    }

    QStringList keys(const QString& id) {
        auto it = known_.constFind(id);
        if (it != known_.constEnd()) return *it;
        // A programme of a channel the guide does not describe: its id alone.
        QStringList keys = keysForId(id);
        const QString key = byName_.value(normalisedChannelName(id));
        if (!key.isEmpty() && !keys.contains(key)) keys.append(key);
        known_.insert(id, keys);
        return keys;
    }

  private:
    QStringList keysForId(const QString& id) const {
        const QString key = byId_.value(id);
        return key.isEmpty() ? QStringList{} : QStringList{key};
    }

    QHash<QString, QString> byId_;
    QHash<QString, QString> byName_;
    QHash<QString, QStringList> known_;  // one entry per channel of the guide
};

// The text of the current element, its children's text skipped.
QString elementText(QXmlStreamReader& xml) {
    return xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
}

// Picks the text in the preferred language: Chinese first, then the first given.
void keepText(QString& kept, bool& keptChinese, QXmlStreamReader& xml) {
    const QString lang = xml.attributes().value(QLatin1String("lang")).toString().toLower();
    const bool chinese = lang.startsWith(QLatin1String("zh"));
    const QString text = elementText(xml);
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
          match_(request.channels),
          shift_(qint64(std::llround(request.shiftHours * 3600))) {}

    void channel(QXmlStreamReader& xml) {
        const QString id = xml.attributes().value(QLatin1String("id")).toString();
        QStringList names;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("display-name"))
                names.append(elementText(xml));
            else
                xml.skipCurrentElement();
        }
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
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("title"))
                keepText(p.title, titleChinese, xml);
            else if (xml.name() == QLatin1String("desc"))
                keepText(p.description, descChinese, xml);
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
            if (open != openEnded_.end()) {
                if (p.start > open->start) {
                    open->stop = p.start;
                    store(*open);
                } else {
                    ++result_.skipped;
                }
                openEnded_.erase(open);
            }
            if (p.stop == 0)
                openEnded_.insert(key, p);
            else
                store(p);
        }
    }

    GuideImportResult finish(DecompressingDevice& text, QXmlStreamReader& xml) {
        // The last programme of a channel without an end has nothing to end it.
        result_.skipped += int(openEnded_.size());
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
    void store(const Programme& p) {
        switch (store_.add(p)) {
            case GuideStore::Added::Stored:
                ++result_.stored;
                break;
            case GuideStore::Added::Duplicate:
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

}  // namespace

GuideImportResult importGuide(QIODevice& device, const GuideImportRequest& request,
                              GuideStore& store) {
    if (!store.isOpen() || store.beginImport(request.source) == 0)
        return {0, 0, false, QStringLiteral("节目指南无法保存。")};
    DecompressingDevice text(&device, request.maxBytes);
    QXmlStreamReader xml(&text);
    Import import(request, store);
    if (xml.readNextStartElement() && xml.name() == QLatin1String("tv")) {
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
        DownloadedGuide download;
        if (remote) {
            download = downloadGuide(
                url,
                request.downloadFolder.isEmpty() ? guideDownloadFolder() : request.downloadFolder,
                request.maxBytes, request.cancel);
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
                // The connection belongs to this thread and ends with it.
                GuideStore store(request.databasePath);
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
        return result;
    });
}

}  // namespace quorvi
