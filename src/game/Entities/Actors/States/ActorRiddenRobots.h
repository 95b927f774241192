#pragma once
// What the states of a ridden robot share: the level of a robot toy the
// driver's player has upgraded, the wild-fire weapon steps and the lines a
// ride reports.
class Actor;
class GameEntity;
struct ActorRiderData;
class WhirlWindData;

// The shop's category of robot upgrades, and each toy's item in it.
constexpr int kRobotUpgrades = 3;
enum RobotToyItem {
    kToyMachineGun = 0,
    kToyArtillery = 0,
    kToyChargeable = 1,
    kToyMineLayer = 3,
    kToyEarthQuake = 4,
    kToyHomingBomb = 5,
    kToyWhirlWind = 6,
};
// Actor flag: a jump was asked for during a mount boost.
constexpr unsigned long long kActorFlagBoostJump = 0x20;

// The index into a toy's per-level array (count entries) for the driver: 1
// when its player bought the toy's upgrade, else 0; a level past the array
// takes its last entry, and an empty array gives -1 (no toy).
int RobotToyLevel(const Actor* driver, int item, int count);
// The value of a per-level int array for the driver; 0 for an empty array.
int RobotToyCount(const int* perLevel, int count, const Actor* driver, int item);

// The machine-gun robot's wild fire: the turn rate of the level, the rumble
// and the end of the ride.
void UpdateWildFirePrimary(Actor* mount);
// The artillery and chargeable robots' wild fire: grenades or charged shots
// up to the level's count, then the driver falls off.
void UpdateWildFireSecondary(Actor* mount);

// An output line: the mine layer drops its nth mine where it stands.
void ReportMine(Actor* mount, int n);

// The earthquake machine's shock strength for a slam in its timed window, at
// the relative position of the animation: 0 at 0.526, about 0.9 at its end.
float EarthQuakeSlamStrength(float position);
// The whirlwind's attack-animation speed after a shake (pressed) or after the
// press timer ran out.
float WhirlWindAnimSpeed(const WhirlWindData& level, float pressTimer, bool pressed);
// The rolling robot against a wall at the speed: above 1.5 it loses 10 health
// for each unit of speed, stops and throws its driver off; true when it did.
bool RollingRobotWallHit(Actor* robot, float speed);

// Helpers of the ridden states: the mount's driver record (null without one);
// the number of turrets the actor has; the weapon look-at on or off; a message
// MSG_On or MSG_Off to the entity's property of that name, when it has one.
ActorRiderData* RiddenDriverRecord(Actor* mount);
int RiddenTurretCount(const Actor* a);
void RiddenWeaponLookAt(Actor* a, bool on);
void RiddenSwitchProperty(GameEntity* e, const char* property, bool on);
