#pragma once
// Named regions of a level that hold entities: portals, sectors and the
// "OutsideWorld". An entity (a prop's, or a terrain model's) sits in at most
// one container at a time; the container also keeps the head of a list of
// custom data (the obstruction records of its game entities) that the
// entities' props maintain as they come and go.
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

struct QVModel;
class PortalAwareProp;
class EntityContainer;
class Portal;
class Sector;

struct PortalAwareEntity;

// The list fields of an entity.
struct EntityPrivate {
    EntityContainer* pCurrentContainer = nullptr;
    PortalAwareEntity* pNextInContainer = nullptr;
    PortalAwareEntity* pPrevInContainer = nullptr;
};

struct PortalAwareEntity {
    EntityPrivate entityPrivate;
    QVModel* m_pModel = nullptr;       // terrain models: the model; props: none
    PortalAwareProp* m_pProp = nullptr;  // the owning prop, or none
    bool m_isVisible = false;           // set by the portal walk

    void Init(QVModel* model, PortalAwareProp* prop);
    // The new head of a container's custom-data list once this entity's data
    // joined / left it (through the prop; an entity without one changes nothing).
    void* AddCustomData(void* head);
    void* RemoveCustomData(void* head);
    void RemoveFromCurrentContainer();
    EntityContainer* Container() const { return entityPrivate.pCurrentContainer; }
    PortalAwareEntity* Next() const { return entityPrivate.pNextInContainer; }
    ~PortalAwareEntity() { RemoveFromCurrentContainer(); }
};

struct EntityList {
    PortalAwareEntity* pHead = nullptr;
};

class EntityContainer : public QVHeapObject {
public:
    enum Type { TYPE_EntityContainer = 0, TYPE_Portal = 1, TYPE_Sector = 2 };

    Type type;
    const char* pName;
    unsigned int iFrameCountLastDrawn = 0xFFFFFFFFu;
    EntityList entities;
    void* pCustomData = nullptr;
    void (*pUpdate)(EntityContainer*) = nullptr;
    void (*pDraw)(EntityContainer*) = nullptr;
    bool bEnabled = true;  // a closed gate clears it on its portal
    bool m_visible = false;

    EntityContainer(int type, const char* name) : type((Type)type), pName(name) {}
    virtual ~EntityContainer() {}
    virtual bool IsIn(const QVVector3&) { return false; }
    virtual void Update(const QVVector3*) {}
    virtual void Draw(unsigned int) {}
    virtual void DrawAlpha(unsigned int) {}

    // The entity must be in no list.
    void AddEntity(PortalAwareEntity* e);
    void RemoveEntity(PortalAwareEntity* e);
    void Clear();
    void AddCustomData(PortalAwareEntity* e) { pCustomData = e->AddCustomData(pCustomData); }
    void RemoveCustomData(PortalAwareEntity* e) { pCustomData = e->RemoveCustomData(pCustomData); }
    // Sets the visibility of the container's entities.
    void SetEntitiesVisible(bool visible);
};
