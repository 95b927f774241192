/*
 * Builds the array that turns a class name into a descriptor creator and a prop creator. One list
 * macro holds the pairs of prop class and descriptor class, and two row macros turn a pair into a
 * table entry, so the name string and both function pointers come from the same two identifiers
 * and cannot drift apart. For a component row the descriptor has to be built first, because the
 * prop creator reads the size of the block from it. The creators use sizeof and new, so the header
 * that defines each listed class must be included here, not just a forward declaration.
 */
#include "game/Entities/Core/PropCreationTable.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Kinds/ActorDeath.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Kinds/Behemoth.h"
#include "game/Entities/Actors/Kinds/Nyxa.h"
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/Actors/Kinds/Varkos.h"
#include "game/Entities/Actors/Kinds/Vehicle.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/BeamLaser.h"
#include "game/Entities/AttachedItems/BeamLaserMark.h"
#include "game/Entities/AttachedItems/BlasterShield.h"
#include "game/Entities/LevelProps/SplineArrow.h"
#include "game/Entities/AttachedItems/Brandglow.h"
#include "game/Entities/AttachedItems/Grenade.h"
#include "game/Entities/AttachedItems/Lightning.h"
#include "game/Entities/AttachedItems/MeleeWeapon.h"
#include "game/Entities/AttachedItems/MiniGun.h"
#include "game/Entities/AttachedItems/Laser.h"
#include "game/Entities/AttachedItems/Projectile.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/AttachedItems/PlacementWeapon.h"
#include "game/Entities/AttachedItems/PlasmaBlast.h"
#include "game/Entities/AttachedItems/ProximityMine.h"
#include "game/Entities/AttachedItems/RangedMeleeWeapon.h"
#include "game/Entities/AttachedItems/Rocket.h"
#include "game/Entities/AttachedItems/RocketLauncher.h"
#include "game/Entities/AttachedItems/TimedMine.h"
#include "game/Entities/LevelProps/BoostEntity.h"
#include "game/Entities/BossFight/BossFight.h"
#include "game/Entities/BossFight/OrvanDrask.h"
#include "game/Entities/LevelProps/Collectable.h"
#include "game/Entities/LevelProps/Destructable.h"
#include "game/Entities/LevelProps/ForceProp.h"
#include "game/Entities/LevelProps/Fragment.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/LevelProps/GateControllerEntity.h"
#include "game/Entities/LevelProps/GateEntity.h"
#include "game/Entities/LevelProps/InteractProp.h"
#include "game/Entities/LevelProps/TrapProp.h"
#include "game/Entities/LevelProps/TS3_09Beam.h"
#include "game/Entities/LevelProps/PlatformEntity.h"
#include "game/Entities/LevelProps/PropSpawner.h"
#include "game/Entities/LevelProps/SummonEntity.h"
#include "game/Entities/LevelProps/LineProp.h"
#include "game/Entities/Core/LitGameProp.h"
#include "game/Entities/Placements/NodeGraphEntity.h"
#include "game/Entities/LevelProps/SlicedLimb.h"
#include "game/Entities/Placements/Spawner.h"
#include "game/Entities/Regions/CameraOverrides/CameraOverride.h"
#include "game/Entities/Placements/CellDataProp.h"
#include "game/Entities/Placements/NavigationProps.h"
#include "game/Entities/Placements/PortalLock.h"
#include "game/Entities/Placements/SpawnPoint.h"
#include "game/Entities/Placements/WarpPoint.h"
#include "game/Entities/Regions/ChallengeTrigger.h"
#include "game/Entities/Regions/CoverRegion.h"
#include "game/Entities/Regions/DamageRegion.h"
#include "game/Entities/Regions/DynamicCollisionQuadEntity.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/Entities/Regions/RespawnRegion.h"
#include "game/Entities/Regions/Trigger.h"
#include "game/Entities/Regions/WaterVolumeManager.h"
#include "game/Props/MessageRelayProp.h"
#include "game/Props/EndOfGameProp.h"
#include "game/Props/TutorialProp.h"
#include "game/Props/LitPropEx.h"
#include "game/Effects/TrailParticleSystem.h"
#include "gameplay/CQVParticleSystem.h"
#include "gameplay/TZDropShadow.h"
#include "gameplay/TZParticleSystem.h"
#include "gameplay/TZPath.h"
#include "gameplay/TZProp.h"
#include "gameplay/TZSoundProp.h"

// This guards the creators that use the fixed size TZPROPEX_CUSTOM_DATA_SIZE. The helpers behind
// this table take sizeof(PortalChunkCustomPropData) directly and follow its growth by themselves.
// With a fixed reserve of 64 bytes, for example, a record grown to 72 would run 8 bytes past its
// place, into whatever follows it in the block. If the assertion fires after a field is added, the
// constant has to grow with the record.
static_assert(sizeof(PortalChunkCustomPropData) <= TZPROPEX_CUSTOM_DATA_SIZE,
              "the gameplay layer's own creators reserve less than the custom data needs");

// Every row of the table, in table order: a plain row (prop class, descriptor
// class), a row of a component prop (prop class, descriptor class), or a
// second row of a class built above, which a lookup by name never reaches
// (left out).
#define AGAIN(T)
// The two parameters are themselves macros, applied to each pair, and they supply the commas
// between rows; AGAIN expands to nothing, so it leaves no empty row. A descriptor class may serve
// many prop classes, as GameEntityDescriptor does for Trigger and Spawner, because the creator is
// instantiated per pair and records the size of its own prop class. Renaming a class here also
// changes the name that level data must use. Each line but the last needs its trailing backslash,
// and a // comment inside would swallow the rest of the list, since lines are joined before
// comments are removed.
#define CREATION_ROWS(PLAIN, EX)                                                                  \
    PLAIN(TZProp, TZPropDescriptor)                                                                      \
    EX(TZPropEx, TZPropExDescriptor)                                                                     \
    PLAIN(TZPathSegmentProp, QVPropDescriptor)                                                           \
    PLAIN(TZSplinePathSegmentProp, QVPropDescriptor)                                                     \
    PLAIN(TZTransformPathSegmentProp, QVPropDescriptor)                                                  \
    PLAIN(TZDropShadow, TZDropShadowDescriptor) PLAIN(TZParticleSystem, TZParticleSystemDescriptor) PLAIN(TZEnvParticleSystem, TZEnvParticleSystemDescriptor) PLAIN(TZEnvAnimParticleSystem, TZEnvAnimParticleSystemDescriptor) \
    PLAIN(TZSoundProp, TZSoundPropDescriptor)                                                            \
    PLAIN(TZMeshParticleSystem, TZMeshParticleSystemDescriptor) EX(Artefact, CollectableDescriptor) EX(Brandglow, BrandglowDescriptor)                                   \
    EX(LitGameProp, GameEntityDescriptor)                                                                \
    EX(LitPropEx, TZPropExDescriptor)                                                                    \
    EX(GameEntity, GameEntityDescriptor)                                                                 \
    EX(SummonEntity, GameEntityDescriptor) PLAIN(TrailParticleSystem, TrailParticleSystemDescriptor) PLAIN(SVRTrailParticleSystem, SVRTrailParticleSystemDescriptor)                         \
    EX(CQVParticleSystem, TZPropExDescriptor) EX(ForceProp, ForcePropDescriptor) EX(FragPiece, FragPieceDescriptor) EX(Destructable, DestructableDescriptor) EX(SlicedPiece, GameEntityDescriptor)    \
    EX(GateEntity, GateEntityDescriptor) EX(TrapProp, TrapPropDescriptor) EX(BoostEntity, BoostEntityDescriptor) EX(PistonProp, PistonPropDescriptor) EX(DamageRegion, DamageRegionDescriptor)           \
    EX(Actor, ActorDescriptor) EX(ActorDeath, ActorDeathDescriptor) EX(Behemoth, BehemothDescriptor) EX(ActionPointEntity, GameEntityDescriptor) EX(CoverPointEntity, GameEntityDescriptor)      \
    EX(NodeGraphEntity, GameEntityDescriptor) EX(Vardan, VardanDescriptor) EX(Vehicle, VehicleDescriptor) EX(InteractProp, InteractPropDescriptor) EX(Trigger, GameEntityDescriptor)               \
    EX(ChallengeTrigger, GameEntityDescriptor) EX(RespawnRegion, GameEntityDescriptor) EX(CheckPoint, GameEntityDescriptor) EX(AttachedItem, AttachedItemDescriptor)\
    EX(Projectile, ProjectileDescriptor) EX(ProjectileWeapon, ProjectileWeaponDescriptor) EX(Laser, LaserDescriptor) EX(Collectable, CollectableDescriptor)                            \
    EX(WeaponCollectable, WeaponCollectableDescriptor) EX(SpawnPoint, GameEntityDescriptor) EX(Spawner, GameEntityDescriptor) EX(PlayerSpawn, GameEntityDescriptor) EX(MeleeWeapon, MeleeWeaponDescriptor)\
    AGAIN(Brandglow) EX(Grenade, GrenadeDescriptor) EX(Mine, MineDescriptor) EX(TimedMine, TimedMineDescriptor) EX(ProximityMine, ProximityMineDescriptor)                    \
    EX(PlacementWeapon, PlacementWeaponDescriptor) EX(BlasterShield, BlasterShieldDescriptor) EX(SplineArrow, SplineArrowDescriptor) EX(LineProp, GameEntityDescriptor)   \
    EX(PlatformEntity, PlatformEntityDescriptor) EX(OrvanDrask, OrvanDraskDescriptor) EX(BossFight, BossFightDescriptor) EX(CoverRegion, GameEntityDescriptor) EX(PlaneTrigger, GameEntityDescriptor)      \
    EX(ProgressCheckPoint, ProgressCheckPointDescriptor) EX(Lightning, LightningDescriptor) EX(Rocket, RocketDescriptor) EX(RocketLauncher, RocketLauncherDescriptor)                       \
    EX(RangedMeleeWeapon, RangedMeleeWeaponDescriptor) EX(MiniGun, MiniGunDescriptor) EX(BeamLaser, BeamLaserDescriptor) AGAIN(Behemoth) EX(Varkos, VarkosDescriptor) EX(Nyxa, NyxaDescriptor)   \
    EX(PlasmaBlast, PlasmaBlastDescriptor) EX(BeamLaserMark, BeamLaserMarkDescriptor) EX(GateControllerEntity, GameEntityDescriptor)                                  \
    EX(DynamicCollisionQuadEntity, GameEntityDescriptor) EX(PropSpawner, GameEntityDescriptor) EX(TS3_09Beam, TS3_09BeamDescriptor) EX(WaterVolume, WaterVolumeDescriptor)            \
    PLAIN(PathNodeProp, TZPropDescriptor) EX(PathNodeTrigger, TZPropExDescriptor) PLAIN(MessageRelayProp, QVPropDescriptor) PLAIN(SoundProp, TZSoundPropDescriptor)                  \
    EX(PortalLock, TZPropExDescriptor) EX(NavCellProp, NavCellPropDescriptor) PLAIN(PathOverride, QVPropDescriptor) PLAIN(TutorialProp, QVPropDescriptor) EX(WarpPoint, GameEntityDescriptor)        \
    EX(CollideBoxProp, TZPropExDescriptor) PLAIN(VideoContainer, QVPropDescriptor)                                                          \
    EX(CameraOverrideBoxVolume, CameraOverrideBoxVolumeDescriptor)                                       \
    EX(CameraOverrideFeature, CameraOverrideFeatureDescriptor)                                           \
    EX(CameraOverrideRail, CameraOverrideRailDescriptor)                                                 \
    EX(CameraOverrideSphereVolume, CameraOverrideSphereVolumeDescriptor)                                 \
    PLAIN(CellDataProp, QVPropDescriptor) PLAIN(EndOfGameProp, QVPropDescriptor)

// Used for classes whose descriptor has no per-instance size to report: the block is exactly the
// object plus its custom data, and the prop creator ignores the descriptor passed to it. That
// block is not cleared before the constructor runs, so a plain class must initialise its own
// fields; only the custom data behind it is cleared afterwards.
#define ROW_PLAIN(T, D) {"CLS_" #T, DescriptorCreatorHelper<D>, PropCreatorHelper<T>},
// Both creators must get the same T and D. The first stores the size of T plus its custom data in
// the descriptor, and the second casts the descriptor to D without a check and compares the whole
// instance size with that same sum. With a T of 1000 bytes, custom data of 200 and an instance
// size of 1500, the object starts at 0, the custom data at 1000 and the components' data at 1200;
// an instance size below 1200 yields null. D must therefore have classInstanceSize and
// properties.instanceMemSize, or the row does not compile.
#define ROW_EX(T, D) {"CLS_" #T, ExDescriptorCreatorHelper<T, D>, ExPropCreatorHelper<T, D>},

// The pair (Trigger, GameEntityDescriptor) becomes the row "CLS_Trigger" with
// ExDescriptorCreatorHelper and ExPropCreatorHelper, both instantiated for that pair. The array
// must stay writable because it is sorted in place, so code must not rely on a row's index. Its
// length follows from the rows, so a new class needs only a new pair in the list, placed before
// the null row that marks the end.
QVPropCreationTable gCreationTable[] = {
    CREATION_ROWS(ROW_PLAIN, ROW_EX)
    {nullptr, nullptr, nullptr},
};
