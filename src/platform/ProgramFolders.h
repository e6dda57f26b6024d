#pragma once
#include <QString>

namespace quorvi {

// Where the program's parts lie. A build keeps them beside the program
// (bin/controls, bin/皮肤); an installed program (PREFIX/bin/quorvi) finds
// them under its prefix (PREFIX/lib/quorvi/controls, PREFIX/share/quorvi/皮肤).

// The folder of the installable modules: beside the program when there is
// one, else the installed one (beside the program when neither exists).
QString programControlsFolder();
// The installed skin folder, or empty text for a program that is not
// installed (it has no skin folder beside it and none under its prefix).
QString installedSkinFolder();

}  // namespace quorvi
