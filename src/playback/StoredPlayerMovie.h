#pragma once
#include <QByteArray>

namespace quorvi {

// The FLV player movie the program carries: written to a file while the
// Flash control loads it.
QByteArray storedPlayerMovie();

}  // namespace quorvi
