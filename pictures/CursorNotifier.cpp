#include "pictures/CursorNotifier.h"

CursorNotifier& CursorNotifier::instance() {
    static CursorNotifier notifier;
    return notifier;
}
