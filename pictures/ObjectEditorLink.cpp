#include "pictures/ObjectEditorLink.h"

namespace pictures {

ObjectEditorLink& objectEditorLink() {
    static ObjectEditorLink link;
    return link;
}

bool ObjectAddMode() {
    const ObjectEditorLink& link = objectEditorLink();
    return link.addMode && link.addMode();
}

} // namespace pictures
