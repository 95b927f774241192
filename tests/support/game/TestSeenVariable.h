#pragma once
// The float script variable "seen" that test scripts count up ("increment
// seen"), registered with a script manager while it lives. Header-only.
#include "game/Script/Language/ScriptManager.h"

struct SeenVariable : public ScriptVariable {
    ScriptManager* manager;
    explicit SeenVariable(ScriptManager* m)
        : ScriptVariable("seen", "", nullptr, nullptr, SPT_Float, 0.0f, nullptr), manager(m) {
        manager->RegisterVariable(this);
    }
    ~SeenVariable() { manager->DeregisterVariable(this); }
};
