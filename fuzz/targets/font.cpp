// Fonts: the input is a template font "F.FNB", then "\n--\n", a page font's
// page "G0.fnt", then "\n--\n" and a marked-up text. Both fonts are created
// through the real loader; the text is measured, wrapped and drawn with each
// (marked up, plain, in the 2-D placements, in a perspective view, at odd
// sizes), and the fonts are destroyed.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"

namespace {

void Exercise(QVFont* f, const char* text) {
    if (!f) return;
    float h = 0.0f;
    for (float size : {0.0f, 13.0f, -5.0f})
        for (float wrap : {0.0f, 40.0f, 0.5f}) QVFont_CalculateWidth(f, text, size, wrap, -1, &h);
    int end = 0;
    for (int offset = 0; text[offset];) {
        int step = QVFont_GetNextWrapPoint(f, text + offset, 60.0f, 0.0f, &end);
        if (step <= 0) break;
        offset += step;
    }
    QVFont_DrawString(f, text, QVVector3(10, 10, 0), 0.0f, QVVector4::one, -1, Matrix::identity);
    QVFont_DrawString(f, text, QVVector3(10, 10, 0), 20.0f, QVVector4::one, 7, Matrix::identity);
    f->CalcLength(text);
    Matrix m = Matrix::identity;
    for (int j = 0; j < FONTJUSTIFY_NMBR_OF_JUSTIFICATIONS; j += 3)
        f->DrawString(text, 200.0f, 100.0f, &m, j, 0x80808080u, 1.0f, 1.0f, true);
    f->DrawString(text, 0.0f, 0.0f, &m, 7, 0x80808080u, 2.0f, 0.5f, false);
    f->DrawString2dSimple(text, 320, 256, 0x80808080u, 1.0f, FONTJUSTIFY_CENTRE);
    f->DrawString2dWrapped(text, 320, 256, 300, 200, 1.0f, FONTJUSTIFY_BOTTOM_FULL, 0x80808080u);
    f->DrawWrappedText(text, 20, 20, 300, 200, 0.75f, FONTJUSTIFY_TOP_RIGHT, 0x80808080u);
    QVView_Push();
    QVView_SetProjection(1.0f, 1.0f, 1000.0f);
    f->DrawString(text, 200.0f, 100.0f, &m, FONTJUSTIFY_CENTRE, 0x80808080u, 1.0f, 1.0f, true);
    QVView_Pop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_StartDrawing();
    if (size > (1u << 20)) return 0;
    std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 3);
    parts.resize(3);
    Fuzz_DiscBegin();
    QVMaterial_InitModule();
    QVFont::InitModule();
    GXHostSetRaster(false);
    QVView_SetOrtho(nullptr);
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("F.FNB", parts[0].data(), parts[0].size()),
                                         Fuzz_File("G0.fnt", parts[1].data(), parts[1].size())})) {
        QVFont* f = QVFont::Create("F");
        QVFont* g = QVFont::Create("G");
        const std::string text = Fuzz_Text(parts[2].data(), parts[2].size());
        Exercise(f, text.c_str());
        Exercise(g, text.c_str());
        if (f) f->Destroy();
        if (g) g->Destroy();
    }
    QVFont::DeinitModule();
    QVMaterial_DeinitModule();
    QVView_InitModule();
    GXHostReset();
    Fuzz_DiscEnd();
    return 0;
}
