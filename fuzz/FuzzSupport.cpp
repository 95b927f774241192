/*
 * Gives the fuzz targets their surroundings: scratch files and a disc folder, inis compiled from
 * text, scenes with types and actors, heaps, a physics stage, scripted remotes and repeatable
 * random draws. Much of it is process-wide state, so set-up comes in pairs that must be matched:
 * begin and end calls for the disc and the scene, constructors and destructors for the rest. Large
 * memory blocks, module registration and compiled samples are kept in statics and serve one input
 * after another. In a scene, the order is begin, make types, make actors from them, then end.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../tests/support/TestCollisionWorld.h"
#include "../tests/support/TestScene.h"
#include "IniCompiler.h"
#include "ToolCommands.h"
#include "gameplay/TZCommonProperties.h"
#include "gameplay/TZPropEx.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/Script/GameScript.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVCommandLine.h"
#include "qv/core/QVHeap.h"
#include "platform/DVD.h"
#include "platform/GXHost.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/input/QVInput.h"
#include "qv/render/GP.h"
#include "qv/render/QVSplineTube.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
    std::string dir;
    Scratch() {
        // mkdtemp writes the final name over the X's in place, so it needs a writable string
        // rather than a literal.
        std::string templ = (fs::temp_directory_path() / "qvfuzz-XXXXXX").string();
        if (char* p = mkdtemp(templ.data())) dir = p;
        if (dir.empty()) {
            fprintf(stderr, "fuzz: cannot make a scratch folder\n");
            abort();
        }
    }
    ~Scratch() {
        // The error code overload reports a failed removal in ec instead of throwing from a
        // destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Empty until Fuzz_DiscBegin sets it; the disc helpers build their paths from it.
std::string sDisc;

}  // namespace

// The folder is made on the first call and removed when the process's statics are destroyed, so a
// process that aborts leaves it behind.
const std::string& Fuzz_ScratchDir() {
    static Scratch s;
    return s.dir;
}

// Whatever an earlier input left under this name is deleted first. Errors are dropped, so a
// failure shows only when the folder is used.
std::string Fuzz_FreshDir(const char* name) {
    std::string d = Fuzz_ScratchDir() + "/" + name;
    std::error_code ec;
    fs::remove_all(d, ec);
    fs::create_directories(d, ec);
    return d;
}

bool Fuzz_WriteFile(const std::string& path, const void* data, size_t size) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    // fclose comes first in the test so that the file is closed even after a short write. Its
    // result counts too, since buffered bytes may fail to reach the disk only then.
    return fclose(f) == 0 && ok;
}

// The host is reset and pointed at the empty folder before the file and archive modules start.
// Pair it with Fuzz_DiscEnd.
void Fuzz_DiscBegin() {
    sDisc = Fuzz_FreshDir("disc");
    DVDHostReset();
    DVDHostSetDiscPath(sDisc.c_str());
    File_InitModule();
    QVArchive_InitModule();
}

void Fuzz_DiscEnd() {
    QVArchive_DeinitModule();
    DVDHostReset();
    File_InitModule();  // waits for queued closes and frees every slot
    std::error_code ec;
    fs::remove_all(sDisc, ec);
}

const std::string& Fuzz_DiscDir() { return sDisc; }

bool Fuzz_DiscWrite(const std::string& name, const void* data, size_t size) {
    return Fuzz_WriteFile(sDisc + "/" + name, data, size);
}

// Registers the archive only once it has been built and written whole; a failure at any step
// returns false.
bool Fuzz_DiscArchive(const char* archive, const std::vector<RkvInputFile>& files) {
    std::vector<uint8_t> image;
    std::string err;
    if (!Rkv_Build(files, &image, &err)) return false;
    if (!Fuzz_DiscWrite(archive, image.data(), image.size())) return false;
    return QVArchive_RegisterArchive(archive, false);
}

RkvInputFile Fuzz_File(const std::string& name, const uint8_t* data, size_t size) {
    RkvInputFile f;
    f.name = name;
    f.data.assign(data, data + size);
    return f;
}

// Cuts the input at separator lines into at most max parts. There is at least one part, which may
// be empty, and the last keeps any further separators: "a\n--\nb\n--\nc" with max 2 gives "a" and
// "b\n--\nc".
std::vector<std::vector<uint8_t>> Fuzz_Split(const uint8_t* data, size_t size, size_t max) {
    static const char kSep[] = "\n--\n";
    std::vector<std::vector<uint8_t>> parts;
    size_t start = 0;
    for (size_t i = 0; i + 4 <= size && parts.size() + 1 < max;) {
        if (memcmp(data + i, kSep, 4) == 0) {
            parts.emplace_back(data + start, data + i);
            i += 4;
            start = i;
        } else {
            i++;
        }
    }
    parts.emplace_back(data + start, data + size);
    return parts;
}

std::string Fuzz_Text(const uint8_t* data, size_t size) { return std::string((const char*)data, size); }

int Fuzz_Tool(const char* command, const std::vector<std::string>& args) {
    const QVToolCommand* c = QVToolCommand::Find(command);
    if (!c) {
        fprintf(stderr, "fuzz: no qvtool command %s\n", command);
        abort();
    }
    // The command takes writable char pointers, so they point into this copy, which must not
    // change while argv is in use. The closing null is not counted in the argument count.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    return c->main((int)args.size(), argv.data());
}

// Unlike Fuzz_InitIni, this does not zero the ini, so the caller does that first. False means that
// the text did not compile or the image was refused.
bool Fuzz_LoadIniText(QVIni* ini, const std::string& text, const char* name) {
    std::vector<uint8_t> image;
    std::string err;
    if (!Ini_Compile(text, name, &image, &err)) return false;
    // The vector ends with this call, so the ini is given a block of its own.
    void* copy = malloc(image.size());
    memcpy(copy, image.data(), image.size());
    return ini->InitFromImage(name, copy, (int)image.size(), 0, nullptr) == 1;
}

// Makes mgr the global manager and returns its last chunk as the working one, so with two chunks
// the types and props go to slot 1. Only chunk 0 gets the true flag. The manager replaced is
// stored in saved and must be handed to Fuzz_EndScene.
TestLevelChunk* Fuzz_BeginScene(TestSceneManager* mgr, QVIni* models, int chunkMem, int chunks,
                                QVSceneManager** saved) {
    // The manager keeps a pointer to its set-up: one per process, as one scene runs at a time.
    static QVSceneManagerInit init;
    // The static keeps the last scene's values, so it is cleared before being filled again.
    init = QVSceneManagerInit{};
    init.pGlobalModelIni = models;
    init.pPropCreationTable = gCreationTable;
    init.maxLoadedChunks = chunks;  // chunks on the current heap: no per-chunk budget
    init.availableFrameTime = 1.0f;
    for (int i = 0; i < chunks; i++)
        init.chunkInit[i] = QVChunkInit{chunkMem, 0, 0, 0, i == 0, nullptr, chunkMem, 0};
    *saved = gQV;
    gQV = mgr;
    mgr->Init(&init);
    TestLevelChunk* slot = mgr->Slot(chunks - 1);
    mgr->SetWorkingChunk(slot);
    return slot;
}

// Makes an actor of type d and feeds it the lines of its instance section up to the next section
// header. LoadDone follows the last line, and only then does the actor join the scene. A null
// type, or a creator that makes nothing, gives null.
Actor* Fuzz_MakeActor(ActorDescriptor* d, QVIni* ini, const char* instance) {
    Actor* a = d ? static_cast<Actor*>(d->pCreator->pCreatePropFunc(d)) : nullptr;
    if (!a) return nullptr;
    a->pDescriptor = d;
    a->Init();
    for (QVIniLine* l = ini->GetSubLine(ini->GotoLine(instance, nullptr)); l && !l->GetSectionName();
         l = ini->GetNextLine(l))
        a->LoadLine(l);
    a->LoadDone();
    gQV->AddProp(a);
    return a;
}

// Follows aliases from name and returns the sections, nearest first. If A aliases B and B aliases
// CLS_Actor, which has no section, the chain is A, B while names also gets CLS_Actor. A section
// met twice ends the walk, so a loop of aliases stops.
std::vector<QVIniLine*> Fuzz_AliasChain(QVIni* ini, const char* name, std::vector<std::string>* names) {
    // After eight sections the walk stops without recording the next alias, so a class lying
    // further away is not found.
    const size_t kMaxAliases = 8;
    std::vector<QVIniLine*> chain;
    for (const char* next = name; next && chain.size() < kMaxAliases;) {
        if (names) names->push_back(next);
        QVIniLine* section = ini->GotoLine(next, nullptr);
        if (!section) break;
        bool seen = false;
        for (QVIniLine* c : chain) seen |= c == section;
        if (seen) break;
        chain.push_back(section);
        next = nullptr;
        // The scan runs to the end of the section, so the last of several alias lines counts.
        for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
            if (l->IsField("alias")) next = l->GetString(0);
    }
    return chain;
}

// Finds the creation row for cls, makes its descriptor and fills it from the alias chain of name.
// Null is returned for an unknown class, a row that makes no descriptor, or a descriptor that is
// not an actor's.
ActorDescriptor* Fuzz_MakeType(TestSceneManager* mgr, QVIni* ini, const char* name, const char* cls,
                               QVAnimScript* anims) {
    QVPropCreationTable* row = gCreationTable;
    while (row->pName && strcmp(row->pName, cls) != 0) row++;
    if (!row->pName || !row->pCreateDescFunc) return nullptr;
    ActorDescriptor* d = dynamic_cast<ActorDescriptor*>(row->pCreateDescFunc());
    if (!d) return nullptr;
    mgr->AddPropDescriptor(d);
    QVIniLine* own = ini->GotoLine(name, nullptr);
    d->pName = own ? own->GetSectionName() : name;  // the ini's own copy lives as long as the type
    d->Init();
    d->pCreator = row;
    const std::vector<QVIniLine*> chain = Fuzz_AliasChain(ini, name);
    // Parsed from the farthest ancestor to the type's own section, so that nearer sections come
    // later and can override inherited values.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) d->ParseGMSection(ini, *it);
    d->pAnimScr = anims;
    d->LoadDone();
    return d;
}

// Props go before the descriptors they point to. Each loop reads pNext after Deinit, so Deinit has
// to leave that link intact. The lists are emptied before the manager's own Deinit, and the global
// manager is restored last.
void Fuzz_EndScene(TestSceneManager* mgr, TestLevelChunk* slot, QVSceneManager* saved) {
    for (QVProp* p = slot->pProps; p; p = p->pNext) p->Deinit();
    for (QVPropDescriptor* d = slot->pDescriptors; d; d = d->pNext) d->Deinit();
    slot->pProps = nullptr;
    slot->pDescriptors = nullptr;
    slot->propCount = slot->descriptorCount = 0;
    mgr->SetWorkingChunk(nullptr);
    mgr->Deinit();
    gQV = saved;
}

// Only the first call does anything, so a target may call it for every input without registering
// the properties twice.
void Fuzz_StartGameModules() {
    static bool started = false;
    static char noArgs[1] = "";
    if (started) return;
    TZCommonProperties_RegisterAll(&TZPropExDescriptor::propertyClassRegistry);
    System_InitCommandLineArgs(noArgs);
    started = true;
}

void Fuzz_StartDrawing() {
    static bool started = false;
    if (started) return;
    gDisplay.displayWidth = 640;
    gDisplay.displayHeight = 480;
    GPInit(nullptr);
    QVView_InitModule();
    Texture::InitModule();
    // As the game does at start: each draw is drawn and let go, not kept with
    // its vertices in the graphics log (thousands of them would take gigabytes).
    GXHostKeepDraws(false);
    // The tubes' detail by distance, as the game's start-up builds it: without
    // it every piece of a rope is halved to the last ring.
    QVSplineTube_InitModule(3000.0f, 20.0f, 1.5f);
    started = true;
}

// The 32-bit FNV-1a hash of the input. It depends on the order of the bytes, and since it can come
// out as zero, a caller that feeds Fuzz_Draw sets a bit first.
uint32_t Fuzz_Seed(const uint8_t* data, size_t size) {
    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size; i++) seed = (seed ^ data[i]) * 16777619u;
    return seed;
}

struct FuzzGameWorld::Parts {
    QVHeap heap;
    GameMessageStrings* strings = nullptr;
    ScriptManager* scripts = nullptr;
    GameScript* game = nullptr;
    float oldDelta = 0.0f;
};

FuzzGameWorld::FuzzGameWorld(int bytes) : parts(new Parts) {
    QVHeap::InitModule();
    // The size is fixed by the first call, so later worlds in the process must not ask for more.
    static void* mem = aligned_alloc(64, (size_t)bytes);  // taken once, reused by every input
    parts->heap.Init(bytes, 0, "Fuzz", mem, false);
    parts->heap.Push();
    parts->strings = new GameMessageStrings;
    parts->scripts = new ScriptManager;
    parts->scripts->Init();
    parts->game = new GameScript;
    parts->game->Init();
    parts->oldDelta = gUpdateTimeDelta;
    gUpdateTimeDelta = 1.0f / 60.0f;
}

// Undoes the constructor backwards: the script objects go while their heap is still there. The
// loop pops every heap, including one that a run left pushed.
FuzzGameWorld::~FuzzGameWorld() {
    gUpdateTimeDelta = parts->oldDelta;
    parts->game->Deinit();
    delete parts->game;
    parts->scripts->Deinit();
    delete parts->scripts;
    delete parts->strings;
    while (QVHeap::Current()) QVHeap::Pop();
    parts->heap.DeInit();
    QVHeap::InitModule();
    delete parts;
}

// A xorshift step that changes the caller's state and returns it. State 1 becomes 0x2001, is left
// so by the right shift, and ends as 0x42021. Zero stays zero, while any other state never reaches
// it.
uint32_t Fuzz_Draw(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

FuzzMainHeaps::FuzzMainHeaps(int bytes) {
    QVHeap::InitModule();
    QVHeap::SetTempMemOverrideStatus(false);
    static void* mem1 = aligned_alloc(64, (size_t)bytes);  // taken once, reused by every input
    static void* mem2 = aligned_alloc(64, (size_t)bytes);
    mem2Heap.Init(bytes, 800, "MainHeapMem2", mem2, true);
    mainHeap.Init(bytes, 0, "Main", mem1, false);
    // The main heap is linked to its partner after both are set up and before it becomes the
    // current heap.
    mainHeap.pPartnerHeap = &mem2Heap;
    mainHeap.Push();
}

FuzzMainHeaps::~FuzzMainHeaps() {
    while (QVHeap::Current()) QVHeap::Pop();
    QVHeap::InitModule();
}

struct FuzzPhysicsStage::Parts {
    float oldDelta = 0.0f;
    CollisionManager collisions;
    TestCollisionWorld world;
    // Last: set up after the collision records are made, let go before they go.
    FuzzMainHeaps heaps;
    explicit Parts(int bytes) : heaps(bytes) {}
};

// Saves the frame time, sets it to a sixtieth of a second and lays a square floor round the
// origin: a half of 4000 spans -4000 to 4000 both ways. The world is not running until Start, so a
// target can add to World() first.
FuzzPhysicsStage::FuzzPhysicsStage(int bytes, float half) : parts(new Parts(bytes)) {
    QVResource::sWorkingChunkID = -1;
    QVResource::sWorkingChunkIndex = -1;
    parts->oldDelta = gUpdateTimeDelta;
    gUpdateTimeDelta = 1.0f / 60.0f;
    parts->collisions.Init();
    parts->world.AddFloor(0.0f, -half, -half, half, half);
}

CollisionManager* FuzzPhysicsStage::Collisions() { return &parts->collisions; }
TestCollisionWorld* FuzzPhysicsStage::World() { return &parts->world; }
void FuzzPhysicsStage::Start() { parts->world.Start(); }

FuzzPhysicsStage::~FuzzPhysicsStage() {
    // The world stops before its collision records are let go, and the heaps are popped last, when
    // parts is deleted.
    parts->world.Stop();
    parts->collisions.Deinit();
    gUpdateTimeDelta = parts->oldDelta;
    delete parts;
}

Fuzz_Arena::Fuzz_Arena(int bytes, int flags) {
    static void* mem = nullptr;
    static int memSize = 0;
    // The block only grows: arenas of 1, 4 and 2 MB allocate twice, and the third uses half of the
    // 4 MB block. All arenas share it, so only one may exist at a time.
    if (bytes > memSize) {
        free(mem);
        mem = aligned_alloc(64, (size_t)bytes);
        memSize = bytes;
    }
    QVHeap::InitModule();
    m_heap.Init(bytes, flags, "Fuzz", mem, false);
    m_heap.Push();
}

Fuzz_Arena::~Fuzz_Arena() {
    while (QVHeap::Current()) QVHeap::Pop();
    m_heap.DeInit();
    QVHeap::InitModule();
}

// Takes the bytes as a ready image, with no compiling. The ini is wiped first, so one that still
// holds an image must be deinitialised before it is passed in.
bool Fuzz_InitIni(QVIni* ini, const uint8_t* data, size_t size, const char* name) {
    memset((void*)ini, 0, sizeof *ini);
    // The spare byte keeps the request above zero for empty input; the size passed on leaves it
    // out.
    void* image = malloc(size + 1);
    if (size) memcpy(image, data, size);
    return ini->InitFromImage(name, image, (int)size, 0, nullptr) == 1;
}

// Inputs pick buttons by position, so reordering or extending this list changes what a stored
// input presses.
static const char* const kButtons[] = {"A", "B", "Up", "Down", "Left", "Right", "Plus", "Minus", "1", "2", "Z", "C"};

// Turns bytes into a remote script, reading them round and round until the frames are filled.
// Events are 1 to maxGap frames apart, so maxGap must be at least 1. Empty input gives just the
// two connected remotes.
std::string Fuzz_RemoteScript(const std::vector<uint8_t>& bytes, int frames, int maxGap) {
    std::string s = "1 0 connect\n1 0 extension nunchuk\n1 1 connect\n1 1 extension nunchuk\n";
    if (bytes.empty()) return s;
    size_t at = 0;
    auto next = [&]() { return bytes[at++ % bytes.size()]; };
    char line[96];
    for (int f = 2; f <= frames; f += 1 + next() % maxGap) {
        const int remote = next() & 1;
        const uint8_t what = next();
        const char* b = kButtons[what % (sizeof kButtons / sizeof kButtons[0])];
        // One byte picks both button and action: 0x13 is 19, so 19 % 12 = 7 is "Minus", and its
        // upper digit 1 means release.
        switch ((what >> 4) % 5) {
            case 0: snprintf(line, sizeof line, "%d %d press %s\n", f, remote, b); break;
            case 1: snprintf(line, sizeof line, "%d %d release %s\n", f, remote, b); break;
            case 2:
                snprintf(line, sizeof line, "%d %d stick %.2f %.2f\n", f, remote, (next() - 128) / 127.0,
                         (next() - 128) / 127.0);
                break;
            case 3:
                // Dividing by 128 keeps the pointer between -1.00 and 0.99.
                snprintf(line, sizeof line, "%d %d pointer %.2f %.2f\n", f, remote, (next() - 128) / 128.0,
                         (next() - 128) / 128.0);
                break;
            default: snprintf(line, sizeof line, "%d %d pointer off\n", f, remote); break;
        }
        s += line;
    }
    return s;
}

// Both hosts are reset before the input module starts, so no remote state carries over from the
// last input; the script is loaded after that. The destructor undoes this in reverse.
FuzzRemotes::FuzzRemotes(const std::string& script) {
    OSHostReset();
    WPADHostReset();
    QVInput_InitModule();
    WPADHostLoadScript(script.c_str(), nullptr);
}

FuzzRemotes::~FuzzRemotes() {
    QVInput_DeinitModule();
    WPADHostReset();
    OSHostReset();
}

const std::vector<uint8_t>& Fuzz_SampleIni(const std::string& path) {
    static std::map<std::string, std::vector<uint8_t>> compiled;
    auto found = compiled.find(path);
    if (found != compiled.end()) return found->second;
    // The entry is made before compiling, so a failure is remembered as an empty image and
    // reported once. References returned stay valid, since a map does not move its elements when
    // others are added.
    std::vector<uint8_t>& image = compiled[path];
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/sample/" + path);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // Without a slash rfind gives npos, which wraps to 0 when 1 is added, so the whole path is the
    // name.
    const std::string name = path.substr(path.rfind('/') + 1);
    if (!in || !Ini_Compile(text.str(), name.c_str(), &image, &error)) {
        fprintf(stderr, "fuzz: the sample's %s does not compile: %s\n", path.c_str(), error.c_str());
        image.clear();
    }
    return image;
}
