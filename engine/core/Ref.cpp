// Intrusive reference counting.
#include "engine/core/Ref.h"

namespace tiplow {

Ref::~Ref() = default;

std::shared_ptr<const bool> Ref::aliveToken() const {
    if (!alive_) alive_ = std::make_shared<bool>(true);
    return alive_;
}

}  // namespace tiplow
