/*
 * Prints the effect records of a compiled ini file in array order, so the number shown with each
 * record is its index. VISFXTool_Dump reads the whole section into one reflection structure, walks
 * its arrays and destroys it at the end. A refused record does not stop the walk: it is printed
 * with a marked line below it, and the same reason is gathered in a string that decides the result
 * and becomes the error. The command itself only checks its arguments and passes VISFXTool_Dump to
 * Tool_RunIniDump as the function to run.
 */
#include "VISFXTool.h"

#include <cstdio>
#include <strings.h>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/Effects/EffectTypes.h"
#include "game/Reflection/VISFXReflect.h"
#include "qv/ini/QVIni.h"

namespace {

// The quotes keep a null string (none) apart from an empty one ("") and from one that spells none
// ("none").
std::string Str(const char* s) { return s ? std::string("\"") + s + "\"" : std::string("none"); }

// %g keeps six significant digits, so 0.1f prints as 0.1 and not as its longer double value. The
// longest results, such as -1.17549e-38, fit easily in 32 bytes.
std::string Num(float f) {
    char b[32];
    snprintf(b, sizeof b, "%g", (double)f);
    return b;
}

std::string V4(const QVVector4& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z) + " " + Num(v.w); }

// The table ends at an entry with a null name. A value not in it is printed as a number, so an odd
// record still shows what it holds.
std::string UseName(int v) {
    for (const EnumReflect* e = EffectUseTable; e->pName; e++)
        if ((int)e->value == v) return e->pName;
    return std::to_string(v);
}

std::string PowerUpName(int v) {
    for (const EnumReflect* e = PowerUpTypeTable; e->pName; e++)
        if ((int)e->value == v) return e->pName;
    return std::to_string(v);
}

}  // namespace

// False does not mean that out is empty: with refused records the full listing is there as well.
// Only a missing section returns before anything is printed.
bool VISFXTool_Dump(QVIni* ini, std::string* out, std::string* error) {
    VISFXReflectionData* d = VISFXReflectionData_Read(ini);
    if (!d) {
        *error = "no section \"VISFXReflectionData\"";
        return false;
    }
    std::string bad;
    const BladeSparkData& b = d->bladeSparkData;
    *out += "bladeSparkData damaged " + V4(b.damagedColour) + ", blocked " + V4(b.blockedColour) + ", default " +
            V4(b.defaultColour) + "\n";
    for (int i = 0; i < d->iParticleTypeCount; i++) {
        const VISFXParticleType& t = d->pParticleTypes[i];
        *out += "particleType " + std::to_string(i) + " " + Str(t.pName) + " class " + Str(t.pClassName) +
                " system " + Str(t.pParticleSystemName);
        // Shows the derived name next to the stored one: system "Smoke" prints (entity type
        // "Smoke_CQVPS").
        if (t.pParticleSystemName) *out += " (entity type \"" + std::string(t.pParticleSystemName) + "_CQVPS\")";
        *out += "\n";
        // The null test must come first, since strcasecmp needs two real strings. A nonzero result
        // means the names differ, ignoring case.
        if (!t.pClassName || strcasecmp(t.pClassName, "VISFXParticleSystem")) {
            const std::string why = "particle type " + std::to_string(i) + " " + Str(t.pName) +
                                    " refused: unknown class " + Str(t.pClassName);
            *out += "    // " + why + "\n";
            bad += why + "\n";
        }
    }
    for (int i = 0; i < d->iGameParticlePoolsCount; i++) {
        // A negative pool size is shown as 0.
        const GameParticleSystemPoolType& p = d->pGameParticlePools[i];
        *out += "pool " + std::to_string(i) + " " + Str(p.pName) + " system " + Str(p.pParticleSystemName) +
                " size " + std::to_string(p.iSize < 0 ? 0 : p.iSize) + "\n";
    }
    for (int i = 0; i < d->iEffectTypesCount; i++) {
        const VISFXEffectType& e = d->pEffectTypes[i];
        *out += "effect " + std::to_string(i) + " " + Str(e.pEffectName) + " class " + Str(e.pClassName) + "\n";
        for (int k = 0; k < e.iParticleSysNameCount; k++)
            *out += "    entry " + std::to_string(k) + " " + Str(e.ppParticleSysName[k]) + "\n";
        const Effect& x = e.effectDesc;
        *out += "    velocity " + UseName(x.iVelocityUse) + ", colour " + UseName(x.iColorUse) + ", scale " +
                UseName(x.iScaleUse) + ", time " + UseName(x.iTimeUse) + " " + Num(x.fTime) + ", emitCount " +
                std::to_string(x.iEmitCount) + "\n";
        // The object is made only to learn whether the class name is known; nothing but its being
        // null or not is used. Deleting a null probe does nothing.
        EffectType* probe = CreateEffectType(e.pClassName);
        const char* why = EffectType_CheckRecord(&e);
        // A reason from EffectType_CheckRecord takes precedence, and the unknown class is reported
        // only when that check found nothing. An empty reason means the record is accepted.
        std::string reason = why ? why : (!probe ? "unknown class " + Str(e.pClassName) : "");
        delete probe;
        if (!reason.empty()) {
            const std::string line = "effect " + std::to_string(i) + " " + Str(e.pEffectName) + " refused: " + reason;
            *out += "    // " + line + "\n";
            bad += line + "\n";
        }
    }
    for (int i = 0; i < d->iDecalDescriptorCount; i++) {
        const DecalDescriptor& k = d->pDecalDescriptors[i];
        *out += "decal " + std::to_string(i) + " " + Str(k.pMatName) + " colourFade " + Num(k.fColorFadeTime) +
                " alphaFade " + Num(k.fAlphaFadeTime) + " scale " + Num(k.vScale.x) + " " + Num(k.vScale.y) + " " +
                Num(k.vScale.z) + "\n";
    }
    for (int i = 0; i < d->iPowerupFXCount; i++) {
        const PowerupFXData& p = d->pPowerupFX[i];
        *out += "powerup " + std::to_string(i) + " " + PowerUpName(p.powerupType) + " colour " + V4(p.colour) +
                " maxScale " + Num(p.maxScale) + "\n";
    }
    // bad holds its own copies of the names and reasons, so the records can be released before the
    // error is set.
    VISFXReflectionData_Destroy(d);
    if (!bad.empty()) {
        // Drops the newline after the last reason. Each reason has text, so bad stays non-empty
        // and the return below still gives false.
        bad.pop_back();
        *error = bad;
    }
    return bad.empty();
}

namespace {

int VISFXToolMain(int argc, char** argv) {
    // Exit code 2 marks a wrong call, as in the other tools; past this point the code comes from
    // Tool_RunIniDump.
    if (!Tool_IsDumpCall(argc, argv, 1, "visfx dump FILE")) return 2;
    return Tool_RunIniDump(argv[1], "VISFX", true, VISFXTool_Dump);
}

}  // namespace

QVToolCommand sVISFXCommand(
    "visfx", "dump FILE", VISFXToolMain,
    "  FILE: a compiled \"VISFX.ini\" (built with `ini compile`); only its section \"VISFXReflectionData\"\n"
    "        is read, as the effect manager reads it.\n"
    "  Prints the spark colours, each particle type, pool, effect type (id, name, class, entries and\n"
    "  modes), decal kind and power-up glow with its position (its id). A file without the section, or\n"
    "  with a record the manager refuses (an unknown class, an entry its class needs missing, a life\n"
    "  of 0 for a shockwave or an enveloped model, an envelope in use with under two steps), is an\n"
    "  error naming each such record; they are printed marked as refused.\n");
