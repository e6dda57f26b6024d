// Guide times, with a shift.
#include "FuzzTarget.h"
#include "guide/XmltvTime.h"

// Each input is parsed three times: with no shift, and with shifts of 14 hours either way (14 *
// 3600 = 50400 seconds).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fromUtf8 turns invalid byte sequences into replacement characters, so every input still
    // reaches the parser as text.
    const QString text = QString::fromUtf8(quorvi::fuzz::bytes(data, size));
    (void)quorvi::parseXmltvTime(text);
    (void)quorvi::parseXmltvTime(text, 14 * 3600);
    (void)quorvi::parseXmltvTime(text, -14 * 3600);
    return 0;
}
