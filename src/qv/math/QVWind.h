#pragma once
// Wind at a position. No wind source is ever installed, so it is always still.
#include "qv/math/QVVector3.h"

QVVector3 QVWind_GetVelocity(const QVVector3& position);
