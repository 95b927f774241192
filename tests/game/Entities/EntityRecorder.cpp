/*
 * Defines the class record of the fixture's recorder property, named "Recorder".
 */
#include "game/Entities/EntityFixture.h"

TZPROPERTY_DEFINE_CLASS(EntityRecorderProperty, "Recorder", nullptr);
