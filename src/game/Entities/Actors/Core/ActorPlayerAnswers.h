/*
 * Lets player code question and steer an actor through the PlayerActor interface, with answers
 * that hold no state of their own but read the surrounding actor's brains, state machine, mount
 * and model.
 */
#pragma once
// What the actor answers the player records (PlayerActor): a base of Actor
// whose answers read the actor it is part of.
#include "game/GameUser/PlayerActor.h"

class ActorPlayerAnswers : public PlayerActor {
public:
    HandleTarget* PlayerHandleTarget() override;
    bool ActiveBrainIsPlayers() const override;
    const char* TemplateName() const override;
    bool IsDATing() const override;
    bool HasStrafe() const override;
    bool LockPlayerInput(bool lock) override;
    const void* FindAttackState(const char* name) const override;
    const void* CurrentAttackState() const override;
    bool IsAttacking() const override;
    bool IsComboActive() const override;
    bool RidesMount() const override;
    bool MountHoversOnJetPack() const override;
    GameInput* ActiveInput() const override;
    // Create hands over a new meter, Init resets an existing one and Destroy deletes it.
    ForcePower* CreateForcePower() override;
    void InitForcePower(ForcePower* meter) override;
    void DestroyForcePower(ForcePower* meter) override;
    unsigned int SearchMask() const override;
    QVModel* BodyModel() const override;
    void DrawLitModel(QVModel* model, const QVVector3& at, GameLightHint* hint) override;

protected:
    // Protected so that outside code can't delete an actor through this base or declare one of
    // these on its own.
    ~ActorPlayerAnswers() = default;
};
