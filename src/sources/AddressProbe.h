#pragma once
#include <QUrl>
#include <atomic>
#include <memory>

#include "sources/AddressAnswer.h"

namespace quorvi {

// The most of an answer read to judge it, and how long the asking may take.
inline constexpr qint64 kProbeBytes = 16 * 1024;
inline constexpr long kProbeMs = 10000;

// Asks an http/https address and judges its answer (judgeAnswer) from its
// first bytes and its content type: at most kProbeBytes are read (a stream
// is never downloaded to its end), and the asking ends after kProbeMs with
// what came. Blocking: call it off the window's thread. Setting `cancel`
// ends it soon after. An address that does not answer is NotAList with a
// problem saying why.
AddressAnswer probeAddress(const QUrl& address,
                           std::shared_ptr<const std::atomic<bool>> cancel = {});

}  // namespace quorvi
