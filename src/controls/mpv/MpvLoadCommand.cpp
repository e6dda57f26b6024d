/*
 * Builds libmpv's loadfile command as a node map for one load. The constructor filters the
 * per-file options, then nests them under the root map's "options" key. Every key and string value
 * points into texts_, and the lists point into the member vectors, so the node is valid only while
 * the object lives. The options entry is added only when at least one option survived.
 */
#include "controls/mpv/MpvLoadCommand.h"

#include <QStringList>

namespace quorvi {

namespace {

// True for any C0 control character or DEL, so a value containing a line break is rejected whole.
bool hasControls(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

// libmpv's text for a list option: items joined by commas, a comma inside an
// item escaped with a backslash. libmpv takes any other backslash as it is,
// so an item ending in one would escape the comma after it: the first such
// item goes last, further ones are left out.
QString listOptionText(const QStringList& items) {
    QStringList escaped;
    QString last;
    // Items are copied so the caller's list stays unescaped; e.g. ["a,b", "c\\", "d"] yields
    // "a\\,b,d,c\\".
    for (QString item : items) {
        item.replace(QLatin1Char(','), QLatin1String("\\,"));
        if (!item.endsWith(QLatin1Char('\\')))
            escaped << item;
        else if (last.isEmpty())
            last = item;
    }
    if (!last.isEmpty()) escaped << last;
    return escaped.join(QLatin1Char(','));
}

QStringList headerFields(const QVariant& value) {
    QStringList fields;
    for (const QString& field : value.toStringList()) {
        const qsizetype colon = field.indexOf(QLatin1Char(':'));
        // Drops a field with no name before its colon (colon absent or at 0), with control
        // characters, or with a space in the name; "X-Id: 5" is kept, "X Id: 5" is not.
        if (colon <= 0 || hasControls(field) || field.left(colon).contains(QLatin1Char(' ')))
            continue;
        fields << field;
    }
    return fields;
}

}  // namespace

char* MpvLoadCommand::keep(const QString& text) {
    // Appending to a deque keeps references to existing elements valid, so pointers returned
    // earlier stay usable.
    texts_.push_back(text.toUtf8());
    return texts_.back().data();
}

MpvLoadCommand::MpvLoadCommand(const QString& address, const QVariantMap& fileOptions) {
    for (const char* name : {"referrer", "user-agent"}) {
        const QString value = fileOptions.value(QLatin1String(name)).toString();
        if (value.isEmpty() || hasControls(value)) continue;
        optionKeys_.push_back(keep(QLatin1String(name)));
        optionValues_.push_back({});
        optionValues_.back().format = MPV_FORMAT_STRING;
        optionValues_.back().u.string = keep(value);
    }
    const QStringList fields =
        headerFields(fileOptions.value(QStringLiteral("http-header-fields")));
    if (!fields.isEmpty()) {
        optionKeys_.push_back(keep(QStringLiteral("http-header-fields")));
        optionValues_.push_back({});
        optionValues_.back().format = MPV_FORMAT_STRING;
        optionValues_.back().u.string = keep(listOptionText(fields));
    }

    const auto add = [this](const char* key, const QString& value) {
        rootKeys_.push_back(keep(QLatin1String(key)));
        rootValues_.push_back({});
        rootValues_.back().format = MPV_FORMAT_STRING;
        rootValues_.back().u.string = keep(value);
    };
    add("name", QStringLiteral("loadfile"));
    add("url", address);
    add("flags", QStringLiteral("replace"));
    // optionKeys_ and optionValues_ are complete here, so their data() pointers can no longer move
    // through reallocation.
    if (!optionKeys_.empty()) {
        optionList_.num = int(optionKeys_.size());
        optionList_.values = optionValues_.data();
        optionList_.keys = optionKeys_.data();
        rootKeys_.push_back(keep(QStringLiteral("options")));
        rootValues_.push_back({});
        rootValues_.back().format = MPV_FORMAT_NODE_MAP;
        rootValues_.back().u.list = &optionList_;
    }
    // Set only after the optional "options" entry, because that push could reallocate rootKeys_
    // and rootValues_.
    rootList_.num = int(rootKeys_.size());
    rootList_.values = rootValues_.data();
    rootList_.keys = rootKeys_.data();
    root_.format = MPV_FORMAT_NODE_MAP;
    root_.u.list = &rootList_;
}

}  // namespace quorvi
