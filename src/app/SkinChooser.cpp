#include "app/SkinChooser.h"

#include <QDir>

#include "controls/skin/SkinEngine.h"
#include "platform/CommonDialog.h"
#include "platform/ProgramFolders.h"

namespace quorvi {

QString SkinChooser::skinFolder() {
    // An installed program's skins lie under its prefix; a build's in the
    // current folder.
    const QString installed = installedSkinFolder();
    return installed.isEmpty() ? QDir::currentPath() + QStringLiteral("/皮肤") : installed;
}

void SkinChooser::changeSkin() {
    dialog_.setFilter(QString::fromUtf8(kFilter));
    const QString installed = installedSkinFolder();
    if (!installed.isEmpty()) dialog_.setInitialFolder(installed);
    // A cancelled dialog still leads to both calls: the folder loads nothing
    // and the name kept from an earlier choice (or none) changes nothing or
    // re-applies the same skin.
    dialog_.openFile(window_);
    engine_.SkinH_Attach_Ex(skinFolder(), QString());
    engine_.SkinH_Attach_Ex(dialog_.fileName(), QString());
}

}  // namespace quorvi
