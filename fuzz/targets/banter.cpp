// Banter: the input is a compiled "Banter_Actors.ini", then "\n--\n", a
// level's compiled banter list "Banter_%s.ini", then "\n--\n" and the bytes
// that drive the play. Both records are loaded and dumped as `qvtool banter
// dump` prints them; then they are packed on the disc as the level "t20"'s
// (beside the sample's string table, the English translation whose code
// names the voices, and the voice of its one phrase) and the banter system
// and the phrase player start as a level starts them, with two players on
// remotes. For 900 frames the bytes queue banters (named in the
// list and not), single lines of every type with delays (the list's phrases
// and others), pause and resume the game and press the remotes' buttons
// (skips among them); each frame the phrase player, the banter system and the
// sound module update and the banter is drawn. Everything is torn down.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BanterTool.h"
#include "FuzzSupport.h"
#include "SoundHarness.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameInfo/WorldLevel.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/UI/Banter/BanterSystem.h"
#include "game/UI/Banter/PhrasePlayer.h"
#include "platform/WPAD.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVMaterial.h"
#include "qv/text/Translation.h"
#include "support/game/TestActor.h"

namespace {

const int kFrames = 900;

bool Load(QVIni* ini, const std::vector<uint8_t>& bytes, const char* name) {
    memset((void*)ini, 0, sizeof *ini);
    void* image = malloc(bytes.size() + 1);
    if (!bytes.empty()) memcpy(image, bytes.data(), bytes.size());
    return ini->InitFromImage(name, image, (int)bytes.size(), 0, nullptr) == 1;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sample level's string table and the voice of its phrase, made once.
const std::vector<RkvInputFile>& SampleFiles() {
    static std::vector<RkvInputFile> files;
    if (files.empty()) {
        const std::string source = std::string(QV_SOURCE_DIR) + "/data/sample/";
        const std::vector<uint8_t> table = ReadFile(source + "Data/Banter_t20.mst");
        files.push_back(Fuzz_File("Banter_t20.mst", table.data(), table.size()));
        const std::string bank = Fuzz_ScratchDir() + "/T20_HelloHEEN.wsb";
        if (Fuzz_Tool("wsb", {"synth", source + "Media/T20_HelloHEEN.wsb.txt", bank}) != 0) {
            fprintf(stderr, "fuzz: the sample's banter voice does not build\n");
            abort();
        }
        const std::vector<uint8_t> voice = ReadFile(bank);
        files.push_back(Fuzz_File("T20_HelloHEEN.wsb", voice.data(), voice.size()));
        // The translation, whose language code names the voices' banks.
        const std::string loc = Fuzz_ScratchDir() + "/English.loc";
        if (Fuzz_Tool("loc", {"compile", source + "Lang/English.loc.txt", loc}) != 0) {
            fprintf(stderr, "fuzz: the sample's translation does not build\n");
            abort();
        }
        const std::vector<uint8_t> text = ReadFile(loc);
        files.push_back(Fuzz_File("English.loc", text.data(), text.size()));
    }
    return files;
}

// A player whose player brain is active, reading its remote.
struct Speaker : TestActor {
    GameInput input;
    explicit Speaker(int remote) {
        playerControlled = true;
        uniqueID = 9001 + remote;
        input.Init((QVInputDevices)remote);
    }
    GameInput* ActiveInput() const override { return const_cast<GameInput*>(&input); }
};

// A phrase name of the list drawn at random, or a name it lacks.
const char* PhraseOf(const BanterList* list, uint32_t r) {
    static const char* const others[] = {"CB_MissingHE", "T20_HelloHE", "X", ""};
    const int banters = list ? list->iBanterCount : 0;
    if (banters > 0 && r % 4) {
        const BanterReflect& b = list->pBanter[(r >> 2) % (uint32_t)banters];
        if (b.iPhraseCount > 0) return b.pPhrase[(r >> 8) % (uint32_t)b.iPhraseCount].pPhraseName;
    }
    return others[(r >> 2) % 4];
}

void Play(const std::vector<uint8_t>& actors, const std::vector<uint8_t>& list, const std::vector<uint8_t>& drive) {
    std::vector<RkvInputFile> files = SampleFiles();
    files.push_back(Fuzz_File("Banter_Actors.ini.bni", actors.data(), actors.size()));
    files.push_back(Fuzz_File("Banter_t20.ini.bni", list.data(), list.size()));
    Fuzz_StartGameModules();
    Fuzz_StartDrawing();
    SoundHarness_Begin(files);  // the clock and the remotes start afresh here
    QVMaterial_InitModule();
    Translation_InitModule();
    Translation_SetLanguage(LANGUAGE_ENGLISH);
    QVInput_InitModule();
    WPADHostLoadScript(Fuzz_RemoteScript(drive, kFrames, 6).c_str(), nullptr);
    LevelInfo level;
    memset((void*)&level, 0, sizeof level);
    level.pName = "t20";
    WorldLevel live;
    live.pCurrLevel = &level;
    WorldLevel* oldLive = WorldLevel::pLive;
    WorldLevel::pLive = &live;
    PlayerManager* players = new PlayerManager;
    players->Init();
    Speaker* speakers[2] = {new Speaker(0), new Speaker(1)};
    for (int i = 0; i < 2; i++)
        if (PlayerInfo* p = players->GetPlayerBySlot(i)) p->SetEntity(speakers[i]);
    PhrasePlayer* phrases = new PhrasePlayer;
    BanterSystem* banter = new BanterSystem;
    phrases->Init();
    banter->Init();
    gUpdateTimeDelta = 1.0f / 60.0f;
    uint32_t seed = Fuzz_Seed(drive.data(), drive.size()) | 1u;
    for (int f = 0; f < kFrames; f++) {
        const uint32_t r = Fuzz_Draw(seed);
        switch (r % 32) {
            case 0: {
                const BanterList* l = banter->pBanterList;
                const int n = l ? l->iBanterCount : 0;
                banter->PlayBanter(n > 0 && (r >> 5) % 4 ? l->pBanter[(r >> 7) % (uint32_t)n].pName : "NoSuchBanter");
                break;
            }
            case 1:
                banter->PlayBanterLine(PhraseOf(banter->pBanterList, r >> 5), (BanterType)((r >> 10) % 5),
                                       (float)((r >> 13) % 300) / 100.0f, (r >> 22) & 1);
                break;
            case 2: bGamePaused = !bGamePaused; break;
            default: break;
        }
        QVInput_Update();
        phrases->Update();
        banter->Update();
        banter->Draw();
        SoundHarness_Frame();
    }
    bGamePaused = false;
    banter->Deinit();
    phrases->Deinit();
    delete banter;
    delete phrases;
    players->Deinit();
    delete players;
    for (Speaker* s : speakers) delete s;
    WorldLevel::pLive = oldLive;
    QVInput_DeinitModule();
    WPADHostReset();
    Translation_DeinitModule();
    QVMaterial_DeinitModule();
    SoundHarness_End();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 3);
    QVIni actors, list;
    const bool haveActors = Load(&actors, parts[0], "Banter_Actors");
    const bool haveList = parts.size() > 1 && Load(&list, parts[1], "Banter_Fuzz");
    if (haveActors && haveList) {
        std::string out, error;
        BanterTool_Dump(&actors, &list, "EN", &out, &error);
    }
    if (haveList) list.Deinit();
    if (haveActors) actors.Deinit();
    const std::vector<uint8_t> none;
    Play(parts[0], parts.size() > 1 ? parts[1] : none, parts.size() > 2 ? parts[2] : none);
    return 0;
}
