// Reading the engine settings file "QVDefaults.ini" into gQVDefaults: one
// parser per settings block.
#include "qv/system/QVDefaultsFile.h"

#include "qv/core/QVDefaults.h"
#include "qv/core/QVString.h"
#include "qv/file/QVArchive.h"
#include "qv/ini/QVIni.h"

namespace {

// The file's image stays loaded for the whole run.
QVIni sDefaultsIni;

// Says how a value is checked and how it is stored. ParseSection writes through an untyped pointer
// with a cast chosen by the rule, so the rule must match the real type of the field: R_BOOL on an
// int field would set one byte of it, and R_INT01 on a bool would write past it.
enum Rule {
    R_INT_POS,    // int >= 0
    R_UINT_POS,   // unsigned int, given as an int >= 0
    R_INT01,      // int, stored as 0/1
    R_BOOL,       // int, non-zero = true, one byte
    R_FLOAT,      // any float
    R_FLOAT_POS,  // float >= 0
    R_LEVEL_EXT,  // text into levelExtension
    R_OUT_DIR,    // text into fileServerOutputPath
    R_WARN,       // not settable here: warning only
};

// One accepted key of a settings block. The field pointer is null for the two text rules, which
// have fixed destinations, and for R_WARN, which stores nothing.
struct Key {
    const char* key;
    Rule rule;
    void* field;
    const char* warning;  // for R_WARN
};

// Warning texts are used as format strings with the section name first and the field name second,
// so each needs exactly two %s.
const char* kOnlyInit = "%s, %s can only be set from Game_InitSystem()";

// Applies the lines below a section heading, up to the next heading or the end of the file. Each
// line is looked up by name, ignoring case, and its first value is stored by the key's rule. A
// value that fails its rule is dropped without a warning, and the setting keeps what it had.
void ParseSection(QVIniLine* sectionLine, const Key* keys, int keyCount) {
    QVIni* ini = sectionLine ? sectionLine->GetIni() : nullptr;
    if (!ini) return;
    const char* section = sectionLine->GetSectionName();
    for (QVIniLine* line = ini->GetSubLine(sectionLine); line && !line->GetSectionName();) {
        const char* field = line->GetFieldName();
        const Key* k = nullptr;
        // A line without a field name skips the search and ends in the warning below as "(no
        // field)".
        for (int i = 0; field && i < keyCount; i++)
            if (Str_CompareIgnoreCase(field, keys[i].key) == 0) k = &keys[i];
        if (!k) {
            ini->Warning(Str_Printf("%s, %s not handled, needs platform mask or new code?", section,
                                    field ? field : "(no field)"));
        } else {
            int iv;
            float fv;
            const char* sv;
            switch (k->rule) {
                case R_INT_POS:
                    // The conversion is tested first because iv has no value when it fails. An
                    // entry of -1 converts but is refused, so the earlier limit stays.
                    if (line->AsInt(0, &iv) && iv >= 0) *(int*)k->field = iv;
                    break;
                case R_UINT_POS:
                    // The text is read as a signed int, so a negative entry is refused here
                    // instead of turning into a huge unsigned count.
                    if (line->AsInt(0, &iv) && iv >= 0) *(unsigned int*)k->field = (unsigned int)iv;
                    break;
                case R_INT01:
                    if (line->AsInt(0, &iv)) *(int*)k->field = iv != 0 ? 1 : 0;
                    break;
                case R_BOOL:
                    if (line->AsInt(0, &iv)) *(bool*)k->field = iv != 0;
                    break;
                case R_FLOAT:
                    if (line->AsFloat(0, &fv)) *(float*)k->field = fv;
                    break;
                case R_FLOAT_POS:
                    if (line->AsFloat(0, &fv) && fv >= 0.0f) *(float*)k->field = fv;
                    break;
                case R_LEVEL_EXT:
                    if (line->AsString(0, &sv)) {
                        // The text is copied into a global array so that the setting does not
                        // point into the file's image, which a reset releases. sizeof gives the
                        // buffer's size only while levelExtension is declared as an array.
                        QVString_CopySafe(levelExtension, sv, sizeof levelExtension);
                        gQVDefaults.sys.pLevelExt = levelExtension;
                    }
                    break;
                case R_OUT_DIR:
                    if (line->AsString(0, &sv)) {
                        QVString_CopySafe(fileServerOutputPath, sv, sizeof fileServerOutputPath);
                        // The pointer is switched only after a text has been read; until then the
                        // built-in setting stays in force.
                        gQVDefaults.sys.pFileServerOutDir = fileServerOutputPath;
                    }
                    break;
                case R_WARN: ini->Warning(Str_Printf(k->warning, section, field)); break;
            }
        }
        // Looks ahead before moving, so the walk ends on the last line of this section and the
        // next heading is left to the caller's loop.
        QVIniLine* next = ini->PeekNextLine(line);
        if (!next || next->GetSectionName()) break;
        line = ini->GetNextLine(line);
    }
}

// Builds the key table and parses the section with it. The enclosing function must have a
// parameter called sectionLine, and the macro fits only once in a scope because it declares keys.
// The table is built on each call and is needed only until ParseSection returns.
#define KEYS(...)                                \
    const Key keys[] = {__VA_ARGS__};            \
    ParseSection(sectionLine, keys, (int)(sizeof keys / sizeof keys[0]))

}  // namespace

void System_ResetDefaultSettings() {
    // The image came from the heap current when it was read: call this while
    // that heap is still there.
    sDefaultsIni.Deinit();
    QVDefaults_ResetToBuiltIn();
}

// The last four keys are known here only so that they give a precise warning instead of the "not
// handled" one.
void System_ParseDefaultSystemSettings(QVIniLine* sectionLine) {
    SystemSettings& s = gQVDefaults.sys;
    KEYS({"lockTo30", R_BOOL, &s.lockTo30, nullptr}, {"metresPerVectorUnit", R_FLOAT, &s.metresPerVectorUnit, nullptr},
         {"bAllowScreenshots", R_INT01, &s.bAllowScreenshots, nullptr}, {"vsync", R_BOOL, &s.vsync, nullptr},
         {"maxTranslationStrings", R_INT_POS, &s.maxTranslationStrings, nullptr},
         {"showProfileInfo", R_INT01, &s.showProfileInfo, nullptr}, {"pLevelExt", R_LEVEL_EXT, nullptr, nullptr},
         {"pFileServerOutDir", R_OUT_DIR, nullptr, nullptr}, {"displayMode", R_WARN, nullptr, kOnlyInit},
         {"pMutexName", R_WARN, nullptr, kOnlyInit}, {"pRegistryDirectory", R_WARN, nullptr, kOnlyInit},
         {"pWindowTitle", R_WARN, nullptr, kOnlyInit});
}

// mipMapBias takes any float, so a negative bias is accepted, unlike the count beside it.
void System_ParseDefaultTextureSettings(QVIniLine* sectionLine) {
    TextureSettings& s = gQVDefaults.tex;
    const char* w = "%s, %s unused because _RESIDENT_TEXTURES is not defined";
    KEYS({"maxTextures", R_INT_POS, &s.maxTextures, nullptr}, {"mipMapBias", R_FLOAT, &s.mipMapBias, nullptr},
         {"maxResidentTextures", R_WARN, nullptr, w}, {"ppResidentTextureNames", R_WARN, nullptr, w});
}

void System_ParseDefaultModelSettings(QVIniLine* sectionLine) {
    ModelSettings& s = gQVDefaults.mdl;
    KEYS({"maxShadowVertices", R_INT_POS, &s.maxShadowVertices, nullptr},
         {"maxShadowEdges", R_INT_POS, &s.maxShadowEdges, nullptr});
}

// statusPositionY uses the float rule that refuses negative values, so -1 leaves the earlier
// position.
void System_ParseDefaultDebugSettings(QVIniLine* sectionLine) {
    DebugSettings& s = gQVDefaults.dbg;
    KEYS({"maxLines", R_INT_POS, &s.maxLines, nullptr}, {"maxParticles", R_INT_POS, &s.maxParticles, nullptr},
         {"maxBoxes", R_INT_POS, &s.maxBoxes, nullptr}, {"maxSpheres", R_INT_POS, &s.maxSpheres, nullptr},
         {"maxScreenMessages", R_INT_POS, &s.maxScreenMessages, nullptr},
         {"max3DMessages", R_INT_POS, &s.max3DMessages, nullptr},
         {"statusPositionY", R_FLOAT_POS, &s.statusPositionY, nullptr},
         {"maxDebugShapes", R_INT_POS, &s.maxDebugShapes, nullptr});
}

// backFaceCulling keeps the number as given, so 2 stays 2 and is not reduced to 0 or 1.
// maxZRequests sizes the pool made by QVZRequest_InitModule, where 0 means no pool at all.
void System_ParseDefaultEffectsSettings(QVIniLine* sectionLine) {
    EffectsSettings& s = gQVDefaults.effects;
    KEYS({"maxGrassModels", R_INT_POS, &s.maxGrassModels, nullptr},
         {"backFaceCulling", R_INT_POS, &s.backFaceCulling, nullptr},
         {"maxZRequests", R_INT_POS, &s.maxZRequests, nullptr},
         {"maxDynamicBones", R_INT_POS, &s.maxDynamicBones, nullptr},
         {"maxDynamicBoneTemplates", R_INT_POS, &s.maxDynamicBoneTemplates, nullptr},
         {"maxClothModels", R_INT_POS, &s.maxClothModels, nullptr});
}

void System_ParseDefaultInputSettings(QVIniLine* sectionLine) {
    InputSettings& s = gQVDefaults.input;
    KEYS({"deadZone", R_FLOAT, &s.deadZone, nullptr},
         {"enableRepeatEvents", R_WARN, nullptr, "%s, %s unused because _QVINPUT or _QVINPUT_REPEATS is not defined"},
         {"joysticksSupported", R_WARN, nullptr, "%s, %s unused because _QVINPUT is defined"},
         {"useUsbKeyboard", R_WARN, nullptr, "%s, %s unused because _QVINPUT is defined"});
}

// No key here changes a setting: each one is recognised and answered with a warning.
void System_ParseDefaultDemoSettings(QVIniLine* sectionLine) {
    const char* ps = "%s, %s unused because _LIBSCEEDEMO//_LIBSCEADEMO is not defined";
    const char* xb = "%s, %s unused because _XBOX or _XBOXDEMO is not defined";
    KEYS({"language", R_WARN, nullptr, ps}, {"aspect", R_WARN, nullptr, ps}, {"to_inactive", R_WARN, nullptr, ps},
         {"to_gameplay", R_WARN, nullptr, ps}, {"pDemoDir", R_WARN, nullptr, ps}, {"basePath", R_WARN, nullptr, xb},
         {"bPlayMovieOnExit", R_WARN, nullptr, xb}, {"playmode", R_WARN, nullptr, xb},
         {"timeout", R_WARN, nullptr, xb});
}

// These fields are unsigned, hence the separate rule; a key added here for an int field would need
// R_INT_POS.
void System_ParseDefaultFontSettings(QVIniLine* sectionLine) {
    FontSettings& s = gQVDefaults.font;
    KEYS({"maxCharsPerString", R_UINT_POS, &s.maxCharsPerString, nullptr},
         {"maxFontChanges", R_UINT_POS, &s.maxFontChanges, nullptr},
         {"maxColorChanges", R_UINT_POS, &s.maxColorChanges, nullptr},
         {"maxFonts", R_UINT_POS, &s.maxFonts, nullptr});
}

// This is the swap block's own maxTempAllocs, not the one in the heap block that System_InitModule
// uses to size the MEM2 heap.
void System_ParseDefaultPropSwappingSettings(QVIniLine* sectionLine) {
    KEYS({"maxTempAllocs", R_INT_POS, &gQVDefaults.swap.maxTempAllocs, nullptr});
}

void System_ParseDefaultNetworkSettings(QVIniLine* sectionLine) {
    NetworkSettings& s = gQVDefaults.network;
    KEYS({"bInitialiseNetwork", R_INT01, &s.bInitialiseNetwork, nullptr},
         {"maxSockets", R_INT_POS, &s.maxSockets, nullptr},
         {"writeBufferSize", R_INT_POS, &s.writeBufferSize, nullptr});
}

void System_ParseDefaultSoundSettings(QVIniLine* sectionLine) {
    SoundSettings& s = gQVDefaults.sound;
    KEYS({"heapSize", R_INT_POS, &s.heapSize, nullptr}, {"maxSounds", R_INT_POS, &s.maxSounds, nullptr});
}

void System_ParseDefaultCollisionSettings(QVIniLine* sectionLine) {
    KEYS({"maxGroundPlanes", R_INT_POS, &gQVDefaults.collision.maxGroundPlanes, nullptr});
}

// System_InitModule starts the memory card module before it reads this file, so the value arrives
// after that start.
void System_ParseDefaultStorageSettings(QVIniLine* sectionLine) {
    KEYS({"bUseMemoryCard", R_BOOL, &gQVDefaults.storage.bUseMemoryCard, nullptr});
}

void System_ParseDefaultQV3ParticleSettings(QVIniLine* sectionLine) {
    KEYS({"maxNumberOfParticles", R_INT_POS, &gQVDefaults.qv3particleSettings.maxNumberOfParticles, nullptr});
}

// System_InitModule tests this flag after the file has been read to decide whether to start depth
// of field, and System_DeinitModule tests it again, so it must not change in between.
void System_ParseDefaultQVDepthOfFieldSettings(QVIniLine* sectionLine) {
    KEYS({"enabled", R_BOOL, &gQVDefaults.qvDepthOfField.enabled, nullptr});
}

void System_ParseDefaultQVMaterialSettings(QVIniLine* sectionLine) {
    QVMaterialSettings& s = gQVDefaults.qvMaterialSettings;
    KEYS({"drelmoorLightingModel", R_BOOL, &s.drelmoorLightingModel, nullptr},
         {"qvPrimitiveOverbright", R_BOOL, &s.qvPrimitiveOverbright, nullptr});
}

// Returns 1 once the file is loaded, even if some blocks or keys only gave warnings, and 0 when it
// is absent or cannot be loaded.
int System_InitDefaultsFromFile() {
    if (!QVArchive_Exists("QVDefaults.ini.bni", nullptr)) return 0;
    // A second call releases the image of the first before loading again.
    if (sDefaultsIni.pBaseMemory) sDefaultsIni.Deinit();
    if (!sDefaultsIni.Init("QVDefaults.ini", 0, nullptr)) return 0;
    struct Parser {
        // A null parse function marks a heading that is known but skipped, so it gives no "Unknown
        // settings block" warning.
        const char* section;
        void (*parse)(QVIniLine*);
    };
    static const Parser parsers[] = {
        {"SystemSettings", System_ParseDefaultSystemSettings},
        {"TextureSettings", System_ParseDefaultTextureSettings},
        {"ModelSettings", System_ParseDefaultModelSettings},
        {"HeapSettings", nullptr},  // the heaps exist by now
        {"DebugSettings", System_ParseDefaultDebugSettings},
        {"EffectsSettings", System_ParseDefaultEffectsSettings},
        {"InputSettings", System_ParseDefaultInputSettings},
        {"DemoSettings", System_ParseDefaultDemoSettings},
        {"FontSettings", System_ParseDefaultFontSettings},
        {"PropSwappingSettings", System_ParseDefaultPropSwappingSettings},
        {"NetworkSettings", System_ParseDefaultNetworkSettings},
        {"SoundSettings", System_ParseDefaultSoundSettings},
        {"CollisionSettings", System_ParseDefaultCollisionSettings},
        {"StorageSettings", System_ParseDefaultStorageSettings},
        {"QV3ParticleSettings", System_ParseDefaultQV3ParticleSettings},
        {"QVDepthOfFieldSettings", System_ParseDefaultQVDepthOfFieldSettings},
        {"QVMaterialSettings", System_ParseDefaultQVMaterialSettings},
    };
    // Visits every line of the file. Field lines have no section name and are passed over, as
    // ParseSection has walked them with its own pointer. A block that appears twice is parsed
    // twice, so its later values win.
    for (QVIniLine* line = sDefaultsIni.GetFirstLine(); line; line = sDefaultsIni.GetNextLine(line)) {
        const char* section = line->GetSectionName();
        if (!section) continue;
        const Parser* found = nullptr;
        for (const Parser& p : parsers)
            if (Str_CompareIgnoreCase(section, p.section) == 0) found = &p;
        if (!found)
            sDefaultsIni.Warning(Str_Printf("Unknown settings block %s", section));
        else if (found->parse)
            found->parse(line);
    }
    return 1;
}
