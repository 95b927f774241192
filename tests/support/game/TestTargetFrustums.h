#pragma once
// The target frustums' test seam: game tests link this stand-in
// (TestTargetFrustums.cpp) in place of the frustum manager's placeholders.
// A test sets the frustums by name (planes, apex and cone range); the manager
// hands them out and logs the matrices it was asked to compute them for.
#include <string>
#include <vector>

#include "game/Camera/CameraManager.h"

// Sets (or replaces) the frustum of that name, matched ignoring case.
void TestFrustums_Set(const char* name, const QVFrustum& planes, const QVVector3& apex, float coneRange = 0.0f);
void TestFrustums_Clear();
// The matrices CalculateFrustums was given, oldest first.
std::vector<Matrix>& TestFrustums_Calculated();
// The names GetFrustum was asked for, oldest first.
std::vector<std::string>& TestFrustums_Asked();
// Six planes that hold everything (every plane faces +x with a huge offset).
QVFrustum TestFrustums_Everything();
// Everything with x at least `x` (the other five planes hold everything).
QVFrustum TestFrustums_XAtLeast(float x);
