#pragma once
// An entity's block of property components: one allocation holding a small
// header, a null-ended array of pointers to the components, and the
// components themselves. The array lists the non-updating components first
// and the updating ones last, so that the update walk starts at ppUpdate.
#include <cstddef>

class Property;
struct QVMessage;

class Properties {
public:
    int flags = 0;                  // the creator flags of all the block's components, ORed
    Property** ppUpdate = nullptr;  // the first updating entry; null when nothing updates

    // Header and array sizes in bytes, each a multiple of 16 so that the
    // array and every component start 16-byte aligned.
    static size_t HeaderBytes();
    static size_t ArrayBytes(int entries);

    Property** Array() { return reinterpret_cast<Property**>(reinterpret_cast<char*>(this) + HeaderBytes()); }
    // Init of every component, at the end of the entity's load.
    void LoadDone();
    void Resolve();
    void Enable();
    void Disable();
    // Update of each updating component whose entity state enables it.
    void Update();
    // Draw of each component whose record flags have the draw bit.
    void Draw();
    // The message to each component that takes messages and does not ignore its id.
    void Message(QVMessage* msg);
    // The first component whose record's pName is the name (no case), or null.
    Property* Find(const char* name);
    // The address of the last entry (of the first when the array is empty).
    Property** GetLastProperty();
};
