#pragma once
// An entity class of its own for the marks a beam laser leaves; it adds
// nothing to the game entity, nor do its records.
#include "game/Entities/Core/GameEntity.h"

class BeamLaserMarkTemplateReflect : public GameEntityTemplateReflect {};
class BeamLaserMarkReflect : public GameEntityReflect {};

class BeamLaserMarkDescriptor : public GameEntityDescriptor {
public:
    bool CreateReflect() override;
};

class BeamLaserMark : public GameEntity {
public:
    bool CreateReflect() override;
};
