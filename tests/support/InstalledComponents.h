#pragma once
#include <QString>
#include <memory>

#include "controls/ComponentRegistry.h"

namespace quorvi::test {

// The built program's controls folder (bin/controls): the installable player
// modules lie there as they do in an installed program.
QString installedControlsFolder();

// The components an installed program reaches: the built-in ones and the
// modules of its controls folder.
std::shared_ptr<ComponentRegistry> installedComponents();

}  // namespace quorvi::test
