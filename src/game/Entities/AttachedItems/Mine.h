#pragma once
// A mine: an attached item that lies where it was put, opens, arms and blows up.
#include "game/Entities/AttachedItems/AttachedItem.h"

class Mine : public AttachedItem {
public:
    unsigned int m_state = 0;  // 0 off (not laid), 1 idle, 2 opening, 3 armed, 4 triggered, 5 settling
};
