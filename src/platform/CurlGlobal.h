#pragma once

namespace quorvi {

// Sets libcurl's global state up once per process, before the first transfer.
void initCurlOnce();

}  // namespace quorvi
