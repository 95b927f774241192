/*
 * Generates the ReflectAll bodies of the script event records from the field lists in the header.
 * Each body handles the record's own keys and then hands the line to the base record named in the
 * macro.
 */
#include "game/Properties/PropertyReflect_Event.h"

// A damage event chains twice: damageType first, then the message event's pMessageName and
// pScript, then the PropertyReflect keys.
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_Event, PROPERTYREFLECT_EVENT_FIELDS, PropertyReflect)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_MessageEvent, PROPERTYREFLECT_MESSAGEEVENT_FIELDS, PropertyReflect)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_DamageEvent, PROPERTYREFLECT_DAMAGEEVENT_FIELDS,
                               PropertyReflect_MessageEvent)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_Timer, PROPERTYREFLECT_TIMER_FIELDS, PropertyReflect)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_AnimEvent, PROPERTYREFLECT_ANIMEVENT_FIELDS, PropertyReflect)
REFLECT_RECORD_REFLECTALL_BASE(PropertyReflect_ScriptVariable, PROPERTYREFLECT_SCRIPTVARIABLE_FIELDS,
                               PropertyReflect)
