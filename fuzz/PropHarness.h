#pragma once
// A made prop driven as a level drives it: the lines of its section (at most
// 4096), LoadDone, Resolve, Reset, the messages props are sent, Update, Draw
// and Deinit.
#include "gameplay/TZPropEx.h"
#include "qv/ini/QVIni.h"

class QVProp;
class QVPropDescriptor;

void Fuzz_RunProp(QVProp* prop, QVPropDescriptor* descriptor, QVIni* ini, QVIniLine* section);
// The first half of that: Init, the lines of the section (at most 4096),
// LoadDone, Resolve and Reset.
void Fuzz_LoadProp(QVProp* prop, QVPropDescriptor* descriptor, QVIni* ini, QVIniLine* section);

// A prop of type `d` made and loaded as Fuzz_LoadProp does; null when none is made.
template <class P>
P* Fuzz_PlaceProp(QVPropDescriptor* d, QVIni* ini, QVIniLine* section) {
    P* p = (P*)TZPropEx_CreateProp<P>(d);
    if (p) Fuzz_LoadProp(p, d, ini, section);
    return p;
}
