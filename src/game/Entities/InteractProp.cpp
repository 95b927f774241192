/*
 * Gives the default answers of a usable prop: time up, no template record.
 */
#include "game/Entities/InteractProp.h"

#include "qv/core/Debug.h"

bool InteractProp::InteractTimeCompleted() {
    PLACEHOLDER();
    return true;
}
const InteractPropTemplateReflect* InteractProp::GetInteractTemplate() {
    PLACEHOLDER();
    return nullptr;
}
