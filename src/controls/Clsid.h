#pragma once
#include <QString>

namespace quorvi {

// CLSID texts of the controls the program hosts by class identifier.
inline const QString kShockwaveFlashClsid =
    QStringLiteral("{D27CDB6E-AE6D-11cf-96B8-444553540000}");
// The built-in media-player control (the published media player's class).
inline const QString kMediaPlayerClsid = QStringLiteral("{6BF52A52-394A-11d3-B153-00C04F79FAA6}");
inline const QString kQvodPlayerClsid = QStringLiteral("{F3D0D36F-23F8-4682-A195-74C92B03D4AF}");

}  // namespace quorvi
