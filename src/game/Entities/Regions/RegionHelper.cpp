#include "game/Entities/Regions/RegionHelper.h"

#include "qv/core/Debug.h"

int SphereData::ReflectAll(QVIniLine* line, ReflectMethod method) {
    PLACEHOLDER();
    return GameEntityReflect::ReflectAll(line, method);
}
int SphereData::LoadLine(QVIniLine* line) {
    PLACEHOLDER();
    return ReflectAll(line, RM_LoadLine);
}
int BoxData::ReflectAll(QVIniLine* line, ReflectMethod method) {
    PLACEHOLDER();
    return GameEntityReflect::ReflectAll(line, method);
}
int BoxData::LoadLine(QVIniLine* line) {
    PLACEHOLDER();
    return ReflectAll(line, RM_LoadLine);
}
int RegionReflect::ReflectAll(QVIniLine* line, ReflectMethod method) {
    PLACEHOLDER();
    return GameEntityReflect::ReflectAll(line, method);
}
void RegionHelper::Resolve(RegionReflect*) { PLACEHOLDER(); }
bool RegionHelper::IsTargetWithin(RegionReflect*, const QVVector3&, Matrix*, QVVector3*) {
    PLACEHOLDER();
    return false;
}
