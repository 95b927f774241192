#include "game/Properties/PropertyReflect.h"

// No property record classes exist yet: every listed class is reported and left out.
const ClassCreatorReflect PropertyReflectClassCreateTable[] = {
    {nullptr, nullptr},
};
