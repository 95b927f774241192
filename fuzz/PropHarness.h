#pragma once
// A made prop driven as a level drives it: the lines of its section (at most
// 4096), LoadDone, Resolve, Reset, the messages props are sent, Update, Draw
// and Deinit.
class QVIni;
class QVIniLine;
class QVProp;
class QVPropDescriptor;

void Fuzz_RunProp(QVProp* prop, QVPropDescriptor* descriptor, QVIni* ini, QVIniLine* section);
