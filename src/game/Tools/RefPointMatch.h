#pragma once
// Finding a model reference point by a short name: the point whose name is
// the text (ignoring case), or ends in "_" followed by it.
struct QVModel;

// The index of the first matching point; -1 for no model, no name or no match.
int Tools_GetMatchingRefPointIndex(const QVModel* model, const char* name);
