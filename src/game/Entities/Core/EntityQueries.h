#pragma once
// What entities ask of their model and of the scene manager.
class QVProp;
struct QVModel;

// A material of the kind the game's lights light.
bool EntityModel_HasLitMaterial(QVModel* model);
// The first reference point whose name starts with the prefix (either case).
bool EntityModel_FindRefPointPrefix(QVModel* model, const char* prefix, int* index);
// A mesh sub-object named "C_..." (either case).
bool EntityModel_HasCollisionSubObject(QVModel* model);
// Whether mesh sub-object i is drawn in the alpha pass: every material of it
// blends and has no material-ID flags.
bool EntityModel_IsAlphaSubObject(QVModel* model, int i);
// Enabled in the working chunk: the scene manager's answer once one runs,
// else the prop's own disabled bit.
bool Entity_IsEnabledInWorkingChunk(const QVProp* prop);
