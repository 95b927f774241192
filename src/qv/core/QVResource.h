#pragma once
// Base of the resources that level chunks share by name (model templates,
// materials, animation templates, animation scripts, textures): the name and
// the chunk that loaded it.

#define QVRESOURCE_NAME_LENGTH 32

class QVResource {
public:
    char name[QVRESOURCE_NAME_LENGTH];
    int sectionID;  // uniqueID of the chunk that loaded it; -1 for the global chunk

    // The chunk now loading or updating: its uniqueID (-1 none) and its slot
    // index; the scene manager sets both with its working chunk.
    static int sWorkingChunkID;
    static int sWorkingChunkIndex;
    // Installed by the scene manager: true when the working chunk may use
    // resources of chunk `sectionID` (it depends on it along its chain, or it
    // may use every loaded resource). The scene manager sits above the modules
    // that own resources, so it answers through this hook.
    static bool (*sChunkMayUse)(int sectionID);

    // Stamps the resource as loaded by the working chunk.
    void InitialiseResource() { sectionID = sWorkingChunkID; }
    // Global, loaded by the working chunk, allowed by the scene manager, or
    // any resource while the temporary-memory override is on.
    bool IsResourceAvailable() const;
};
