#pragma once
#include <QString>

namespace quorvi::test {

// Where this tree was configured: the folders the tests and benchmarks start
// programs from and read files in. They are compiled into one small generated
// source only (BuildPaths.cpp.in), so no other compilation carries an absolute
// path and a clone at another path reuses the compiler cache.
QString buildDir();   // the build folder
QString binDir();     // its bin folder: the programs and their controls
QString sourceDir();  // the source tree

}  // namespace quorvi::test
