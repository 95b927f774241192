// Compiled animation scripts: the input is a .bbi image, read by the engine's
// reader; a script that loads is walked through every anim and event list.
#include <cstdint>

#include "qv/render/QVAnimScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    const char* why = nullptr;
    QVAnimScriptTemplate* t = QVAnimScript_ReadBinaryImage(data, (int)size, &why);
    if (!t) return 0;
    volatile int sum = 0;
    QVAnimScriptData* d = t->pAnimScriptData;
    for (int i = 0; i < d->nmbrOfAnims; i++) {
        const QVAnim& a = d->pAnims[i];
        for (int kind = 0; kind <= 6; kind++) {
            const QVAnimScriptedEvent* e = a.GetFirstEvent(kind);
            for (int k = 0; k < a.GetNumberOfEvents(kind); k++) sum = sum + e[k].frameNo + (e[k].pName ? e[k].pName[0] : 0);
        }
    }
    QVAnimScript_FreeTemplate(t);
    return 0;
}
