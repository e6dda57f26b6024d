#pragma once
// One fuzz target: LLVMFuzzerTestOneInput over one reader of outside input.
// Built with libFuzzer by `make fuzz` (clang), and in the normal builds with
// Replay.cpp's main(), which runs the target over its corpus and the crash
// inputs kept as regressions.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace quorvi::fuzz {

// The input as bytes, without copying.
inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace quorvi::fuzz
