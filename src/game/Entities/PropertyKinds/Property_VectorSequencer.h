#pragma once
// The vector sequencer: steps a four-component value through its record's
// looping keys, holding each for a fixed or random time and blending into it
// from the key before over the key's tween time, with a sound as each key
// begins; the value drives the model colour of the entity.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_VectorSequencer.h"
#include "qv/math/QVVector4.h"

class QVSound;

class Property_VectorSequencer : public Property {
public:
    float m_timer = 0.0f;       // time left on the current key
    float m_tweenTimer = 0.0f;  // time since the current key began
    int m_currentSequence = 0;
    bool m_bEnabled = false;
    QVSound** m_ppSounds = nullptr;  // per key, owned by the game's resource tracker
    QVVector4 m_value;               // the value last computed

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    // Back to key 0, without its sound.
    void Reset();
    // Key i's duration: random between "time" and "maxTime" when that is longer.
    float GetTime(int i);
    PropertyReflect_VectorSequencer* Record() const {
        return static_cast<PropertyReflect_VectorSequencer*>(pReflect);
    }
};
