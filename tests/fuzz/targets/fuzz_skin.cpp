// Skin files: the header and the style sheet after it.
#include "FuzzTarget.h"
#include "controls/skin/SkinFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)quorvi::SkinFile::parse(quorvi::fuzz::bytes(data, size));
    return 0;
}
