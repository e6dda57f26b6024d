/*
 * Reduces channel names to forms that match across lists and guides: normalisation keeps only
 * letters and digits after NFKC and case folding, matching also chops trailing quality words, and
 * withoutSourceMark removes a trailing source mark.
 */
#include "sources/ChannelNames.h"

#include <QRegularExpression>

namespace quorvi {

QString normalisedChannelName(const QString& name) {
    const QString folded = name.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded)
        if (c.isLetterOrNumber()) out.append(c);
    return out;
}

QString matchingChannelName(const QString& name) {
    QString n = normalisedChannelName(name);
    // Longer words first: "fhd" before "hd".
    static const QString kQuality[] = {QStringLiteral("fhd"),  QStringLiteral("uhd"),
                                       QStringLiteral("hd"),   QStringLiteral("4k"),
                                       QStringLiteral("高清"), QStringLiteral("标清")};
    // Repeats until nothing is chopped: "cctv1hd4k" loses "4k", then "hd" on the next pass. The
    // size test keeps a name that is only "hd".
    for (bool again = true; again;) {
        again = false;
        for (const QString& word : kQuality)
            if (n.size() > word.size() && n.endsWith(word)) {
                n.chop(word.size());
                again = true;
            }
    }
    return n;
}

QString withoutSourceMark(const QString& name) {
    // "$" and anything after it; or a bracketed 线路/备用 mark at the end.
    static const QRegularExpression kMark(QStringLiteral(
        R"(\s*(?:\$[^$]*|[\[【(（][^\]】)）]*(?:线路|備用|备用)[^\]】)）]*[\]】)）])\s*$)"));
    QString out = name;
    out.remove(kMark);
    // When removing the mark leaves nothing, the original name comes back untrimmed.
    return out.trimmed().isEmpty() ? name : out.trimmed();
}

}  // namespace quorvi
