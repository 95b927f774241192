#pragma once
// The gameplay layer's prop.
struct QVAnimScriptedEvent;

class TZProp {
public:
    // Remembers a playing sound of an animation event so that the prop can stop it.
    void AddSoundHandle(QVAnimScriptedEvent* event, int voice, int soundId);
};
