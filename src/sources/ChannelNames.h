#pragma once
#include <QString>

namespace quorvi {

// A name as guides and lists both write it: width and case folded, spaces
// and punctuation dropped ("CCTV-1 综合" and "cctv1综合" match).
QString normalisedChannelName(const QString& name);
// A name as matched against a guide's display names: normalised, without
// the picture-quality words at its end (HD, FHD, UHD, 4K, 高清, 标清):
// "CCTV-1 HD", "ＣＣＴＶ１高清" and "cctv1" match.
QString matchingChannelName(const QString& name);
// A name without the mark lists put on a channel's further sources:
// "CCTV-1$线路2", "CCTV-1 [线路2]", "CCTV-1（备用）" are all "CCTV-1". A name
// that is nothing but such a mark stays as it is.
QString withoutSourceMark(const QString& name);

}  // namespace quorvi
