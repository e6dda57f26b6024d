#include "app/SkinChooser.h"

#include <QDir>

#include "controls/skin/SkinEngine.h"
#include "platform/CommonDialog.h"

namespace quorvi {

QString SkinChooser::skinFolder() {
    return QDir::currentPath() + QStringLiteral("/皮肤");
}

void SkinChooser::changeSkin() {
    dialog_.setFilter(QString::fromUtf8(kFilter));
    // A cancelled dialog still leads to both calls: the folder loads nothing
    // and the name kept from an earlier choice (or none) changes nothing or
    // re-applies the same skin.
    dialog_.openFile(window_);
    engine_.SkinH_Attach_Ex(skinFolder(), QString());
    engine_.SkinH_Attach_Ex(dialog_.fileName(), QString());
}

}  // namespace quorvi
