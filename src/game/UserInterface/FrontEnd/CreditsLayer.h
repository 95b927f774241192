#pragma once
// The credits: a few static pages, three seconds each, then the other pages
// scrolling up at 80 pixels a second over black with their own music. Start
// or confirm after the first second ends them, and so does the last line
// leaving the top. One instance, owned by the game systems; the front end,
// the pause menu and the in-game frame update it and draw it instead of the
// game while it is active.
#include "game/Tools/Singleton.h"
#include "qv/math/QVVector4.h"

class QVFont;
class QVReflection;
class QVVector3;
class UICreditMetadata;
class UICreditPage;

class CreditsLayer : public Singleton<CreditsLayer> {
public:
    bool m_bActive = false;
    float m_fActiveTime = 0.0f;          // seconds since Activate
    QVReflection* m_pReflection = nullptr;  // never set
    UICreditMetadata* m_pReflect = nullptr; // the pages, owned
    QVFont* m_pFont = nullptr;

    CreditsLayer() { pInstance = this; }
    virtual ~CreditsLayer() {}
    // Loads "credits.ini" (no pages without it), the font and the scrolling pages' pictures.
    void Init();
    void Deinit();
    // Starts the credits; `stack` goes to Music_Play with the credits track.
    void Activate(bool stack);
    // Stops them: music stopped, the effects and dialogue volumes restored.
    void Deactivate();
    virtual void Update();
    virtual void Draw();
    // Draws, or only measures, one page from the running position y, which it advances.
    void DrawPage(UICreditPage* page, float& y, bool measureOnly, bool twoColumns);
};

// The credits' module state (the scroll distance, the static page on show
// and its timer); exposed for the tests and the report line.
struct CreditsState {
    bool bFinished = false;
    float fCreditTimer = 0.0f;       // pixels scrolled
    int iCurrentStaticPage = 0;      // -1 once scrolling
    float fSingleScreenTimer = 3.0f; // seconds left on the static page
    float fStartOffset = 440.0f;     // where scrolling starts
};
extern CreditsState gCredits;

// A string with a one-pixel shadow: black (with the colour's alpha) at -1, -1, then the colour.
void DrawStringDS(QVFont* font, const char* text, const QVVector3& position, float size, const QVVector4& colour);

// Scales all four words: a fade factor in front of a colour.
inline QVVector4 operator*(float s, const QVVector4& v) { return v * s; }
