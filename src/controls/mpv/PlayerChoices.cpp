/*
 * Converts tracks and picture shapes between the typed forms MpvCore uses and the plain values
 * (names, maps, integers) that cross PlayerSurface's by-name interface. Both directions share
 * trackKindName and trackKindFromName, so a listed track comes back with the same kind, while
 * malformed entries and numbers are dropped or fall back to Auto.
 */
#include "controls/mpv/PlayerChoices.h"

#include <QVariantMap>

namespace quorvi {

QString trackKindName(MediaTrack::Kind kind) {
    switch (kind) {
        case MediaTrack::Kind::Video:
            return QStringLiteral("video");
        case MediaTrack::Kind::Audio:
            return QStringLiteral("audio");
        case MediaTrack::Kind::Subtitle:
            return QStringLiteral("sub");
    }
    // Reached only for a value outside the enum; its empty name is one that trackKindFromName
    // rejects.
    return {};
}

bool trackKindFromName(const QString& name, MediaTrack::Kind& kind) {
    // On an unknown name `kind` is left untouched and the caller gets false.
    if (name == QLatin1String("video"))
        kind = MediaTrack::Kind::Video;
    else if (name == QLatin1String("audio"))
        kind = MediaTrack::Kind::Audio;
    else if (name == QLatin1String("sub"))
        kind = MediaTrack::Kind::Subtitle;
    else
        return false;
    return true;
}

QVariantList tracksToVariant(const std::vector<MediaTrack>& tracks) {
    QVariantList list;
    for (const MediaTrack& t : tracks)
        list.append(QVariantMap{{QStringLiteral("type"), trackKindName(t.kind)},
                                {QStringLiteral("id"), t.id},
                                {QStringLiteral("lang"), t.language},
                                {QStringLiteral("title"), t.title},
                                {QStringLiteral("codec"), t.codec},
                                {QStringLiteral("selected"), t.selected},
                                {QStringLiteral("external"), t.external}});
    return list;
}

std::vector<MediaTrack> tracksFromVariant(const QVariantList& list) {
    std::vector<MediaTrack> tracks;
    for (const QVariant& v : list) {
        const QVariantMap m = v.toMap();
        MediaTrack t;
        // Entries with an unknown or missing type are skipped, including values that are not maps,
        // whose toMap() is empty.
        if (!trackKindFromName(m.value(QStringLiteral("type")).toString(), t.kind)) continue;
        t.id = m.value(QStringLiteral("id")).toInt();
        // libmpv ids start at 1, so a missing or non-numeric id (toInt() gives 0) drops the entry
        // as well.
        if (t.id <= 0) continue;
        t.language = m.value(QStringLiteral("lang")).toString();
        t.title = m.value(QStringLiteral("title")).toString();
        t.codec = m.value(QStringLiteral("codec")).toString();
        t.selected = m.value(QStringLiteral("selected")).toBool();
        t.external = m.value(QStringLiteral("external")).toBool();
        tracks.push_back(t);
    }
    return tracks;
}

// 0 and every out-of-range number give Auto: 3 gives Stretch, while 5 or -1 give Auto.
PictureShape pictureShapeFromInt(int value) {
    return value > 0 && value < kPictureShapeCount ? static_cast<PictureShape>(value)
                                                   : PictureShape::Auto;
}

}  // namespace quorvi
