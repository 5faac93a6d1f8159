#include "network/UnitWindowHooks.h"

namespace network {

UnitWindowHooks& unitWindowHooks() {
    static UnitWindowHooks hooks;
    return hooks;
}

} // namespace network
