#pragma once
// Checks of model images at load (see MdlFormat.h): every offset, count and
// index of a ".mdl" and its ".mdg" is checked before anything reads through
// it, and a damaged file is refused with the reason.
#include "platform/Types.h"

struct QVModelTemplate;

// off + len bytes lie inside an image of size bytes.
bool Mdl_Fits(u32 off, u64 len, u32 size);
// The name starts with the letter (either case) and an underscore ("b_", "c_").
bool Mdl_IsPrefixed(const char* name, char letter);
// Reads the header and tables of a .mdl image into the template's side
// tables (sized from the header's counts); null, or the reason for a refusal.
const char* Mdl_ReadTemplate(QVModelTemplate* t, const u8* img, u32 size);
// Checks the geometry of every mesh chunk and shadow record of a template
// against its .mdg image; null, or the reason for a refusal.
const char* Mdg_CheckGeometry(const QVModelTemplate* t, const u8* mdg, u32 size);
