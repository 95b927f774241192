#pragma once
// A tutorial marker placed in a level; it behaves as a plain prop.
#include "qv/scene/QVProp.h"

class TutorialProp : public QVProp {
public:
    ~TutorialProp() override {}
};
