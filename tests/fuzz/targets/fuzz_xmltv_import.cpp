// Guides: the import through the decompressing reader (plain XML, gzip or xz,
// found by content) into a guide file, for channels the input names.
#include <QBuffer>
#include <QTemporaryDir>

#include "FuzzTarget.h"
#include "guide/GuideImport.h"
#include "guide/GuideStore.h"

namespace {

quorvi::GuideStore& store() {
    static QTemporaryDir folder;
    static quorvi::GuideStore guide(folder.filePath(QStringLiteral("guide.db")));
    return guide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray input = quorvi::fuzz::bytes(data, size);
    QBuffer device(&input);
    device.open(QIODevice::ReadOnly);
    quorvi::GuideImportRequest request;
    for (const char* id : {"news.cn", "sport.cn", "a", "b"}) {
        quorvi::Channel c;
        c.name = QString::fromLatin1(id);
        c.tvgId = c.name;
        request.channels.push_back(c);
    }
    request.localZone = QTimeZone(8 * 3600);
    request.maxBytes = 64LL * 1024 * 1024;
    (void)quorvi::importGuide(device, request, store());
    return 0;
}
