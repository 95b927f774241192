#pragma once
// The base of the engine's named resources (model templates, materials,
// animation templates, anim scripts, textures). A resource records the chunk
// that loaded it; a chunk now loading may share it only under the rule of
// IsResourceAvailable.

#define QVRESOURCE_NAME_LENGTH 32

class QVResource {
public:
    char name[QVRESOURCE_NAME_LENGTH];
    int sectionID;  // uniqueID of the chunk that loaded it; -1 for the global chunk

    // The chunk now loading or updating: its uniqueID and its slot index
    // (set with the working chunk by the scene manager).
    static int sWorkingChunkID;
    static int sWorkingChunkIndex;

    // Stamps the resource as loaded by the working chunk.
    void InitialiseResource();
    // True when the working chunk may share this resource: it was loaded by
    // the global chunk, by the working chunk or by a chunk the working chunk
    // depends on (along the chain), or the working chunk may use every
    // resource (flag 0x800), or the temporary-memory override is on.
    bool IsResourceAvailable() const;
};
