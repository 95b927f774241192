#pragma once
// Views.
void QVView_InitModule();
void QVView_Push();
void QVView_Pop();
class QVVector4;
void QVView_Clear(int flags, const QVVector4& colour, float depth, unsigned int stencil);
struct QVRect;
// Switches the current view to an orthographic screen view of the rectangle,
// or of the full screen for null.
void QVView_SetOrtho(const QVRect* rect);
