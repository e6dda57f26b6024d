/*
 * Loads the bundled .ico icon; when that gives nothing, builds it from five PNG sizes.
 */
#include "app/AppIcon.h"

namespace quorvi {

QIcon appIcon() {
    QIcon icon(QStringLiteral(":/icons/quorvi.ico"));
    if (icon.isNull()) {
        for (int size : {256, 128, 48, 32, 16})
            icon.addFile(QStringLiteral(":/icons/quorvi-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace quorvi
