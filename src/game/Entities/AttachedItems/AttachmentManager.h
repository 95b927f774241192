#pragma once
// The items an actor carries on its reference points (weapons, shields ...).

class AttachmentManager {
public:
    // Moves the actor's attached items to their reference points.
    void Update();
};
