#include "network/NetWindowHooks.h"

namespace network {

NetWindowHooks& netWindowHooks() {
    static NetWindowHooks hooks;
    return hooks;
}

NetWindowPlace& netWindowPlace() {
    static NetWindowPlace place;
    return place;
}

} // namespace network
