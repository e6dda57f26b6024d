#pragma once
#include <QIcon>

namespace quorvi {

// The program's icon: 256 × 256 (twice), 128, 48, 32 and 16 pixels.
QIcon appIcon();

}  // namespace quorvi
