#pragma once
// Marks the end of the game in a level; it behaves as a plain prop.
#include "qv/scene/QVProp.h"

class EndOfGameProp : public QVProp {
public:
    ~EndOfGameProp() override {}
    void Message(QVMessage* msg) override { QVProp::Message(msg); }
};
