/*
 * Defines the fixture's update counter and hook, static because CountingUpdate runs without an
 * object.
 */
#include "qv/system/SystemFixture.h"

int StartedSystem::sUpdates = 0;
int (*StartedSystem::sOnUpdate)(int frame) = nullptr;
