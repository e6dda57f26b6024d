/*
 * Builds a component registry as an installed program has one, registering the built-in components
 * first and then loading modules from bin/controls.
 */
#include "support/InstalledComponents.h"

#include "support/BuildPaths.h"

namespace quorvi::test {

QString installedControlsFolder() {
    return binDir() + QStringLiteral("/controls");
}

std::shared_ptr<ComponentRegistry> installedComponents() {
    auto registry = std::make_shared<ComponentRegistry>();
    registerBuiltinComponents(*registry);
    registry->loadModules(installedControlsFolder());
    return registry;
}

}  // namespace quorvi::test
