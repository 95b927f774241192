// The signal yard, the sample level "t40" (data/input/props4_yard.txt): the
// player character, the sample hero, walks north up the yard's walk and
// through the trough of water that crosses it, its feet striking sparks and
// ringing the water. The first trigger lights the mast (its flame and its
// sparks, at the top where its mine is kept), warns the signal lamp and has
// the signal post signal it; the lamp hands its notice to the HUD as the hero
// passes it; the second trigger puts out the lamp's marker, ends its warning,
// puts the mast out and takes away the bar across the walk's north end; the
// third takes the mast down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/PropertyKinds/Property_Attach.h"
#include "game/Entities/PropertyKinds/Property_JetFlame.h"
#include "game/Entities/PropertyKinds/Property_Message.h"
#include "game/Entities/Core/World.h"
#include "game/Properties/Properties.h"
#include "game/UI/Hud/PZHud.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace signalyard {
namespace {

// What the mast and the lamp (unique ids of "t40_a.lv3") showed.
struct Seen {
    int flameFrames = 0;       // frames the mast's flame burned
    int firstFlame = 0, lastFlame = 0;
    bool mineOnTop = true;     // the mast's mine stayed on its top
    int mineFrames = 0;
    bool markerOn = false;     // the lamp's marker at the last frame
    int markerFrames = 0;      // frames the lamp's marker showed
    int noticeFrames = 0;      // frames the HUD held the lamp's notice
};
Seen sSeen;

template <class T>
T* PropertyOf(int id) {
    GameEntity* e = World::Find(id);
    if (!e || !e->pProperties) return nullptr;
    for (Property** p = e->pProperties->Array(); *p; p++)
        if (T* t = dynamic_cast<T*>(*p)) return t;
    return nullptr;
}

void Watch(int update) {
    GameEntity* mast = World::Find(420);
    if (Property_JetFlame* flame = PropertyOf<Property_JetFlame>(420); flame && flame->fThrust > 0.0f) {
        if (!sSeen.flameFrames) sSeen.firstFlame = update;
        sSeen.lastFlame = update;
        sSeen.flameFrames++;
    }
    Property_AttachProp* attach = PropertyOf<Property_AttachProp>(420);
    if (mast && mast->pLocalToWorld && attach && attach->m_hAttachedProp.IsValid()) {
        GameEntity* mine = attach->m_hAttachedProp.pEntity;
        // From the hero's first step: the level is playing by then.
        if (mine && mine->pLocalToWorld && update >= 200) {
            const float* m = mine->pLocalToWorld->m[3];
            const float* t = mast->pLocalToWorld->m[3];
            sSeen.mineFrames++;
            if (std::fabs(m[0] - t[0]) > 1.0f || std::fabs(m[1] - t[1] - 100.0f) > 1.0f || std::fabs(m[2] - t[2]) > 1.0f) {
                if (sSeen.mineOnTop)
                    fprintf(stderr, "  update %d: mine at (%.1f, %.1f, %.1f), mast at (%.1f, %.1f, %.1f)\n", update, m[0],
                            m[1], m[2], t[0], t[1], t[2]);
                sSeen.mineOnTop = false;
            }
        }
    }
    if (PZHud* hud = PZHud::Get(); hud && hud->pMessage && std::string(hud->pMessage) == "Signal lamp: keep to the walk")
        sSeen.noticeFrames++;
    if (Property_HudTarget* marker = PropertyOf<Property_HudTarget>(410)) {
        sSeen.markerOn = marker->m_bEnabled;
        if (marker->m_bEnabled) sSeen.markerFrames++;
    }
}

int Failed(const char* what) {
    fprintf(stderr, "  flame %d frames (%d to %d), mine on top %d (%d frames), marker %d (%d frames), notice %d frames\n",
            sSeen.flameFrames, sSeen.firstFlame, sSeen.lastFlame, sSeen.mineOnTop, sSeen.mineFrames, sSeen.markerOn,
            sSeen.markerFrames, sSeen.noticeFrames);
    return gWatched.Failed("signal yard", what);
}

int Check() {
    // The signal post signals the lamp once: its handler stops listening
    // after the first trigger, so the second trigger's signal goes unheard.
    if (!gWatched.InOrder({"Level t40 start script", "the first trigger switches on the mast", "the mast is lit",
                           "the lamp is warned", "the signal post signals the lamp",
                           "the second trigger puts out the marker of the lamp", "the warning of the lamp ends",
                           "the mast goes out", "the third trigger takes the mast down"}))
        return Failed("the triggers' lines and the mast's, the lamp's and the post's answers");
    // The flame burned from the first trigger to the second, a while.
    if (sSeen.flameFrames < 150) return Failed("the mast's flame burns between the triggers");
    // The mine sat on the mast's top all along.
    if (!sSeen.mineOnTop || sSeen.mineFrames < 900) return Failed("the mine is kept on the mast's top");
    // The marker showed until the second trigger put it out.
    if (sSeen.markerOn || sSeen.markerFrames < 200) return Failed("the lamp's marker shows, then goes out");
    // The lamp handed its notice to the HUD once, for its two seconds.
    if (sSeen.noticeFrames < 100 || sSeen.noticeFrames > 140) return Failed("the lamp's notice for two seconds");
    // The hero walked through the trough to the walk's north half.
    if (gWatched.seen.empty() || gWatched.seen.back().z > -300.0f) return Failed("the hero crosses the trough");
    return 0;
}

TEST(SampleLevelSignalYard, TheTriggersLightTheMastAndWarnTheLamp) {
    sSeen = Seen{};
    // Frame 360: the hero on the walk before the trough, the mine on the
    // mast's top in the west, the signal lamp under its ring in the east, the
    // signal post in its stripes beyond the trough.
    ExpectWatchedLevelPasses("signalyard", "props4_yard.txt", 1200, Check, "t40", Watch,
                             {360, "t40_yard_frame360.png"});
}

}  // namespace
}  // namespace signalyard
