#pragma once
#include <memory>

#include "hosting/FlashControl.h"

namespace quorvi {

class ComponentRegistry;

// The FLV engine: drives the player movie through its one FlashControl.
// One instance lives in the global state for the whole run.
class FlvPlayer {
public:
    explicit FlvPlayer(std::shared_ptr<const ComponentRegistry> registry = nullptr);
    ~FlvPlayer();
    FlvPlayer(const FlvPlayer&) = delete;
    FlvPlayer& operator=(const FlvPlayer&) = delete;

    FlashControl& flashControl() { return flash_; }
    const FlashControl& flashControl() const { return flash_; }

private:
    FlashControl flash_;
};

}  // namespace quorvi
