#pragma once
// The world's broadcast registry: eleven category lists of props through
// which a sender reaches every force target near a point, every actor, and so
// on, synchronously. The actor list also drives the pass that pushes
// overlapping characters apart once per frame. The registry does not own the
// props it lists.
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/core/StructList.h"

class QVProp;
struct QVMessage;

// One category: its bit in a mask, its list's capacity and its ini name.
struct PropListTable {
    int bit;
    int size;
    const char* pName;
};
#define PROP_LIST_COUNT 11
// The categories in list (and delivery) order, ended by a row of zeros.
extern const PropListTable propListTable[PROP_LIST_COUNT + 1];

struct PropStruct {
    QVProp* pProp;
};

class PropRegistry {
public:
    StructList<PropStruct> propList[PROP_LIST_COUNT];

    // Takes each list's block from the current heap (the C library without one).
    void Init();
    void Deinit();
    // Adds the prop, newest first, to each selected list that is not full and
    // does not hold it yet. A full list leaves the prop out and says so.
    void Add(int mask, QVProp* prop);
    // Removes the prop from each selected list holding it; the first entry
    // takes its place.
    void Remove(int mask, QVProp* prop);
    bool HasPropBeenAdded(int list, QVProp* prop) const;
    // True when a list selected by the mask holds the prop.
    bool BroadcastListExists(QVProp* prop, int mask) const;
    // Sends to every enabled prop of the selected lists, once per list holding it.
    void SendMessage(int mask, QVMessage* msg);
    // As SendMessage, to the props near the centre (within the radius, or
    // whose model box reaches the cube of that half-side), except `except`.
    void SendMessageWithBB(int mask, QVMessage* msg, const QVVector3& centre, float radius, QVProp* except);
    // Pushes overlapping actors of the actor list apart.
    void ActorPushOut();

    static QVVector3 ApplyMatrix(const QVVector3& v, const Matrix* m);
};
