#pragma once
// The component named "Rotate": turns its entity about the vertical axis by
// the amounts MsgObjectRotate asks for.
#include "game/Properties/Property.h"

class Property_Rotate : public Property {
public:
    float m_rotateAmount = 0.0f;  // radians still to turn; 0 when at rest
};
