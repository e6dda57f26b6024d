#pragma once

namespace quorvi {

// Must run before the QApplication is created: Chromium's sandbox cannot run
// as root, so only then it is switched off; GL contexts are shared for the
// web views.
void prepareWebEngineEnvironment();

// After the QApplication exists: libmpv needs the C numeric locale.
void prepareNumericLocale();

}  // namespace quorvi
