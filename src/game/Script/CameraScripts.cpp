// The scripts of the camera overrides: compiled, run and freed here, where
// the script language lives, for the overrides that rank below it.
#include "game/Camera/CameraOverrideLink.h"
#include "game/Script/GameScript.h"

Script* CameraScript_Create(const char* text) { return GameScript::Create(text); }

void CameraScript_Destroy(Script** script) {
    if (script && *script) GameScript::Destroy(script);
}

void CameraScript_Execute(Script* script, GameEntity* self) {
    GameScript* gs = GameScript::Get();
    if (script && gs) gs->Execute(script, 0, nullptr, self, nullptr, nullptr, QVIDEV_Joy0);
}
