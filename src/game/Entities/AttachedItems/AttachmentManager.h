#pragma once
// The items an actor holds in its eight slots, attached to the model's
// reference points. Its behaviour comes with the weapons; until then no
// manager is made and the actor holds nothing.
#include "qv/core/QVHeap.h"

class Actor;
class ActorAttachment;
struct QVModel;

class AttachmentManager : public QVHeapObject {
public:
    // A manager for the template's attachments, the slots at the named
    // reference points (eight names, slot order); null when none is made.
    static AttachmentManager* Create(QVModel* model, const char* const* refPointNames, int count,
                                     ActorAttachment* attachments, Actor* owner);
    void Enable();
    void Disable();
    void Reset();
    // Moves the actor's attached items to their reference points.
    void Update();
    // Ends the items' disabling for the frame (done before each actor update).
    void ResetTempDisable();
};
