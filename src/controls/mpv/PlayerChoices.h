#pragma once
#include <QString>
#include <QVariantList>
#include <vector>

namespace quorvi {

// One track of the playing medium as libmpv lists it (`track-list`): its
// kind, libmpv's id (1, 2, ... per kind), the language and title the stream
// gives (empty when it gives none), whether it plays now and whether it came
// from a file added beside the medium.
struct MediaTrack {
    enum class Kind { Video, Audio, Subtitle };
    Kind kind = Kind::Audio;
    int id = 0;
    QString language{};
    QString title{};
    QString codec{};
    bool selected = false;
    bool external = false;
    bool operator==(const MediaTrack&) const = default;
};

// libmpv's name of a kind ("video", "audio", "sub") and back; false when
// the name is none of them.
QString trackKindName(MediaTrack::Kind kind);
bool trackKindFromName(const QString& name, MediaTrack::Kind& kind);

// The tracks as plain values (a list of maps), the form in which they cross
// the by-name interface of the players' surfaces, and back; entries that
// are not tracks are left out.
QVariantList tracksToVariant(const std::vector<MediaTrack>& tracks);
std::vector<MediaTrack> tracksFromVariant(const QVariantList& list);

// The shape of the picture in the player's area.
enum class PictureShape {
    Auto = 0,  // the player's own way (its aspect ratio, or stretched where it stretches)
    Ratio4x3 = 1,
    Ratio16x9 = 2,
    Stretch = 3,  // fills the area, whatever the picture's ratio
    Fill = 4,     // keeps the ratio and fills the area, the edges cut off
};
inline constexpr int kPictureShapeCount = 5;
// A stored number as a shape; Auto for a number that is none.
PictureShape pictureShapeFromInt(int value);

// libmpv's audio filter chain that evens out loudness: a dynamic normaliser
// over a 0.5 s window (frames of 100 ms, a Gaussian of 5 frames), which is
// the sound's added delay.
inline constexpr const char* kLoudnessFilter = "lavfi=[dynaudnorm=f=100:g=5:p=0.9:m=10]";

}  // namespace quorvi
