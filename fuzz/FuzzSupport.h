#pragma once
// Shared pieces of the fuzz targets: a scratch folder per process, a disc
// folder that the engine's archive loader reads, and byte helpers. Every
// target leaves the engine as it found it after each input, so one input
// never depends on the one before.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RkvWriter.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

class Actor;
class ActorDescriptor;
class QVSceneManager;
struct QVAnimScript;
class TestLevelChunk;
class TestSceneManager;

// An input script for remotes 0 and 1 (both connected, each with a nunchuk)
// drawn from the bytes: presses and releases of the remote's buttons, stick
// moves and pointer moves, one event every 1 to `maxGap` frames up to frame
// `frames`.
std::string Fuzz_RemoteScript(const std::vector<uint8_t>& bytes, int frames, int maxGap);

// The remotes as the menus read them: the clock and remote hosts reset, the
// input module started and the script loaded; the destructor ends them again.
class FuzzRemotes {
public:
    explicit FuzzRemotes(const std::string& script);
    ~FuzzRemotes();
    FuzzRemotes(const FuzzRemotes&) = delete;
    FuzzRemotes& operator=(const FuzzRemotes&) = delete;
};

// A text file of the sample disc's sources ("Data/memcard.ui"), compiled as
// the data tools compile it, once per process (empty when it does not).
const std::vector<uint8_t>& Fuzz_SampleIni(const std::string& path);

// A folder of this process under the temporary area, removed at exit.
const std::string& Fuzz_ScratchDir();
// A fresh empty folder inside the scratch folder (emptied if it exists).
std::string Fuzz_FreshDir(const char* name);
// Writes bytes to a file (false when it cannot).
bool Fuzz_WriteFile(const std::string& path, const void* data, size_t size);

// The disc: a folder the drive points at, with the file and archive modules
// started fresh. Fuzz_DiscEnd deregisters every archive, waits for the file
// jobs and empties the folder again.
void Fuzz_DiscBegin();
void Fuzz_DiscEnd();
const std::string& Fuzz_DiscDir();
// Writes a file of the disc (its own path, "/" separated).
bool Fuzz_DiscWrite(const std::string& name, const void* data, size_t size);
// Packs `files` into the disc archive `archive` and registers it
// synchronously; false when it is refused.
bool Fuzz_DiscArchive(const char* archive, const std::vector<RkvInputFile>& files);
RkvInputFile Fuzz_File(const std::string& name, const uint8_t* data, size_t size);

// Splits an input into parts at a 4-byte separator "\n--\n" (the first
// `max` - 1 separators; the rest stays in the last part).
std::vector<std::vector<uint8_t>> Fuzz_Split(const uint8_t* data, size_t size, size_t max);
// The input as text (a NUL is added behind it).
std::string Fuzz_Text(const uint8_t* data, size_t size);
// Compiles ini text as the data tools do and loads it into `ini` (its image
// taken from the C library); false when it does not compile or load.
bool Fuzz_LoadIniText(QVIni* ini, const std::string& text, const char* name);
inline bool Fuzz_LoadIniText(QVIni* ini, const std::vector<uint8_t>& text, const char* name) {
    return Fuzz_LoadIniText(ini, std::string(text.begin(), text.end()), name);
}
// Registers the common property classes and sets an empty command line,
// once per process (what the game's start-up does before props are made).
void Fuzz_StartGameModules();
// Starts the drawing modules at a 640 by 480 display (the graphics pipe, the
// view stack and the textures), once per process.
void Fuzz_StartDrawing();
// A seed drawn from the input's bytes (FNV-1a), for targets that draw at random.
uint32_t Fuzz_Seed(const uint8_t* data, size_t size);
// The next draw of a xorshift generator whose state (never 0) the caller holds.
uint32_t Fuzz_Draw(uint32_t& state);
// Starts a scene of the test scene manager `mgr` and makes it the scene
// manager: `chunks` chunk slots (1 or 2, slot 0 the global one) of `chunkMem`
// bytes each, the game's creation table, `models` as the global model file and
// the last slot as the working chunk, which it returns. `saved` receives the
// scene manager that Fuzz_EndScene puts back.
TestLevelChunk* Fuzz_BeginScene(TestSceneManager* mgr, QVIni* models, int chunkMem, int chunks,
                                QVSceneManager** saved);
// An actor of type `d` (null for none) made as a chunk makes it: Init, the
// lines of the section `instance` of `ini`, LoadDone, added to the scene
// manager; null when the type makes none.
Actor* Fuzz_MakeActor(ActorDescriptor* d, QVIni* ini, const char* instance);
// The sections of a type's alias chain, the type's own first, and the names
// the chain goes through (a last alias that has no section among them); a
// chain that comes back on itself or runs past eight is cut there.
std::vector<QVIniLine*> Fuzz_AliasChain(QVIni* ini, const char* name, std::vector<std::string>* names = nullptr);
// A type of the game's class `cls` (a name of the creation table) over the
// section `name`: its alias chain's lines first, so that its own override
// them, as the scene manager reads a type, with `anims` as its animation
// script, added to `mgr`; null when the class makes no actor type.
ActorDescriptor* Fuzz_MakeType(TestSceneManager* mgr, QVIni* ini, const char* name, const char* cls,
                               QVAnimScript* anims);
// Ends a scene of the test scene manager: every prop's and descriptor's own
// teardown (what they took goes back with the arena), the slot emptied, the
// manager ended and `saved` made the scene manager again.
void Fuzz_EndScene(TestSceneManager* mgr, TestLevelChunk* slot, QVSceneManager* saved);

// The game's main heap and its second-memory partner (registered first, so
// that it is the home of the temporary blocks) over two arenas taken once per
// process (`bytes` each, the same for every call), pushed with the heap
// module started afresh; the destructor pops every heap and starts the
// module afresh again.
class FuzzMainHeaps {
public:
    explicit FuzzMainHeaps(int bytes);
    ~FuzzMainHeaps();
    FuzzMainHeaps(const FuzzMainHeaps&) = delete;
    FuzzMainHeaps& operator=(const FuzzMainHeaps&) = delete;

private:
    QVHeap mainHeap, mem2Heap;
};

// What the targets that run actors' brains stand on: a heap of its own over
// an arena taken once per process (`bytes` large, the same for every call),
// the message strings and the script system, and a frame time of 1/60 s;
// the destructor ends them all and puts the frame time back.
class FuzzGameWorld {
public:
    explicit FuzzGameWorld(int bytes);
    ~FuzzGameWorld();
    FuzzGameWorld(const FuzzGameWorld&) = delete;
    FuzzGameWorld& operator=(const FuzzGameWorld&) = delete;

private:
    struct Parts;
    Parts* parts;
};

// What the targets that play actors in a physics world stand on: the game's
// main heap and its second-memory partner over two arenas taken once per
// process (`bytes` each, the same for every call), no working chunk, a frame
// time of 1/60 s, the game's collision table (which starts physics and moves
// the bodies each frame) and a collision world with a floor at height 0 from
// -`half` to `half` on both axes (add boxes before `Start`). The destructor
// ends them all and puts the frame time back.
class CollisionManager;
class TestCollisionWorld;
class FuzzPhysicsStage {
public:
    FuzzPhysicsStage(int bytes, float half);
    ~FuzzPhysicsStage();
    FuzzPhysicsStage(const FuzzPhysicsStage&) = delete;
    FuzzPhysicsStage& operator=(const FuzzPhysicsStage&) = delete;
    CollisionManager* Collisions();
    TestCollisionWorld* World();
    void Start();

private:
    struct Parts;
    Parts* parts;
};

// Runs a `qvtool` command as the program would ("ini", {"compile", IN, OUT});
// returns its exit code.
int Fuzz_Tool(const char* command, const std::vector<std::string>& args);

// The heap an input runs on: one arena of the process (taken at its largest
// size asked for and reused by every input), pushed as the current heap while
// this lives. When it goes, every heap above it is popped and the heap module
// starts fresh, so the next input finds the engine as this one found it.
class Fuzz_Arena {
public:
    explicit Fuzz_Arena(int bytes, int flags = 0);
    ~Fuzz_Arena();
    Fuzz_Arena(const Fuzz_Arena&) = delete;
    Fuzz_Arena& operator=(const Fuzz_Arena&) = delete;

private:
    QVHeap m_heap;
};

// Starts `ini` empty and loads the input into it as a compiled ini image (a
// copy the ini owns); true when it loads. `ini` is let go with Deinit either way.
bool Fuzz_InitIni(QVIni* ini, const uint8_t* data, size_t size, const char* name = "fuzz");
// Reads the input as a compiled ini and, when it is one, calls `use(ini)`;
// the ini is let go afterwards.
template <class Use>
void Fuzz_WithIni(const uint8_t* data, size_t size, Use&& use) {
    QVIni ini;
    if (Fuzz_InitIni(&ini, data, size)) use(&ini);
    ini.Deinit();
}
// Reads the input as a compiled ini and calls `each(ini, name)` for each of
// its sections (the first `max`).
template <class Each>
void Fuzz_EachIniSection(const uint8_t* data, size_t size, int max, Each&& each) {
    Fuzz_WithIni(data, size, [&](QVIni* ini) {
        int sections = 0;
        for (QVIniLine* l = ini->GetFirstLine(); l && sections < max; l = ini->GetNextLine(l)) {
            const char* name = l->GetSectionName();
            if (!name) continue;
            sections++;
            each(ini, name);
        }
    });
}
