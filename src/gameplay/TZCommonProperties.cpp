/*
 * Implements the common prop components: positions, matrices, models, prop references, scripts,
 * state machines, animations, materials, sounds and root motion. LoadLine stores settings and
 * names in the property, and Resolve turns the names into other properties or into indices and
 * pointers taken from archetypes. State kept per prop is reached through Data<T>(), and
 * pInstanceMem is the current prop, so it must be set before the instance methods, Update or
 * Command run. ResolveCommand turns a command's text into a number, with 0 for unknown, and
 * Command acts on that number.
 */
#include "gameplay/TZCommonProperties.h"

#include <cstring>

#include "gameplay/TZClothProperty.h"
#include "gameplay/TZParticleEffects.h"
#include "gameplay/TZPath.h"
#include "gameplay/TZPathFollower.h"
#include "gameplay/TZProp.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/QVSceneManager.h"

namespace {

// State shared by the functions below. pLoadingType keeps the caller's pointer without copying the
// text, so the string must live until another name or null replaces it.
struct CommonPropertiesModule {
    bool bRegistered;
    int (*resolveMessage)(const char* name);
    const char* pLoadingType;
};
CommonPropertiesModule sMod = {false, nullptr, nullptr};

// A null on either side never matches, so an unset name is not equal to another unset name. Letter
// case is ignored.
bool Same(const char* a, const char* b) { return a && b && Str_CompareIgnoreCase(a, b) == 0; }

// The index of `name` in a table of command names (numbered from 1), or 0.
int CommandIndex(const char* name, const char* const* names, int count) {
    // The position in the table is the command number that Command tests: in {"Trigger",
    // "NextState", "PrevState"}, "nextstate" gives 2. Reordering a table therefore means changing
    // the matching Command as well.
    for (int i = 0; i < count; i++)
        if (Same(name, names[i])) return i + 1;
    return 0;
}

void SendTo(QVProp* target, int id) {
    if (!target) return;
    // The message names the current prop beside the id. It lives on the stack, so the pointer is
    // good only during the call.
    QVMessage msg = {id, TZProperty_CurrentProp()};
    target->Message(&msg);
}

const unsigned int kMovedFlags = QVPF_CellDirty | QVPF_CellDirty2;

}  // namespace

// The instance memory pointer is the prop itself, which is why a plain cast is enough. It is null
// when no instance is set.
TZProp* TZProperty_CurrentProp() { return (TZProp*)TZProperty::pInstanceMem; }

void TZProperty_SetLoadingType(const char* name) { sMod.pLoadingType = name; }

const char* TZProperty_TypeName() {
    // While a type is loading its name wins, since the current prop need not be of that type;
    // clearing it with null returns to the prop's own type.
    if (sMod.pLoadingType) return sMod.pLoadingType;
    TZProp* prop = TZProperty_CurrentProp();
    return QVProp_TypeName(prop);
}

void TZCommonProperties_SetResolvePropMessageCB(int (*resolve)(const char* name)) { sMod.resolveMessage = resolve; }

void TZCommonProperties_RegisterAll(TZPropertyClassRegistry* registry) {
    // Registration happens once per run, so a second registry would receive nothing. A null
    // registry returns before the flag is set and does not use up the one chance.
    if (sMod.bRegistered || !registry) return;
    sMod.bRegistered = true;
    TZPropertyClassInfo* const classes[] = {
        &TZScriptProperty::classInfo,           &TZStateMachineProperty::classInfo,
        &TZPositionProperty::classInfo,         &TZMatrixProperty::classInfo,
        &TZMatrixRefProperty::classInfo,        &TZRefPointProperty::classInfo,
        &TZModelProperty::classInfo,            &TZAnimScriptProperty::classInfo,
        &TZAnimEventProperty::classInfo,        &TZAnimProperty::classInfo,
        &QVPropProperty::classInfo,             &QVPropRefProperty::classInfo,
        &TZPropIDAttachmentProperty::classInfo, &TZPropAttachmentProperty::classInfo,
        &TZMessageHandlerProperty::classInfo,   &TZPathProperty::classInfo,
        &TZSplinePathProperty::classInfo,       &TZTransformPathProperty::classInfo,
        &TZPathFollowerProperty::classInfo,     &TZClothProperty::classInfo,
        &TZMaterialOverrideProperty::classInfo, &TZSoundAttachmentProperty::classInfo,
        &TZAmbientSoundProperty::classInfo,     &TZSubObjectProperty::classInfo,
        &TZLVEProperty::classInfo,
    };
    for (TZPropertyClassInfo* c : classes) registry->Add(c);
    TZParticleEffects_RegisterAll(registry);
}

// ---------------------------------------------------------------------------
// Positions and matrices

TZPROPERTY_DEFINE_CLASS(TZPositionProperty, "TZPosition", nullptr);
TZPROPERTY_DEFINE_CLASS(TZMatrixProperty, "TZMatrix", &TZPositionProperty::classInfo);
TZPROPERTY_DEFINE_CLASS(TZMatrixRefProperty, "TZMatrixRef", &TZMatrixProperty::classInfo);
TZPROPERTY_DEFINE_CLASS(TZRefPointProperty, "TZRefPoint", &TZMatrixProperty::classInfo);

void TZPositionProperty::InitInstance() {
    if (QVVector3* v = Data<QVVector3>()) v->Set(0.0f, 0.0f, 0.0f);
}

bool TZPositionProperty::LoadLineInstance(QVIniLine* line) {
    if (!IsOwnLine(line)) return false;
    // A short line is reported and leaves the stored vector as it was: "12 5" has a dataCount of
    // 2, so the position keeps the zero from InitInstance unless an earlier line set it.
    if (line->dataCount < 3) {
        OSReport("%s: line \"%s\" needs 3 numbers, has %d; ignored\n", TZProperty_TypeName(), line->GetFieldName(),
                 (int)line->dataCount);
        return false;
    }
    *Data<QVVector3>() = line->GetVector3(0);
    return true;
}

QVVector3 TZPositionProperty::GetPos() const {
    const QVVector3* v = Data<QVVector3>();
    return v ? *v : QVVector3::zero;
}

QVVector3* TZPositionProperty::GetPosRef() const { return Data<QVVector3>(); }

void TZMatrixProperty::InitInstance() {
    if (Matrix* m = Data<Matrix>()) *m = Matrix::identity;
}

QVVector3 TZMatrixProperty::GetPos() const {
    const Matrix* m = GetMatrixRef();
    return m ? m->row[3] : QVVector3::zero;
}

QVVector3* TZMatrixProperty::GetPosRef() const {
    Matrix* m = GetMatrixRef();
    // The translation is row 3, and the caller gets a pointer into the matrix itself, so writing
    // through it moves the matrix.
    return m ? &m->row[3] : nullptr;
}

Matrix* TZMatrixProperty::GetMatrixRef() const { return Data<Matrix>(); }

void TZMatrixProperty::GetMatrix(Matrix* out) const {
    const Matrix* m = GetMatrixRef();
    *out = m ? *m : Matrix::identity;
}

void TZMatrixRefProperty::InitInstance() {
    // The instance data is a pointer to a matrix held elsewhere. Until it is filled in,
    // GetMatrixRef returns null and callers must cope with that.
    if (Matrix** p = Data<Matrix*>()) *p = nullptr;
}

Matrix* TZMatrixRefProperty::GetMatrixRef() const {
    Matrix** p = Data<Matrix*>();
    return p ? *p : nullptr;
}

void TZRefPointProperty::Init(const char* name) {
    TZProperty::Init(name);
    pModelName = "defaultModel";
    pRefPointName = nullptr;
    refPointIndex = -1;
}

bool TZRefPointProperty::LoadLine(QVIniLine* line) {
    if (line->IsField("model")) {
        pModelName = line->GetString(0);
        return true;
    }
    // Both spellings set the same name. When neither is given, Resolve searches with the
    // property's own name.
    if (line->IsField("refPoint") || line->IsField("pRefPointName")) {
        pRefPointName = line->GetString(0);
        return true;
    }
    return false;
}

void TZRefPointProperty::Resolve(TZPropertySet* set) {
    pModelProperty = property_cast<TZModelProperty>(set->Find(pModelName));
    // The index is reset first, so a missing model or archetype leaves -1, which the getters below
    // treat as having no reference point. It is found on the archetype and later used on the
    // instance's model.
    refPointIndex = -1;
    QVModel* archetype = pModelProperty ? pModelProperty->pArchetypeModel : nullptr;
    if (!archetype) return;
    refPointIndex = QVModel_GetRefPointIndex(archetype, pRefPointName ? pRefPointName : pName);
}

QVModel* TZRefPointProperty::InstanceModel() const { return pModelProperty ? pModelProperty->GetModel() : nullptr; }

void TZRefPointProperty::GetLocalMatrix(Matrix* out) const {
    QVModel* model = InstanceModel();
    // Identity is the neutral answer: GetMatrix multiplies it by the world matrix and so yields
    // the model's own placement.
    if (!model || refPointIndex < 0) {
        *out = Matrix::identity;
        return;
    }
    QVModel_GetRefPointMatrix(model, refPointIndex, out, false);  // local to the model, in the current pose
}

void TZRefPointProperty::GetMatrix(Matrix* out) const {
    QVModel* model = InstanceModel();
    Matrix* world = model ? QVModel_GetWorldMatrix(model) : nullptr;
    Matrix local;
    GetLocalMatrix(&local);
    // The local matrix comes first and the world matrix second, matching matrices that keep their
    // translation in row 3. Swapping them would apply the model's placement before the local
    // offset.
    if (world)
        out->Multiply(&local, world);
    else
        *out = local;
}

QVVector3 TZRefPointProperty::GetPos() const {
    QVModel* model = InstanceModel();
    if (!model) return QVVector3::zero;
    // Without a reference point the model's own world position stands in, and without a model the
    // answer is zero.
    if (refPointIndex == -1) {
        Matrix* world = QVModel_GetWorldMatrix(model);
        return world ? world->row[3] : QVVector3::zero;
    }
    QVVector3 p = QVVector3::zero;
    QVModel_CalculateRefPointWorldPosition(model, refPointIndex, &p);
    return p;
}

// ---------------------------------------------------------------------------
// Model and animation script

TZPROPERTY_DEFINE_CLASS(TZModelProperty, "TZModel", nullptr);
TZPROPERTY_DEFINE_CLASS(TZAnimScriptProperty, "TZAnimScript", nullptr);

void TZModelProperty::InitInstance() {
    if (QVModel** p = Data<QVModel*>()) *p = nullptr;
}

QVModel* TZModelProperty::GetModel() const {
    QVModel** p = Data<QVModel*>();
    return p ? *p : nullptr;
}

void TZAnimScriptProperty::InitInstance() {
    if (QVAnimScript** p = Data<QVAnimScript*>()) *p = nullptr;
}

QVAnimScript* TZAnimScriptProperty::GetAnimScript() const {
    QVAnimScript** p = Data<QVAnimScript*>();
    return p ? *p : nullptr;
}

// ---------------------------------------------------------------------------
// Prop references and attachments

TZPROPERTY_DEFINE_CLASS(QVPropProperty, "QVProp", nullptr);
TZPROPERTY_DEFINE_CLASS(QVPropRefProperty, "QVPropRef", &QVPropProperty::classInfo);
TZPROPERTY_DEFINE_CLASS(TZPropIDAttachmentProperty, "TZPropIDAttachment", nullptr);
TZPROPERTY_DEFINE_CLASS(TZPropAttachmentProperty, "TZPropAttachment", nullptr);

// The number from the callback is used directly as a message id: if it returns 7 for a name,
// Command(7) sends message 7 to the prop. With no callback set, names resolve to 0.
int QVPropProperty::ResolveCommand(const char* name) const { return sMod.resolveMessage ? sMod.resolveMessage(name) : 0; }

void QVPropProperty::Command(int command) { SendTo(GetProp(), command); }

// This property refers to the prop that owns it, so its commands become messages from the prop to
// itself.
QVProp* QVPropProperty::GetProp() const { return (QVProp*)pInstanceMem; }

void QVPropRefProperty::InitInstance() {
    if (QVPropRefData* d = Data<QVPropRefData>()) {
        d->id = 0;
        d->pProp = nullptr;
    }
}

bool QVPropRefProperty::LoadLineInstance(QVIniLine* line) {
    if (!IsOwnLine(line)) return false;
    Data<QVPropRefData>()->id = line->GetInt(0);
    return true;
}

void QVPropRefProperty::ResolveInstance() {
    QVPropRefData* d = Data<QVPropRefData>();
    // Id 0 means no reference and skips the lookup. The pointer is set here rather than in
    // LoadLineInstance, which only records the id.
    d->pProp = d->id ? QVSceneManager::PropResolver_Resolve(d->id) : nullptr;
}

void QVPropRefProperty::Command(int command) { SendTo(GetProp(), command); }

QVProp* QVPropRefProperty::GetProp() const {
    QVPropRefData* d = Data<QVPropRefData>();
    return d ? d->pProp : nullptr;
}

void TZPropIDAttachmentProperty::Init(const char* name) {
    TZProperty::Init(name);
    pOriginName = "localToWorld";
}

bool TZPropIDAttachmentProperty::LoadLine(QVIniLine* line) {
    if (!line->IsField("origin")) return false;
    pOriginName = line->GetString(0);
    return true;
}

void TZPropIDAttachmentProperty::Resolve(TZPropertySet* set) {
    pOrigin = property_cast<TZMatrixProperty>(set->Find(pOriginName));
}

bool TZPropIDAttachmentProperty::Place(QVProp* attached) {
    if (!attached || !attached->pLocalToWorld || !pOrigin) return false;
    // This must be copied before GetMatrix overwrites the same matrix, or the difference would be
    // zero every time.
    const QVVector3 before = attached->pLocalToWorld->row[3];
    pOrigin->GetMatrix(attached->pLocalToWorld);
    return (attached->pLocalToWorld->row[3] - before).MagSquared() > 1.0e-7f;
}

void TZPropIDAttachmentProperty::ResolveInstance() {
    // The base call goes first because it fills in the pointer that GetProp returns.
    QVPropRefProperty::ResolveInstance();
    Place(GetProp());
}

void TZPropIDAttachmentProperty::Update() {
    QVProp* attached = GetProp();
    // The dirty flags are raised only after a real move, so an attachment that stays put is not
    // marked each frame.
    if (Place(attached)) attached->flags |= kMovedFlags;
}

bool TZPropAttachmentProperty::LoadLine(QVIniLine* line) {
    if (line->IsField("type")) {
        pTypeName = line->GetString(0);
        return true;
    }
    return TZPropIDAttachmentProperty::LoadLine(line);
}

namespace {
// Run before the attached prop loads: it takes its owner's colour and place.
void AttachmentCreated(QVProp* prop, void* userData) {
    TZProp* owner = (TZProp*)userData;
    if (!owner) return;
    // Without a model on the owner the ground colour of the load info stays as it was; the
    // position is set either way.
    if (owner->pModel) TZProp_SetLoadInfoGroundColor(*QVModel_GetColor(owner->pModel));
    QVProp::loadInfo.pos = owner->GetPos();
}
}  // namespace

void TZPropAttachmentProperty::InitInstance() {
    // The base clears id and pProp, so it has to run before the address of pProp is handed over;
    // afterwards it could wipe out the created prop.
    QVPropRefProperty::InitInstance();
    if (gQV) {
        QVPropRefData* d = Data<QVPropRefData>();
        // Creation is deferred and the result goes to d->pProp, so that memory must stay in place
        // until then. Without a "type" line the property's own name is the type to create.
        gQV->CreatePropDeferred(pTypeName ? pTypeName : pName, &d->pProp, AttachmentCreated, pInstanceMem);
    }
}

// Leaves out the base version on purpose of the id: InitInstance set it to 0, and resolving 0
// would replace the created prop with null. The flags are raised whatever Place returns, because
// the prop may have been loaded at its final position already.
void TZPropAttachmentProperty::ResolveInstance() {
    QVProp* attached = GetProp();
    Place(attached);
    if (attached) attached->flags |= kMovedFlags;
}

// ---------------------------------------------------------------------------
// Message handlers and animation events

TZPROPERTY_DEFINE_CLASS(TZMessageHandlerProperty, "TZMessageHandler", &TZScriptProperty::classInfo);
TZPROPERTY_DEFINE_CLASS(TZAnimEventProperty, "TZAnimEvent", &TZScriptProperty::classInfo);

bool TZMessageHandlerProperty::LoadLine(QVIniLine* line) {
    if (line->IsField("message")) {
        pMessageName = line->GetString(0);
        return true;
    }
    return TZScriptProperty::LoadLine(line);
}

void TZMessageHandlerProperty::Resolve(TZPropertySet* set) {
    TZScriptProperty::Resolve(set);
    pNextMessageHandler = nullptr;
    // Links each handler to the next one in the property list, stepping over other kinds: for
    // handler A, a sound, then handler B, A points to B and B to null.
    for (TZProperty* p = pNext; p && !pNextMessageHandler; p = p->pNext)
        pNextMessageHandler = property_cast<TZMessageHandlerProperty>(p);
}

bool TZMessageHandlerProperty::IsMessageHandled(QVMessage* msg) const {
    // A handler whose id is still TZMSG_UNRESOLVED matches nothing, even a message that carries
    // that same value.
    return messageID != TZMSG_UNRESOLVED && msg && msg->eType == messageID;
}

void TZMessageHandlerProperty::Message(QVMessage* msg) {
    if (IsMessageHandled(msg)) script.Execute();
}

bool TZAnimEventProperty::LoadLine(QVIniLine* line) {
    if (line->IsField("event")) {
        pEventName = line->GetString(0);
        return true;
    }
    return TZScriptProperty::LoadLine(line);
}

void TZAnimEventProperty::Resolve(TZPropertySet* set) {
    TZScriptProperty::Resolve(set);
    pAnimScriptProperty = property_cast<TZAnimScriptProperty>(set->Find("defaultAnimScript"));
    QVAnimScript* archetype = pAnimScriptProperty ? pAnimScriptProperty->pArchetypeAnimScript : nullptr;
    // Keeps the archetype's pointer to the event, by the "event" name or else the property's own.
    // Update compares pointers, not text, so it relies on instance scripts handing out the same
    // pointers as the archetype.
    pEvent = archetype ? archetype->GetEventByName(pEventName ? pEventName : pName, QVAnimScriptedEvent::ET_Code) : nullptr;
}

void TZAnimEventProperty::Update() {
    QVAnimScript* script = pAnimScriptProperty ? pAnimScriptProperty->GetAnimScript() : nullptr;
    if (!script || !pEvent) return;
    // Walks the script's current events until null ends the list. The return after a match means
    // the script runs at most once per Update, even if the event is listed twice.
    for (int i = 0;; i++) {
        const char* e = script->GetEvent(i, QVAnimScriptedEvent::ET_Code);
        if (!e) return;
        if (e == pEvent) {
            TZScriptProperty::Command(1);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// State machine

TZPROPERTY_DEFINE_CLASS(TZStateMachineProperty, "TZStateMachine", nullptr);

// Releases the scripts of each state before the array that holds them. Clearing the pointer and
// the count makes a repeated call harmless, and LoadLine depends on that.
void TZStateMachineProperty::Deinit() {
    if (!pStates) return;
    for (int i = 0; i < numStates; i++) {
        pStates[i].onEnter.Deinit();
        pStates[i].onExit.Deinit();
        pStates[i].onTrigger.Deinit();
    }
    QVH_FREE(pStates, __FILE__, __LINE__);
    pStates = nullptr;
    numStates = 0;
}

bool TZStateMachineProperty::LoadLine(QVIniLine* line) {
    if (line->IsField("States")) {
        // A later "States" block replaces the earlier one instead of adding to it, so the old
        // array has to go first.
        Deinit();
        const int n = line->GetNmbrOfSubLines();
        if (n <= 0) return true;
        pStates = (TZState*)QV_ALLOC(sizeof(TZState) * (size_t)n);
        int i = 0;
        for (QVIniLine* s = TZIni_FirstSubLine(line); s && i < n; s = TZIni_NextLine(s), i++) {
            TZState& st = pStates[i];
            // The array is raw memory, so each script must be initialised before LoadLine touches
            // it.
            st.onEnter.Init();
            st.onExit.Init();
            st.onTrigger.Init();
            st.pName = s->GetFieldName();
            for (QVIniLine* l = TZIni_FirstSubLine(s); l; l = TZIni_NextLine(l)) {
                // A line goes to the first script that accepts it, and one that none of them
                // accepts is ignored.
                if (!st.onEnter.LoadLine(l, "OnEnter") && !st.onExit.LoadLine(l, "OnExit"))
                    st.onTrigger.LoadLine(l, "OnTrigger");
            }
        }
        // Counts the states actually filled in, so the loops elsewhere never reach an
        // uninitialised entry if the walk ends before n.
        numStates = i;
        return true;
    }
    if (line->IsField("DefaultState")) {
        pDefaultStateName = line->GetString(0);
        bDefaultResolved = false;
        return true;
    }
    if (line->IsField("bWrapStates")) {
        bWrapStates = line->GetBool(0);
        return true;
    }
    return false;
}

void TZStateMachineProperty::LoadDone() {
    if (bDefaultResolved) return;
    const char* name = pDefaultStateName;
    // State 0 is the fallback for a missing or unknown name. The search does not stop at a match,
    // so among equal names the last one becomes the default.
    defaultState = 0;
    for (int i = 0; name && i < numStates; i++)
        if (Same(pStates[i].pName, name)) defaultState = i;
    bDefaultResolved = true;
}

void TZStateMachineProperty::Resolve(TZPropertySet* set) {
    for (int i = 0; i < numStates; i++) {
        pStates[i].onEnter.Resolve(set);
        pStates[i].onExit.Resolve(set);
        pStates[i].onTrigger.Resolve(set);
    }
}

int TZStateMachineProperty::ResolveCommand(const char* name) const {
    static const char* const kCommands[] = {"Trigger", "NextState", "PrevState"};
    // Built-in commands are tried first, so a state named "Trigger" cannot be selected by name.
    // States are numbered from 256 to stay clear of 1 to 3: state 2 resolves to 258. Among equal
    // names the first wins.
    if (int c = CommandIndex(name, kCommands, 3)) return c;
    for (int i = 0; i < numStates; i++)
        if (Same(pStates[i].pName, name)) return 256 + i;
    return 0;
}

void TZStateMachineProperty::InitInstance() { *Data<int>() = defaultState; }

void TZStateMachineProperty::ResetInstance() { *Data<int>() = defaultState; }

int TZStateMachineProperty::GetState() const { return *Data<int>(); }

// Ignores the current state and indices out of range. The old state's onExit runs while the old
// index is still stored, and the new index is stored before onEnter, so a command issued from
// onEnter already sees the new state.
void TZStateMachineProperty::SetState(int s) {
    int* current = Data<int>();
    if (s == *current || s < 0 || s >= numStates) return;
    if (*current >= 0 && *current < numStates) pStates[*current].onExit.Execute();
    *current = s;
    pStates[s].onEnter.Execute();
}

void TZStateMachineProperty::Command(int command) {
    // Besides having nothing to do, an empty machine would divide by zero in the wrapping cases
    // below.
    if (numStates <= 0) return;
    const int current = GetState();
    const int n = numStates;
    if (command >= 256 && command < 256 + n) {
        SetState(command - 256);
    } else if (command == 1) {
        if (current >= 0 && current < n) pStates[current].onTrigger.Execute();
    } else if (command == 2) {
        // With three states, state 2 wraps to 0; without wrapping it stays 2, and SetState then
        // does nothing, so no exit or enter script runs.
        SetState(bWrapStates ? (current + 1) % n : Min(current + 1, n - 1));
    } else if (command == 3) {
        // Adding n keeps the remainder from going negative: from state 0 of 3, (3 + 0 - 1) % 3 is
        // 2, whereas -1 % 3 would be -1 and SetState would refuse it.
        SetState(bWrapStates ? (n + current - 1) % n : Max(current - 1, 0));
    }
}

// ---------------------------------------------------------------------------
// Animation playback

TZPROPERTY_DEFINE_CLASS(TZAnimProperty, "TZAnim", nullptr);

void TZAnimProperty::Deinit() { onFinished.Deinit(); }

bool TZAnimProperty::LoadLine(QVIniLine* line) {
    if (onFinished.LoadLine(line, "OnFinished")) return true;
    if (line->IsField("anim")) {
        pAnimName = line->GetString(0);
        return true;
    }
    if (line->IsField("tweenTime")) {
        tweenTime = line->GetFloat(0);
        return true;
    }
    return false;
}

void TZAnimProperty::Resolve(TZPropertySet* set) {
    const char* name = pAnimName ? pAnimName : pName;
    pAnimScriptProperty = property_cast<TZAnimScriptProperty>(set->Find("defaultAnimScript"));
    QVAnimScript* archetype = pAnimScriptProperty ? pAnimScriptProperty->pArchetypeAnimScript : nullptr;
    // The animation is looked up on the archetype script and later played on the instance's
    // script. If it is not found, Command does nothing.
    pAnim = archetype ? archetype->GetAnim(name) : nullptr;
    onFinished.Resolve(set);
}

int TZAnimProperty::ResolveCommand(const char* name) const { return Same(name, "Play") ? 1 : 0; }

void TZAnimProperty::InitInstance() {
    // The waiting flag is used only when there is an onFinished script. InitInstance, Command and
    // Update make the same test before touching it and must stay in step.
    if (!onFinished.IsEmpty()) *Data<bool>() = false;
}

void TZAnimProperty::Command(int command) {
    QVAnimScript* script = pAnimScriptProperty ? pAnimScriptProperty->GetAnimScript() : nullptr;
    if (command != 1 || !script || !pAnim) return;
    script->SetAnim(pAnim, 1.0f, tweenTime, 4, -1);
    if (!onFinished.IsEmpty()) *Data<bool>() = true;
}

void TZAnimProperty::Update() {
    if (onFinished.IsEmpty()) return;
    bool* waiting = Data<bool>();
    QVAnimScript* script = pAnimScriptProperty ? pAnimScriptProperty->GetAnimScript() : nullptr;
    if (!*waiting || !script) return;
    // If another animation has taken over, the wait is dropped and onFinished does not run for the
    // interrupted one.
    if (script->currAnim.pQVAnim != pAnim) {
        *waiting = false;
    } else if (script->currAnim.flags & QVAnimScript_AnimInfo::AF_Finished) {
        *waiting = false;
        // The flag is cleared before this call, so a script that plays the same animation again
        // can set it anew; clearing it afterwards would lose that second wait.
        onFinished.Execute();
    }
}

// ---------------------------------------------------------------------------
// Material override

TZPROPERTY_DEFINE_CLASS(TZMaterialOverrideProperty, "TZMaterialOverride", nullptr);

void TZMaterialOverrideProperty::Init(const char* name) {
    TZProperty::Init(name);
    pModelName = "defaultModel";
}

void TZMaterialOverrideProperty::Deinit() {
    if (pOverrideMaterial) QVMaterial_Destroy(pOverrideMaterial);
    pOverrideMaterial = nullptr;
}

bool TZMaterialOverrideProperty::LoadLine(QVIniLine* line) {
    if (line->IsField("originalMaterial")) {
        pOriginalMaterialName = line->GetString(0);
    } else if (line->IsField("overrideMaterial")) {
        pOverrideMaterialName = line->GetString(0);
    } else if (line->IsField("model")) {
        pModelName = line->GetString(0);
    } else if (line->IsField("bActive")) {
        bActive = line->GetBool(0);
    } else {
        return false;
    }
    return true;
}

void TZMaterialOverrideProperty::Resolve(TZPropertySet* set) {
    // Resolving creates a material, so a repeated call must not get past this point or it would
    // create another over the first. Deinit destroys the one made here.
    if (bResolved) return;
    bResolved = true;
    const char* modelName = pModelName;
    pModelProperty = nullptr;
    materialIndex = -1;
    if (!modelName) return;
    pModelProperty = property_cast<TZModelProperty>(set->Find(modelName));
    if (!pModelProperty) return;
    pOverrideMaterial = QVMaterial_Create(pOverrideMaterialName ? pOverrideMaterialName : pName);
    QVModel* archetype = pModelProperty->pArchetypeModel;
    if (!archetype || !pOriginalMaterialName) return;
    const int n = QVModel_GetNmbrOfMaterials(archetype);
    // The loop condition ends the search at the first matching name. If none matches, the index
    // stays -1 and Command has no effect.
    for (int i = 0; i < n && materialIndex < 0; i++)
        if (Same(QVMaterial_GetName(QVModel_GetMaterial(archetype, i, true)), pOriginalMaterialName)) materialIndex = i;
}

int TZMaterialOverrideProperty::ResolveCommand(const char* name) const {
    static const char* const kCommands[] = {"activate", "deactivate", "toggle"};
    return CommandIndex(name, kCommands, 3);
}

void TZMaterialOverrideProperty::InitInstance() {
    if (TZProp* prop = TZProperty_CurrentProp()) prop->Desc()->TPD_SetFlags(TPD_OwnMaterials, true);
}

void TZMaterialOverrideProperty::LoadDoneInstance() {
    // Activation waits until loading is done, because Command needs the instance's own model.
    if (bActive) Command(1);
}

void TZMaterialOverrideProperty::Command(int command) {
    QVModel* model = pModelProperty ? pModelProperty->GetModel() : nullptr;
    if (materialIndex == -1 || !model) return;
    // Whether the override is active is read back from the model, not remembered here.
    // Deactivating thus leaves a material set by someone else alone, and toggling follows what the
    // model really shows.
    const bool isOverridden = QVModel_GetMaterial(model, materialIndex, false) == pOverrideMaterial;
    if (command == 1)
        QVModel_SetMaterialOverride(model, materialIndex, pOverrideMaterial);
    else if (command == 2) {
        if (isOverridden) QVModel_SetMaterialOverride(model, materialIndex, nullptr);
    } else {
        QVModel_SetMaterialOverride(model, materialIndex, isOverridden ? nullptr : pOverrideMaterial);
    }
}

// ---------------------------------------------------------------------------
// Sounds

TZPROPERTY_DEFINE_CLASS(TZSoundAttachmentProperty, "TZSoundAttachment", nullptr);
TZPROPERTY_DEFINE_CLASS(TZAmbientSoundProperty, "TZAmbientSound", &TZSoundAttachmentProperty::classInfo);

void TZSoundAttachmentProperty::Init(const char* name) {
    TZProperty::Init(name);
    pOriginName = "localtoworld";
}

bool TZSoundAttachmentProperty::LoadLine(QVIniLine* line) {
    if (line->IsField("origin")) {
        pOriginName = line->GetString(0);
        return true;
    }
    if (line->IsField("Play2D")) {
        // A bare "Play2D" with no value means true.
        bPlay2D = line->dataCount > 0 ? line->GetBool(0) : true;
        return true;
    }
    return false;
}

void TZSoundAttachmentProperty::Resolve(TZPropertySet* set) {
    // The property's own name is the sound's name; there is no separate field for it.
    soundID = TZSound_ResolveSound(pName, nullptr);
    pOrigin = property_cast<TZPositionProperty>(set->Find(pOriginName));
}

int TZSoundAttachmentProperty::ResolveCommand(const char* name) const {
    static const char* const kCommands[] = {"play", "stop", "fadeout", "fadein"};
    return CommandIndex(name, kCommands, 4);
}

// -1 marks that no voice has been started, and stopping puts it back.
void TZSoundAttachmentProperty::InitInstance() { *Data<int>() = -1; }

void TZSoundAttachmentProperty::Command(int command) {
    int* voice = Data<int>();
    if (command == 1) {
        // A 2D sound needs no origin. A 3D one needs a position pointer, and without it nothing
        // starts and the stored voice is unchanged. Fade commands 3 and 4 resolve by name but have
        // no effect in this class; the ambient version acts on them.
        if (bPlay2D) {
            *voice = TZSound_Play(soundID, 0, 1.0f, 0.0f);
        } else if (QVVector3* pos = pOrigin ? pOrigin->GetPosRef() : nullptr) {
            *voice = TZSound_Play3D(soundID, pos, 0, 1.0f, true);
        }
    } else if (command == 2) {
        TZSound_Stop(*voice);
        *voice = -1;
    }
}

bool TZAmbientSoundProperty::LoadLine(QVIniLine* line) {
    if (line->IsField("bOnByDefault")) {
        bOnByDefault = line->GetBool(0);
        return true;
    }
    if (line->IsField("fadeOutTime")) {
        fadeOutTime = line->GetFloat(0);
        return true;
    }
    return TZSoundAttachmentProperty::LoadLine(line);
}

QVVector3* TZAmbientSoundProperty::Position() const {
    TZProp* prop = TZProperty_CurrentProp();
    // Null stands for no position, either because the sound is 2D or because the prop has no
    // matrix. Otherwise the pointer leads into the prop's live matrix rather than to a copy.
    return bPlay2D || !prop || !prop->pLocalToWorld ? nullptr : &prop->pLocalToWorld->row[3];
}

void TZAmbientSoundProperty::InitInstance() {
    TZAmbientSoundData* d = Data<TZAmbientSoundData>();
    d->fader.Init();
    d->state = 0;
}

void TZAmbientSoundProperty::DeinitInstance() { Data<TZAmbientSoundData>()->fader.Deinit(); }

void TZAmbientSoundProperty::FadeIn(TZAmbientSoundData* d) {
    // The volume goes to 0 before Play so that the sound starts silent, and only then rises to 1
    // over fadeInTime. Playing first could let it be heard at the previous volume.
    d->fader.SetVolume(0.0f, 0.0f, false);
    d->fader.Play(soundID, 0, Position());
    d->fader.SetVolume(1.0f, fadeInTime, false);
    d->state |= TZAMBIENT_STARTED;
}

void TZAmbientSoundProperty::ResolveInstance() {
    if (bOnByDefault) FadeIn(Data<TZAmbientSoundData>());
}

void TZAmbientSoundProperty::Update() {
    TZAmbientSoundData* d = Data<TZAmbientSoundData>();
    // Until a first start there is nothing to update. The bit is not cleared by stopping or fading
    // out, so the fader keeps being updated while a fade-out runs.
    if (!(d->state & TZAMBIENT_STARTED)) return;
    TZProp* prop = TZProperty_CurrentProp();
    QVVector3 pos = prop ? prop->GetPos() : QVVector3::zero;
    d->fader.Update(&pos, nullptr);
}

void TZAmbientSoundProperty::Command(int command) {
    TZAmbientSoundData* d = Data<TZAmbientSoundData>();
    // Commands act only when they fit the present state: play and fadein need silence, stop and
    // fadeout need a playing sound. A repeated play therefore does not restart it.
    const bool playing = d->fader.IsPlaying();
    if (command == 1 && !playing) {
        d->fader.Play(soundID, 0, Position());
        d->state |= TZAMBIENT_STARTED;
    } else if (command == 2 && playing) {
        d->fader.Stop();
    } else if (command == 4 && !playing) {
        FadeIn(d);
    } else if (command == 3 && playing) {
        d->fader.SetVolume(0.0f, fadeOutTime, true);
    }
}

// ---------------------------------------------------------------------------
// Sub-object switch and root motion

TZPROPERTY_DEFINE_CLASS(TZSubObjectProperty, "TZSubObject", nullptr);
TZPROPERTY_DEFINE_CLASS(TZLVEProperty, "TZLVE", nullptr);

bool TZSubObjectProperty::LoadLine(QVIniLine* line) {
    if (!line->IsField("bStartEnabled")) return false;
    bStartEnabled = line->GetBool(0);
    return true;
}

int TZSubObjectProperty::ResolveCommand(const char* name) const {
    static const char* const kCommands[] = {"Enable", "Disable"};
    return CommandIndex(name, kCommands, 2);
}

void TZSubObjectProperty::LoadDoneInstance() {
    TZProp* prop = TZProperty_CurrentProp();
    int index = -1;
    // The mesh is found by the property's own name on the prop's model. A failed search stores -1,
    // which makes the Command call below do nothing.
    if (prop && prop->pModel && QVModel_SubObjectExists(prop->pModel, SOT_Mesh, pName, &index))
        subObjectIndex = index;
    else
        subObjectIndex = -1;
    Command(bStartEnabled ? 1 : 2);
}

void TZSubObjectProperty::Command(int command) {
    TZProp* prop = TZProperty_CurrentProp();
    if (!prop || !prop->pModel || subObjectIndex < 0 || (command != 1 && command != 2)) return;
    QVModel_EnableSubObject(prop->pModel, SOT_Mesh, subObjectIndex, command == 1, 1);
}

int TZLVEProperty::ResolveCommand(const char* name) const {
    static const char* const kCommands[] = {"Enable", "Disable"};
    return CommandIndex(name, kCommands, 2);
}

void TZLVEProperty::InitInstance() {
    TZLVEData* d = Data<TZLVEData>();
    d->offset = QVVector3::zero;
    d->bEnabled = true;
}

bool TZLVEProperty::LoadLineInstance(QVIniLine* line) {
    if (!line->IsField("bEnabled")) return false;
    Data<TZLVEData>()->bEnabled = line->GetBool(0);
    return true;
}

void TZLVEProperty::LoadDoneInstance() {
    TZProp* prop = TZProperty_CurrentProp();
    if (!prop) return;
    prop->flags |= QVPF_ComponentAnimation;
    QVAnimScript* script = prop->pAnimScr;
    QVAnim* anim = script ? script->currAnim.pQVAnim : nullptr;
    Animation* animation = prop->pModel ? QVModel_GetAnimation(prop->pModel) : nullptr;
    // An lveNodeIdx of -1 means the animation has no offset to give, so the prop stays where it
    // was placed.
    if (!anim || !animation || animation->lveNodeIdx == -1) return;
    const int from = anim->from, to = anim->to;
    // Turns the relative position into a frame: from 10 to 30 at relPos 0.25 gives 15. The prop is
    // then shifted by the offset at that frame, so one that starts partway through its animation
    // begins in the matching place.
    const float frame = (float)from + (float)(to - from) * script->currAnim.relPos;
    prop->SetPos(prop->GetPos() + animation->GetPositionalOffset(frame));
}

void TZLVEProperty::Update() {
    TZProp* prop = TZProperty_CurrentProp();
    TZLVEData* d = Data<TZLVEData>();
    if (!prop) return;
    QVAnimScript* script = prop->pAnimScr;
    if (script && script->currAnim.pQVAnim) {
        // The animation advances and its sounds play even when the component is disabled. Animate
        // is given d->offset to fill, and bEnabled decides further down only whether that offset
        // moves the prop.
        script->Animate(prop->pModel ? QVModel_GetAnimation(prop->pModel) : nullptr, -1, &d->offset);
        QVVector3 pos = prop->GetPos();
        TZSound_Play3D(script, &pos, (unsigned int)prop->soundMaterialID, false);
        prop->flags |= QVPF_ComponentAnimation;
    }
    if (d->bEnabled && prop->pModel) prop->SetPos(prop->GetPos() + d->offset);
}

void TZLVEProperty::Command(int command) {
    TZLVEData* d = Data<TZLVEData>();
    if (command == 1) {
        d->bEnabled = true;
        if (TZProp* prop = TZProperty_CurrentProp()) prop->flags |= QVPF_ComponentAnimation;
    } else if (command == 2) {
        // Disabling stops the movement but leaves QVPF_ComponentAnimation set, since Update goes
        // on animating the script.
        d->bEnabled = false;
    }
}
