/*
 * Searches a model's reference points in index order, so the lowest matching index wins.
 */
#include "game/Tools/RefPointMatch.h"

#include <cstring>

#include "qv/core/QVString.h"
#include "qv/render/QVModel.h"

int Tools_GetMatchingRefPointIndex(const QVModel* model, const char* name) {
    if (!model || !name || !*name) return -1;
    const size_t len = strlen(name);
    const int n = QVModel_GetNmbrOfRefPoints(model);
    for (int i = 0; i < n; i++) {
        const char* rp = QVModel_GetRefPointName(model, i);
        if (!rp) continue;
        if (Str_CompareIgnoreCase(rp, name) == 0) return i;
        const size_t l = strlen(rp);
        // Being longer than the text leaves room for the underscore: "arm_hand" with "hand" tests
        // index 3.
        if (l > len && rp[l - len - 1] == '_' && Str_CompareIgnoreCase(rp + (l - len), name) == 0) return i;
    }
    return -1;
}
