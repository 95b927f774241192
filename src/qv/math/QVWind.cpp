/*
 * Answers a zero wind velocity whatever position is passed in.
 */
#include "qv/math/QVWind.h"

QVVector3 QVWind_GetVelocity(const QVVector3& position) { return QVVector3(0.0f, 0.0f, 0.0f, 0.0f); }
