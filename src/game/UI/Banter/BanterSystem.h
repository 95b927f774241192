#pragma once
// The level's dialogue: scripts queue a banter by name or a single line;
// lines play one after the other through the phrase player with their
// subtitles, window banter in a dialogue box with the speaker's portrait,
// a skip prompt and tutorial images. Mission talk locks the players'
// controls while it plays; tutorials wait for the skip button.
#include "game/UI/Banter/BanterReflect.h"
#include "qv/core/TZCircularQueue.h"
#include "qv/math/QVRect.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"
#include "qv/render/QVAnimScript.h"

struct QVFont;
struct QVMaterial;
struct QVModel;
struct QVStringTable;
class HudText;
class Texture;

enum UISubState {
    UISubState_Off = 0,
    UISubState_TransitionOn = 1,
    UISubState_On = 2,
    UISubState_TransitionOff = 3,
    UISubState_Max = 4,
};

// A portrait actor of the level (one per banter-list actor code): a model
// drawn live with its talk animation, or else a flat portrait material.
struct BanterActor {
    char pName[3] = {};
    QVModel* pModel = nullptr;
    QVAnimScript animScr;     // the model's script, of the same name
    QVAnim* pAnim = nullptr;  // the talk animation
    QVVector3 vOffset;
    QVVector4 ambientColor;
    QVMaterial* pMaterial = nullptr;  // flat portrait
    BanterActorReflect* pReflect = nullptr;
    void Init(const char* code, BanterActors* actors);
    void Deinit();
    // Starts the talk animation when the script has none running, then advances it.
    void Talk();
};

struct CurrentPhraseData {
    int side = 0;
    int banterType = BANTER_MaxTypes;
    const char* pPhraseName = nullptr;
    int bHolographic = 0;
    float fDelay = 0.0f;
    BanterActor* pBanterActor = nullptr;
    QVStringTable* pLanguageTable = nullptr;
};

struct BanterLine {
    int banterType;
    const char* pBanterPhraseID;
    bool bIsHolographic;
    float delay;
};
struct Conversation {
    int side;
    BanterReflect* pBanterReflect;
    BanterPhraseReflect* pBanterPhraseReflect;
};
struct BanterRequest {
    bool bIsSingleLine = false;
    union {
        BanterLine singleLine;
        Conversation conversation;
    };
    BanterRequest() : singleLine{} {}
};

class BanterSystem {
public:
    static constexpr int kQueueSize = 20;
    static constexpr int kActors = 8;
    static constexpr int kTutorialImages = 20;
    static constexpr int kCaptureSize = 128;  // texels a side of the portrait's render target
    enum State { STATE_Off = 0, STATE_None = 1, STATE_UIPlaying = 2, STATE_UIWaitForSkip = 3, STATE_BGPlaying = 4 };
    struct Fsm {
        int current = STATE_Off;
        int last = STATE_Off;
        float secondsInState = 0.0f;
    } fsm;
    UISubState uiSubState = UISubState_Off;
    QVMaterial* pBackgroundMaterial = nullptr;
    QVMaterial* pBackgroundLeftMaterial = nullptr;
    QVMaterial* pPlayerZMaskMaterial = nullptr;
    QVMaterial* pZClear = nullptr;
    QVFont* m_pFont = nullptr;
    BanterActors* pBanterActors = nullptr;
    BanterList* pBanterList = nullptr;
    QVStringTable* pCommonStringTable = nullptr;
    QVStringTable* pLevelStringTable = nullptr;
    BanterActor banterActorList[kActors];
    int numBanterActors = 0;
    CurrentPhraseData current;
    TZCircularQueue<BanterRequest> queue;
    int m_phraseStatus = -1;
    Texture* pCaptureTexture = nullptr;  // the portrait model's render target
    QVMaterial* pCaptureMaterial = nullptr;
    float noSoundTimer = 0.0f;
    HudText* m_pContinueText = nullptr;
    char m_playerOneCode[3] = {}, m_playerTwoCode[3] = {};
    QVMaterial* m_pSkipMaterial = nullptr;
    float m_skipDelay = 0.0f;
    bool m_bSkipWasPressed = false;
    bool m_bWaitForSkip = false;
    bool m_bPopupActive = false;
    bool m_bLocked = false;  // mission talk holds the players' controls
    int tutorialState = 0;
    QVMaterial* pTutorialMat1 = nullptr;
    QVMaterial* pTutorialMat2 = nullptr;
    QVMaterial* pTutorialMat3 = nullptr;
    QVMaterial* pTutorialLinkMat = nullptr;
    struct TutorialImage {
        char pName[32];
        QVMaterial* pMaterial;
    };
    static inline TutorialImage tutorialImages[kTutorialImages] = {};

    static constexpr QVRect banterOrtho = {-108.0f, 0.0f, 856.0f, 512.0f};
    static constexpr QVRect leftWindow = {-10.0f, 358.0f, 128.0f, 128.0f};
    static constexpr QVRect rightWindow = {524.0f, 358.0f, 128.0f, 128.0f};
    static constexpr QVRect middleWindow = {118.0f, 382.0f, 406.0f, 80.0f};
    static constexpr QVRect skipWindow = {305.0f, 363.0f, 36.0f, 36.0f};

    static inline BanterSystem* pInstance = nullptr;
    BanterSystem() { pInstance = this; }
    virtual ~BanterSystem();
    BanterSystem(const BanterSystem&) = delete;
    BanterSystem& operator=(const BanterSystem&) = delete;
    static BanterSystem* Get() { return pInstance; }

    virtual void Init();
    virtual void Deinit();
    virtual void Update();
    virtual void Draw();
    // Loads the banter list of that compiled file and builds its actors.
    bool InitObjects(const char* file);
    void PlayBanter(const char* name);
    void PlayBanterLine(const char* phraseId, BanterType type, float delay, bool holographic);
    bool IsActive();
    // The type of the line playing now (BANTER_MaxTypes when none).
    BanterType GetCurrentPhraseType() const { return (BanterType)current.banterType; }
    void SetPlayableCharacterCodes(const char* one, const char* two);
    bool PhraseContainsPlayableCharacter(const char* phrase) const;
    static const char* GetActorCodeFromPhraseName(const char* phrase);
    void AnalysePhraseName(const char* phrase, QVStringTable** table, BanterActor** actor);
    static void BanterPhraseCallback(int status);
    void SetTutorialImages(const char* a, const char* b, const char* c, int link);
    static void LoadTutorialImages(const char* a, const char* b, const char* c);
    static QVMaterial* FindTutorialImage(const char* name);
    static void DeleteTutorialImages();
    // The line's subtitle text ("<Missing text>" when the table lacks it).
    const char* SubtitleText() const;
    void SetState(int state);

private:
    bool ProcessQueue();
    int PlayingBanterUpdate();
    void SetUISubState(UISubState s);
    void StateEnter(int s);
    void StateExit(int s);
    void StateUpdate(int s);
    bool SkipPressed() const;
    void UnlockPlayers(bool jumpFix);
    void DrawSubtitles();
    void DrawTutorialImages();
    void DrawActor();
    void ClearCurrent() { current = CurrentPhraseData{}; }
};

void Banter_DrawBox(QVMaterial* material, const QVRect& rect, bool mirror, float depth, float alpha);
