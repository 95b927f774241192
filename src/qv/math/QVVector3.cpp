/*
 * Defines the shared constants of both vector classes; their constexpr constructors and literal
 * arguments give constant initialisation, so static initialisers in other files can read them
 * before dynamic start-up code runs, and QVVector4::identity and Black hold equal values.
 */
#include "qv/math/QVVector3.h"

#include "qv/math/QVVector4.h"

const QVVector3 QVVector3::zero(0.0f, 0.0f, 0.0f, 0.0f);
const QVVector3 QVVector3::one(1.0f, 1.0f, 1.0f, 1.0f);
const QVVector3 QVVector3::up(0.0f, 1.0f, 0.0f, 0.0f);
const QVVector3 QVVector3::right(1.0f, 0.0f, 0.0f, 0.0f);
const QVVector3 QVVector3::forward(0.0f, 0.0f, 1.0f, 0.0f);

const QVVector4 QVVector4::zero(0.0f, 0.0f, 0.0f, 0.0f);
const QVVector4 QVVector4::one(1.0f, 1.0f, 1.0f, 1.0f);
const QVVector4 QVVector4::identity(0.0f, 0.0f, 0.0f, 1.0f);
const QVVector4 QVVector4::Red(1.0f, 0.0f, 0.0f, 1.0f);
const QVVector4 QVVector4::Green(0.0f, 1.0f, 0.0f, 1.0f);
const QVVector4 QVVector4::Black(0.0f, 0.0f, 0.0f, 1.0f);
const QVVector4 QVVector4::Grey(0.5f, 0.5f, 0.5f, 1.0f);
const QVVector4 QVVector4::White(1.0f, 1.0f, 1.0f, 1.0f);
