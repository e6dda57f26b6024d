// A provider's player API answers: the account's state and the three lists.
#include "FuzzTarget.h"
#include "sources/ProviderApi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = quorvi::fuzz::bytes(data, size);
    (void)quorvi::readAccountState(input);
    (void)quorvi::readCategories(input);
    const auto live = quorvi::readLiveStreams(input);
    if (live.value)
        for (const auto& s : *live.value)
            if (s.id <= 0 || s.name.isEmpty()) __builtin_trap();  // dropped, never kept
    (void)quorvi::readFilms(input);
    (void)quorvi::withoutPasswords(QString::fromUtf8(input));
    return 0;
}
