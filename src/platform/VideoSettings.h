#pragma once
#include <QString>

namespace quorvi {

// Hardware video decoding, as libmpv's `hwdec`, from the settings file's
// `[video] hwdec=`: "auto-safe" (the graphics card where libmpv deems it safe,
// software otherwise) unless the file says otherwise, e.g. "no" (software only).
QString hwdecSetting();

}  // namespace quorvi
