#include "support/InstalledComponents.h"

namespace quorvi::test {

QString installedControlsFolder() {
    return QStringLiteral(QUORVI_BIN_DIR "/controls");
}

std::shared_ptr<ComponentRegistry> installedComponents() {
    auto registry = std::make_shared<ComponentRegistry>();
    registerBuiltinComponents(*registry);
    registry->loadModules(installedControlsFolder());
    return registry;
}

}  // namespace quorvi::test
