#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvi {

// Finding the player address and the title in the pages behind a link.

// Video page: capture 1 of the first match of
// value='<embed src="(.*?)" quali  (empty text when nothing matches).
QString videoPagePlayerAddress(const QString& page);

// Video page title: the text between the first "<title>" and the first
// "</title>" (letter case significant); `fallback` when either is missing or
// they stand the wrong way round.
QString videoPageTitle(const QString& page, const QString& fallback);

// The first Flash embed element of `content`, from "<embed" to its closing
// marker: "</embed>" when the content holds one anywhere, else "/>" (letter
// case ignored). Nothing when the content does not name the Flash type, holds
// no "<embed" or no closing marker after it.
std::optional<QString> firstEmbedElement(const QString& content);

// The address of the Flash player in `content`: the first embed element must
// name the Flash type itself; the address runs from its first `src="` to the
// next double quotation mark. Nothing when any of this is missing.
std::optional<QString> embedPlayerAddress(const QString& content);

// Play page title: from the first ",kw =" (included) the characters up to
// the one before the first ",isPlayPage =" (letter case significant);
// `fallback` when either marker is missing or they stand the wrong way round.
QString playPageTitle(const QString& text, const QString& fallback);

// Text of a fetched page: UTF-8 when the bytes are valid UTF-8, otherwise the
// GB18030 text they stand for.
QString pageText(const QByteArray& bytes);

}  // namespace quorvi
