/*
 * Moves and fades out the pieces of a broken destructable. An explosion message from the owner
 * gives a piece its velocity and spin. Update then moves pieces without collision data itself,
 * counts down the lifetime and after it the fade, and shrinks the piece over the last two seconds.
 * All of this runs only while bFading is set and fLifeTime is not -1. Reset puts a piece back to
 * its attached look.
 */
#include "game/Entities/LevelProps/Fragment.h"

#include <math.h>
#include <strings.h>

#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/MsgListType.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"
#include "qv/core/QVResource.h"
#include "qv/scene/QVSceneManager.h"

namespace {
constexpr float kGravity = 1979.9998779296875f;
// Applied once per update, whatever dt is: 60 updates leave about 74% of the speed.
constexpr float kDrag = 0.995f;
constexpr float kFadeSeconds = 2.0f;
constexpr float kSinkSpeed = 100.0f;

// The rotation of a matrix as a quaternion (trace-based).
GameQuaternion FromMatrix(const Matrix& m) {
    // Each branch takes the root of the largest term, which keeps the divisor s well away from 0.
    // The identity has a trace of 3, so s is 4 and the result is (1, 0, 0, 0), with w first.
    const float tr = m.m[0][0] + m.m[1][1] + m.m[2][2];
    GameQuaternion q;
    if (tr > 0.0f) {
        const float s = sqrtf(tr + 1.0f) * 2.0f;
        q = GameQuaternion(0.25f * s, (m.m[1][2] - m.m[2][1]) / s, (m.m[2][0] - m.m[0][2]) / s, (m.m[0][1] - m.m[1][0]) / s);
    } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
        const float s = sqrtf(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.0f;
        q = GameQuaternion((m.m[1][2] - m.m[2][1]) / s, 0.25f * s, (m.m[1][0] + m.m[0][1]) / s, (m.m[2][0] + m.m[0][2]) / s);
    } else if (m.m[1][1] > m.m[2][2]) {
        const float s = sqrtf(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.0f;
        q = GameQuaternion((m.m[2][0] - m.m[0][2]) / s, (m.m[1][0] + m.m[0][1]) / s, 0.25f * s, (m.m[2][1] + m.m[1][2]) / s);
    } else {
        const float s = sqrtf(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.0f;
        q = GameQuaternion((m.m[0][1] - m.m[1][0]) / s, (m.m[2][0] + m.m[0][2]) / s, (m.m[2][1] + m.m[1][2]) / s, 0.25f * s);
    }
    return q;
}

// Writes the unit quaternion's rotation into the matrix's 3x3 part.
void SetRotation(Matrix& m, GameQuaternion q) {
    const float n = sqrtf(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A quaternion of length 0 is left as it is and yields the identity rotation below.
    if (n > 0.0f) q = GameQuaternion(q.w / n, q.x / n, q.y / n, q.z / n);
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m.m[0][0] = 1 - 2 * (y * y + z * z); m.m[0][1] = 2 * (x * y + w * z);     m.m[0][2] = 2 * (x * z - w * y);
    m.m[1][0] = 2 * (x * y - w * z);     m.m[1][1] = 1 - 2 * (x * x + z * z); m.m[1][2] = 2 * (y * z + w * x);
    m.m[2][0] = 2 * (x * z + w * y);     m.m[2][1] = 2 * (y * z - w * x);     m.m[2][2] = 1 - 2 * (x * x + y * y);
}
}  // namespace

bool FragPiece::CreateReflect() {
    pReflect = QV_NEW ForcePropReflect;
    return pReflect != nullptr;
}

void FragPiece::LoadDone() {
    ForceProp::LoadDone();
    // Off these lists, a piece is not found by force searches or general blasts; its owner
    // addresses it directly.
    if (World* w = World::Get()) w->BroadcastListRemove(this, MLT_ForceTargets | MLT_Explosion);
    if (!pModel) return;
    if (const QVVector4* c = QVModel_GetColor(pModel)) vOriginalColour = *c;
    fLifeTime = fFadeTime = -1.0f;
    bFading = false;
    bRender = true;
    // Has to follow the base class's LoadDone, which switches this on.
    bEnableForceProp = false;
}

// Without a matrix the colour and pose stay as they are, but the flags are still reset.
void FragPiece::Reset(const Matrix* matrix) {
    if (pModel && matrix) {
        QVModel_SetColor(pModel, vOriginalColour);
        QVModel_SetWorldMatrix(pModel, *matrix);
    }
    bFading = false;
    bRender = bRenderWhileAttached;
}

// Everything except damage is dropped and not passed to the base class, so pushes and throws do
// nothing to a piece.
void FragPiece::Message(QVMessage* msg) {
    if (msg->eType == MSG_Damage) MessageHandler_Damage(static_cast<MsgDamage*>(msg));
}

// Only the owner's explosion counts, and only for a piece without collision data. The spin starts
// from the model's present rotation, so the piece does not jump when it comes loose.
void FragPiece::MessageHandler_Damage(MsgDamage* msg) {
    if (msg->type != DamageType_Explosion || pCollisionData) return;
    if (!DestructableOwner.IsValid() || msg->pSender != DestructableOwner.pEntity) return;
    rotSpeed = QVVector3(QVRand_Float(&gViewSeed, -1.0f, 1.0f), QVRand_Float(&gViewSeed, -1.0f, 1.0f),
                         QVRand_Float(&gViewSeed, -1.0f, 1.0f));
    rotation = pModel ? FromMatrix(*QVModel_GetWorldMatrix(pModel)) : GameQuaternion(1, 0, 0, 0);
    vVelocity = msg->m_damageVel;
}

void FragPiece::Update() {
    // The owner updates its fading pieces while it is destroyed, and so may
    // the scene manager: a piece advances once a frame.
    const unsigned int frame = (unsigned int)gFrameCounter + 1;
    if (m_lastUpdateFrame == frame) return;
    m_lastUpdateFrame = frame;
    ForceProp::Update();
    if (!bFading || fLifeTime == -1.0f) return;
    const float dt = gUpdateTimeDelta;
    GameEntity* owner = DestructableOwner.IsValid() ? DestructableOwner.pEntity : nullptr;
    // The piece takes on its owner's colour each frame, so both change together.
    if (pModel && owner && owner->pModel)
        if (const QVVector4* c = QVModel_GetColor(owner->pModel)) QVModel_SetColor(pModel, *c);
    if (!pCollisionData && pModel) {
        vVelocity = vVelocity * kDrag;
        rotSpeed = rotSpeed * kDrag;
        vVelocity.y -= kGravity * dt;
        Matrix m = *QVModel_GetWorldMatrix(pModel);
        const QVVector3 t = m.Translation3() + vVelocity * dt;
        const float ax = rotSpeed.x * dt, ay = rotSpeed.y * dt, az = rotSpeed.z * dt;
        const GameQuaternion qx(cosf(ax), sinf(ax), 0.0f, 0.0f), qy(cosf(ay), 0.0f, sinf(ay), 0.0f),
            qz(cosf(az), 0.0f, 0.0f, sinf(az));
        rotation = rotation * qx * qy * qz;
        // Repeated products drift away from unit length, so the rotation is normalised again each
        // frame.
        const float n = sqrtf(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w);
        if (n > 0.0f) rotation = GameQuaternion(rotation.w / n, rotation.x / n, rotation.y / n, rotation.z / n);
        SetRotation(m, rotation);
        m.SetTranslation(t);
        QVModel_SetWorldMatrix(pModel, m);
    }
    bool done = false;
    if (fLifeTime > 0.0f) {
        fLifeTime -= dt;
    } else if (fFadeTime == -1.0f) {
        // A fade time of -1 means no fade. Setting the lifetime to -1 makes later updates return
        // early.
        fLifeTime = -1.0f;
        done = true;
    } else if (fFadeTime > 0.0f) {
        // With 3 seconds of fade the piece keeps its size for the first second; at 0.5 seconds
        // left the scale is 0.25. For a piece moved above, SetRotation has just restored unscaled
        // axes, so the scales do not multiply from frame to frame.
        const float scale = fFadeTime / kFadeSeconds;
        if (fFadeTime < kFadeSeconds && pModel) {
            Matrix m = *QVModel_GetWorldMatrix(pModel);
            const QVVector3 pivot = m.Translation3();
            Matrix s = m;
            for (int r = 0; r < 3; r++)
                for (int c = 0; c < 3; c++) s.m[r][c] *= scale;
            // The position is set after scaling, so the piece shrinks about its own origin while
            // it sinks.
            s.SetTranslation(pivot - QVVector3(0.0f, kSinkSpeed * dt, 0.0f));
            QVModel_SetWorldMatrix(pModel, s);
        }
        fFadeTime -= dt;
    } else {
        done = true;
    }
    if (done && !Entity_IsEnabledInWorkingChunk(this)) {
        bFading = false;
        Disable();
        bRender = false;
    }
}

void FragPiece::Draw() {
    // Drawing depends on bRender alone, so a piece hidden while attached can still be updated.
    if (bRender) ForceProp::Draw();
}
