/*
 * Holds the root of the in-game HUD and steers what is shown on it. Objects hang in rings on seven
 * hard points; hard point 6, the centre, takes the player meters, timed containers, boss meter and
 * image pop-up and leaves their positions alone. Init must run before anything can be added.
 * Update then advances the fade, hands it to the hard points and 3-D objects, and runs the timers,
 * while Draw renders the 3-D objects before the flat layer. Deinit detaches the contents before it
 * frees the hard points.
 */
#include "game/UI/Hud/PZHud.h"

#include "game/Camera/CameraManager.h"
#include "game/GameUser/PlayerManager.h"
#include "game/UI/Hud/Reticle.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVView.h"
#include "ui/UIObject.h"

// ---------------------------------------------------------------------------
// Hard points

bool PZHardPoint::Holds(const HudObject* o) const {
    // The children form a closed ring, so the walk ends on returning to m_pChild; the null test
    // covers an unlinked end.
    const HudObject* c = m_pChild;
    if (!c) return false;
    do {
        if (c == o) return true;
        c = c->m_pNext;
    } while (c && c != m_pChild);
    return false;
}

void PZHardPoint::Add(HudObject* o) {
    Remove(o);  // adding twice moves the object to the newest place
    if (!m_pChild)
        m_pChild = o;
    else
        m_pChild->HudObject::Add(o);
    if (!m_bAdjustPosition) return;
    const int A = m_alignment, a = o->m_alignment;
    const float w = o->m_width, h = o->m_height, s = SPACING_Dist;
    // An object that shares the anchor's alignment is shifted back by half its size; others are
    // placed by their centre. On a top-left anchor a first object of 100 by 20 lands at (0, 0)
    // when it matches and at (50, 10) when it doesn't.
    const float ox = a == A ? -w / 2 : 0.0f, oy = a == A ? -h / 2 : 0.0f;
    // A lone object points at itself, which here means there is no neighbour to stack against.
    HudObject* n = o->m_pNext != o ? o->m_pNext : nullptr;  // the child added before it
    const float dN = n ? (n->m_alignment == A ? n->m_height : n->m_height / 2) : 0.0f;
    switch (A) {
    case PZ_ALIGN_TOP_LEFT:
    case PZ_ALIGN_TOP_RIGHT: {
        const float x = A == PZ_ALIGN_TOP_LEFT ? ox + w / 2 : ox - w / 2;
        if (!n)
            o->m_position = QVVector3(x, oy + h / 2, 0.0f);
        else
            o->m_position = QVVector3(x, n->m_position.y + oy + dN + h / 2 + s, o->m_position.z);
        break;
    }
    case PZ_ALIGN_BOTTOM_LEFT:
    case PZ_ALIGN_BOTTOM_RIGHT: {
        const float x = A == PZ_ALIGN_BOTTOM_LEFT ? ox + w / 2 : ox - w / 2;
        if (!n)
            o->m_position = QVVector3(x, oy - h / 2, 0.0f);
        else
            o->m_position = QVVector3(x, n->m_position.y + oy - dN - h / 2 - s, o->m_position.z);
        break;
    }
    // The centre anchors set only x here and restack the whole ring, so an addition can also move
    // the children already present.
    case PZ_ALIGN_CENTRE_LEFT:
        o->m_position.x = ox + w / 2;
        RePositionChildren(true);
        break;
    case PZ_ALIGN_CENTRE_RIGHT:
        o->m_position.x = ox - w / 2;
        RePositionChildren(true);
        break;
    default:
        break;
    }
}

void PZHardPoint::Remove(HudObject* o) {
    // Unlinking an object that hangs elsewhere would disturb another ring, so anything not held
    // here is ignored.
    if (!Holds(o)) return;
    // The head moves on before the unlinking, while o still knows its neighbour; it becomes null
    // when o was the only child.
    if (o == m_pChild) m_pChild = o->m_pNext != o ? o->m_pNext : nullptr;
    if (m_pChild) m_pChild->HudObject::Remove(o);
    // Closes the object into a ring of its own, the state Add relies on to recognise a first
    // child.
    o->m_pNext = o;
    if (!m_bAdjustPosition) return;
    const bool bottom =
        m_alignment == PZ_ALIGN_BOTTOM_LEFT || m_alignment == PZ_ALIGN_BOTTOM_CENTRE || m_alignment == PZ_ALIGN_BOTTOM_RIGHT;
    RePositionChildren(bottom);
}

// Restacks y from the anchor outwards and leaves x alone. For centre-aligned children of height 30
// and 20, going upwards gives -15 and -45, going downwards 15 and 45.
void PZHardPoint::RePositionChildren(bool upwards) {
    HudObject* c = m_pChild;
    if (!c) return;
    float y = 0.0f;
    do {
        const float d = c->m_alignment == m_alignment ? c->m_height : c->m_height / 2;
        if (upwards) {
            c->m_position.y = y - d;
            y -= c->m_height + SPACING_Dist;
        } else {
            c->m_position.y = y + d;
            y += c->m_height + SPACING_Dist;
        }
        c = c->m_pNext;
    } while (c && c != m_pChild);
}

void PZHardPoint::Update() {
    HudObject* c = m_pChild;
    if (!c) return;
    do {
        // Read before the call, because Remove points an unlinked child at itself and the walk
        // would then never leave it.
        HudObject* next = c->m_pNext;
        c->Update();
        c = next;
    } while (c && c != m_pChild);
}

void PZHardPoint::Draw() {
    // Child positions are relative to the anchor, so moving a hard point moves all that hangs on
    // it.
    const Matrix m = LocalMatrix();
    HudObject* c = m_pChild;
    if (!c) return;
    do {
        c->Draw(m);
        c = c->m_pNext;
    } while (c && c != m_pChild);
}

// ---------------------------------------------------------------------------
// Image pop-up

void PopupMessage::Init(const char* fontName) {
    m_pFont = QVFont::Create(fontName ? fontName : "Font_Arial");
    m_pImageContainer = QV_NEW HudContainer(32);
    m_pImageContainer->m_width = 320.0f;
    m_pImageContainer->m_height = 200.0f;
}

void PopupMessage::Deinit() {
    if (m_pFont) m_pFont->Destroy();
    m_pFont = nullptr;
    // The hard point keeps a raw pointer to the container, so it is detached before the delete.
    if (PZHud* hud = PZHud::Get()) hud->RemoveObject(m_pImageContainer, 6);
    delete m_pImageContainer;
    m_pImageContainer = nullptr;
}

void PopupMessage::Update() {
    // Only a positive time counts down. An image shown with zero or less stays until RemoveImage
    // is called.
    if (m_popupImageData.fImageTimer > 0.0f) {
        m_popupImageData.fImageTimer -= gUpdateTimeDelta;
        if (m_popupImageData.fImageTimer <= 0.0f) RemoveImage(m_popupImageData.imageIndex);
    }
}

int PopupMessage::ShowImage(HudImage* image, float seconds) {
    // There is one timer and one index, so only the image shown last is timed.
    m_popupImageData.fImageTimer = seconds;
    m_popupImageData.imageIndex = m_pImageContainer->AddChild(image);
    if (PZHud* hud = PZHud::Get()) hud->AddObject(m_pImageContainer, 6);
    return m_popupImageData.imageIndex;
}

bool PopupMessage::RemoveImage(int index) {
    const bool removed = m_pImageContainer->RemoveChild(index);
    m_popupImageData.fImageTimer = -1.0f;
    m_popupImageData.imageIndex = -1;
    if (PZHud* hud = PZHud::Get()) hud->RemoveObject(m_pImageContainer, 6);
    return removed;
}

// ---------------------------------------------------------------------------
// The root

namespace {
struct HardPointPlace {
    HudObjectAlignment alignment;
    float x, y;
};
// Laid out for a 640 by 512 screen. The order matters: SetWideScreenMode treats 0 to 2 as the left
// side and 3 to 5 as the right, and index 6 is the centre used throughout this code.
const HardPointPlace kHardPointPlaces[PZHud::kHardPoints] = {
    {PZ_ALIGN_TOP_LEFT, 64, 40},     {PZ_ALIGN_CENTRE_LEFT, 64, 256},  {PZ_ALIGN_BOTTOM_LEFT, 64, 472},
    {PZ_ALIGN_TOP_RIGHT, 576, 40},   {PZ_ALIGN_CENTRE_RIGHT, 576, 256}, {PZ_ALIGN_BOTTOM_RIGHT, 576, 472},
    {PZ_ALIGN_CENTRE, 320, 256},
};
}  // namespace

void PZHud::Init() {
    m_pHardPoint = QV_NEW PZHardPoint[kHardPoints];
    for (int i = 0; i < kHardPoints; ++i) {
        m_pHardPoint[i].m_alignment = kHardPointPlaces[i].alignment;
        m_pHardPoint[i].m_position = QVVector3(kHardPointPlaces[i].x, kHardPointPlaces[i].y, 0.0f);
        // Children of the centre point keep the positions they were given instead of being
        // stacked.
        m_pHardPoint[i].m_bAdjustPosition = i != 6;
    }
    m_rect = QVRect{0.0f, 0.0f, 640.0f, 512.0f};
    pMessage = nullptr;
    m_enabled = true;
    for (ContainerData& c : m_containers) c = ContainerData{};
    m_numContainers = 0;
    numReticles = 0;
    for (Reticle*& r : reticles) r = nullptr;
    // The HUD starts invisible and fades in over the first 3 seconds of updates.
    m_fadeType = 1;
    m_fadeTimer = 0.0f;
    m_fadeValue = 0.0f;
    m_popup = QV_NEW PopupMessage;
    m_popup->Init(nullptr);
    for (HudObject*& o : m_hud3DObjects) o = nullptr;
    m_numHud3DObjects = 0;
    CreateBossHealthMeter();
}

void PZHud::Deinit() {
    // The player blocks, boss meter and pop-up all detach themselves through RemoveObject, which
    // does nothing once m_pHardPoint is null, so they go before the array is deleted.
    PlayerHudDeinit();
    DestroyBossHealthMeter();
    if (m_popup) {
        m_popup->Deinit();
        delete m_popup;
        m_popup = nullptr;
    }
    delete[] m_pHardPoint;
    m_pHardPoint = nullptr;
    numReticles = 0;
}

void PZHud::Update() {
    if (!m_pHardPoint) return;
    m_popup->Update();
    // Clamped to exactly 3, which is what lets the comparisons with 3.0f below detect the end of a
    // fade. Fading in, 1.5 seconds gives a value of 0.5.
    if (m_fadeTimer < 3.0f) m_fadeTimer = m_fadeTimer + gUpdateTimeDelta > 3.0f ? 3.0f : m_fadeTimer + gUpdateTimeDelta;
    if (m_fadeType == 1) {
        if (m_fadeTimer != 3.0f && m_fadeValue != 1.0f) {
            m_fadeValue = m_fadeTimer / 3.0f;
        } else {
            m_fadeValue = 1.0f;
            m_fadeType = 0;
        }
    } else if (m_fadeType == 2) {
        if (m_fadeTimer != 3.0f && m_fadeValue != 0.0f) {
            m_fadeValue = 1.0f - m_fadeTimer / 3.0f;
        } else {
            m_fadeValue = 0.0f;
            m_fadeType = 0;
        }
    }
    for (int i = 0; i < kHardPoints; ++i) {
        m_pHardPoint[i].m_fadeValue = m_fadeValue;
        m_pHardPoint[i].Update();
    }
    for (int i = 0, counted = 0; i < kContainers && counted < m_numContainers; ++i) {
        ContainerData& c = m_containers[i];
        if (c.bEmpty) continue;
        ++counted;
        // A time of zero or less means no limit; the boss meter's container is added this way.
        if (c.fTimer <= 0.0f) continue;
        if (HudCountdownEnds(c.fTimer)) {
            // The container is only detached, not deleted; it still belongs to whoever added it.
            RemoveObject(c.pContainer, 6);
            c = ContainerData{};
            --m_numContainers;
        }
    }
    for (int i = 0, counted = 0; i < k3DObjects && counted < m_numHud3DObjects; ++i)
        if (HudObject* o = m_hud3DObjects[i]) {
            ++counted;
            // A disabled object is still counted, since the count is what ends the search over the
            // sparse slots.
            if (!o->m_enabled) continue;
            o->m_fadeValue = m_fadeValue;
            o->Update();
        }
    if (m_player[0].m_pPLayerMeter) {
        m_player[0].Update();
        PlayerManager* pm = PlayerManager::Get();
        // The second block is updated only while the first has a meter and at least two humans are
        // playing.
        if (m_player[1].m_pPLayerMeter && pm && pm->GetNmbrOfHumanPlayers() >= 2) m_player[1].Update();
    }
    // Runs on every update, so the narrow x positions set by Init last only until the first one.
    SetWideScreenMode(true);
}

void PZHud::Draw() {
    if (!m_enabled || !m_pHardPoint) return;
    CameraManager* cameras = CameraManager::Get();
    if (cameras && cameras->IsFeatureCamPlaying()) return;
    for (int i = 0, counted = 0; i < k3DObjects && counted < m_numHud3DObjects; ++i)
        if (HudObject* o = m_hud3DObjects[i]) {
            ++counted;
            if (!o->m_enabled) continue;
            // The flag is set just for this call. These objects are drawn before the orthographic
            // view is pushed, so they use the view already current and end up beneath the flat
            // HUD.
            o->m_bDraw3D = true;
            o->Draw(Matrix::identity);
            o->m_bDraw3D = false;
        }
    QVView_Push();
    QVView_SetOrtho(&m_rect);
    m_player[0].DrawTargets(Matrix::identity);
    m_player[1].DrawTargets(Matrix::identity);
    for (int i = 0; i < kHardPoints; ++i) m_pHardPoint[i].Draw();
    for (int i = 0; i < numReticles && reticles[i]; ++i) reticles[i]->Draw();
    QVView_Pop();
}

void PZHud::SetWideScreenMode(bool wide) {
    if (!m_pHardPoint) return;
    // Wide mode adds 108 units on both sides: 640 + 2 * 108 = 856, starting at -108. The side
    // anchors move out by the same 108, from 64 to -44 and from 576 to 684, and so keep their
    // distance from the edge.
    for (int i = 0; i < 3; ++i) m_pHardPoint[i].m_position.x = wide ? -44.0f : 64.0f;
    for (int i = 3; i < 6; ++i) m_pHardPoint[i].m_position.x = wide ? 684.0f : 576.0f;
    m_rect.x = wide ? -108.0f : 0.0f;
    m_rect.width = wide ? 856.0f : 640.0f;
}

void PZHud::AddObject(HudObject* o, unsigned hardPoint) {
    // The index is unsigned, so a negative value passed by a caller turns into a large one and is
    // refused too.
    if (m_pHardPoint && o && hardPoint < (unsigned)kHardPoints) m_pHardPoint[hardPoint].Add(o);
}

void PZHud::RemoveObject(HudObject* o, unsigned hardPoint) {
    if (m_pHardPoint && o && hardPoint < (unsigned)kHardPoints) m_pHardPoint[hardPoint].Remove(o);
}

void PZHud::DisplayPropMessage(const char* text) {
    // Only the pointer is kept, so the text must outlive its use as the message.
    if (PZHud* hud = Get()) hud->pMessage = text;
}

void PZHud::AddPlayerHud(int slot) {
    if (slot < 0 || slot > 1) return;
    QVHeap* mainHeap = QVHeap::Main();
    // The push and the pop depend on the same pointer, so the heap stack stays balanced when there
    // is no main heap.
    if (mainHeap) mainHeap->Push();
    PlayerHud& p = m_player[slot];
    if (!p.bInit) {
        p.Init(slot);
        // The meter is attached only on first initialisation; Reinit works on a block whose meter
        // already hangs there.
        if (p.m_pPLayerMeter) AddObject(p.m_pPLayerMeter, 6);
    } else {
        p.Reinit(slot);
    }
    if (mainHeap) QVHeap::Pop();
}

void PZHud::PlayerHudDeinit() {
    QVHeap* mainHeap = QVHeap::Main();
    if (mainHeap) mainHeap->Push();
    for (PlayerHud& p : m_player)
        if (p.m_pPLayerMeter) {
            // Detached before the block's Deinit, while the meter pointer is still available.
            RemoveObject(p.m_pPLayerMeter, 6);
            p.Deinit();
        }
    if (mainHeap) QVHeap::Pop();
}

int PZHud::AddContainer(HudContainer* c, float seconds, int disablePlayerHudIndex) {
    for (int i = 0; i < kContainers; ++i) {
        ContainerData& d = m_containers[i];
        if (!d.bEmpty) continue;
        d.bEmpty = false;
        d.pContainer = c;
        // Holds the number of containers in use before this one, not the slot. With slots 0 and 2
        // taken, the new one gets slot 1 but index 2. RemoveContainer needs the returned slot.
        d.index = m_numContainers;
        d.disablePlayerHudIndex = disablePlayerHudIndex;
        d.fTimer = seconds;
        AddObject(c, 6);
        ++m_numContainers;
        return i;
    }
    return -1;
}

void PZHud::RemoveContainer(int slot) {
    if (slot < 0 || slot >= kContainers || m_containers[slot].bEmpty) return;
    // Frees the record only. The container stays on hard point 6 until RemoveObject detaches it,
    // as DestroyBossHealthMeter does.
    m_containers[slot] = ContainerData{};
    --m_numContainers;
}

int PZHud::AddObject3D(HudObject* o) {
    // Duplicates aren't checked: an object added twice holds two slots, and removing it by pointer
    // frees only the first.
    for (int i = 0; i < k3DObjects; ++i)
        if (!m_hud3DObjects[i]) {
            m_hud3DObjects[i] = o;
            ++m_numHud3DObjects;
            return i;
        }
    return -1;
}

bool PZHud::RemoveObject3D(HudObject* o) {
    for (HudObject*& e : m_hud3DObjects)
        if (e == o && o) {
            e = nullptr;
            --m_numHud3DObjects;
            return true;
        }
    return false;
}

bool PZHud::RemoveObject3D(int& index) {
    if (index < 0 || index >= k3DObjects || !m_hud3DObjects[index]) return false;
    m_hud3DObjects[index] = nullptr;
    // Clears the caller's index as well, so it can't later remove an object that has taken over
    // the slot.
    index = -1;
    --m_numHud3DObjects;
    return true;
}

void PZHud::AddReticle(Reticle* r) {
    if (numReticles >= kReticles) return;
    // Shifts from the back to make room at the front, so the newest reticle is drawn first. A
    // third one is ignored.
    for (int i = numReticles; i > 0; --i) reticles[i] = reticles[i - 1];
    reticles[0] = r;
    ++numReticles;
}

void PZHud::RemoveReticle(Reticle* r) {
    for (int i = 0; i < numReticles; ++i)
        if (reticles[i] == r) {
            // The front entry is copied over the removed one, then everything moves down a place.
            // Removing B from [A, B] gives [A, A] and then [A]; removing A gives [B].
            reticles[i] = reticles[0];
            for (int k = 0; k + 1 < numReticles; ++k) reticles[k] = reticles[k + 1];
            reticles[--numReticles] = nullptr;
            return;
        }
}

int PZHud::ShowImage(HudImage* image, float seconds) { return m_popup ? m_popup->ShowImage(image, seconds) : -1; }

bool PZHud::RemoveImage(int index) { return m_popup && m_popup->RemoveImage(index); }

void PZHud::CreateBossHealthMeter() {
    // The meter is built here but attached only by ActivateBossHealthMeter; -1 marks it as not yet
    // added.
    m_bossMeterIndex = -1;
    m_pBossMeterContainer = QV_NEW HudContainer(1);
    m_pBossHealthMeter = QV_NEW BossHealthMeter;
    m_pBossMeterContainer->AddChild(m_pBossHealthMeter);
}

void PZHud::ActivateBossHealthMeter(HudActor* boss) {
    if (!m_pBossHealthMeter) return;
    m_pBossHealthMeter->SetOwner(boss);
    // The owner is replaced on every call, but the container is added only once, with no time
    // limit.
    if (m_bossMeterIndex == -1) m_bossMeterIndex = AddContainer(m_pBossMeterContainer, 0.0f, -1);
}

void PZHud::DeActivateBossHealthMeter() {
    if (m_bossMeterIndex != -1) RemoveContainer(m_bossMeterIndex);
    if (m_pBossHealthMeter) m_pBossHealthMeter->DeActivate();
}

void PZHud::DestroyBossHealthMeter() {
    if (m_bossMeterIndex != -1) RemoveContainer(m_bossMeterIndex);
    m_bossMeterIndex = -1;
    // RemoveContainer leaves the container on the hard point, so it is detached here, and the
    // meter is taken out of the container, before either is deleted.
    RemoveObject(m_pBossMeterContainer, 6);
    if (m_pBossMeterContainer) m_pBossMeterContainer->RemoveChild(m_pBossHealthMeter);
    delete m_pBossHealthMeter;
    delete m_pBossMeterContainer;
    m_pBossHealthMeter = nullptr;
    m_pBossMeterContainer = nullptr;
}

// ---------------------------------------------------------------------------
// The HUD's string table

namespace {
UIStringTable hudStrings;
bool hudStringsInitialised = false;
}  // namespace

UIStringTable* SetHudStringTable() {
    // The table is set up on the first call and again after DeinitHudStringTable has cleared the
    // flag.
    if (!hudStringsInitialised) {
        hudStrings.Init(2048);
        hudStringsInitialised = true;
    }
    return UIStringTable_SetCurrent(&hudStrings);
}

void DeinitHudStringTable() {
    if (!hudStringsInitialised) return;
    // Stops the table from staying current after it is torn down; if another table is current,
    // that one is left in place.
    if (UIStringTable_GetCurrent() == &hudStrings) UIStringTable_SetCurrent(nullptr);
    hudStrings.Deinit();
    hudStringsInitialised = false;
}

void PZHud::ShowPlayerHud(int slot, bool show) {
    if (slot < 0 || slot >= 2 || !m_player[slot].m_pPLayerMeter) return;
    // Only the meter's flag changes: the block stays attached and Update still runs it while
    // hidden.
    m_player[slot].m_pPLayerMeter->m_enabled = show;
}
