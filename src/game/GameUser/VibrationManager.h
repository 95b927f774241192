#pragma once
// The game's vibration effects for the two players: effects from
// "Vibration.ini" played per player, optionally scaled by distance, paused
// with the game, and fed to the remotes' motor driver once per in-game frame.
#include "game/Tools/GameModule.h"
#include "game/Tools/Singleton.h"
#include "game/GameUser/VibrationReflect.h"
#include "qv/input/QVInput.h"
#include "qv/math/QVVector3.h"

// The vibration slot of one player.
struct ControllerVibration {
    float m_vibrationEffectPos[GIVE_Max];       // play position in seconds, per effect type
    int m_vibrationMetadataIndex[GIVE_Max];     // per effect type, its record in the file; -1 for none
    VibrationEffectType m_currentVibrationEffect;  // GIVE_None while idle
    bool m_vibrationPaused;
    float m_vibrationSpeedMultiplier;  // seconds of effect per second of game time
    float m_vibrationMag;              // amplitude factor
    bool m_remotePlayer;               // always false
    QVInputDevices m_playerID;         // the remote it drives; QVIDEV_Max until an effect plays
};

class VibrationManager : public GameModule, public Singleton<VibrationManager> {
public:
    VibrationReflect* m_pReflect;           // owns the record
    VibrationReflect* m_pVibrationReflect;  // the same record, for reading
    ControllerVibration m_ControllerVibration[2];

    VibrationManager();
    ~VibrationManager() override;

    // Reads "Vibration.ini"; without it there are no effects.
    void Init() override;
    void Deinit() override;
    // Advances the playing effects by the frame time and sets the remotes'
    // amounts; nothing while the game is paused.
    void Update() override;

    // Starts an effect on a player's slot (-1: on both players).
    void VibrationPlay(int player, VibrationEffectType type, float magnitude, float speed);
    // As VibrationPlay, with the magnitude faded linearly from full at the
    // listener to nothing at `range` from it.
    void VibrationPlay3D(int player, VibrationEffectType type, const QVVector3& listener, const QVVector3& source,
                         float range, float magnitude, float speed);
    void VibrationPause();
    void VibrationResume();
    void VibrationStop();
    // The loaded rumble setting: on resumes; off stops and pauses.
    void ApplyRumble(bool rumble);
    // The slot of a player number: 0 and 1 are their own; any other number is
    // the one human player's slot, or 4 (no slot) with two human players.
    int Resolve(int player);

private:
    const VibrationEffect* Record(int index) const;
    void FindRecords();
};
