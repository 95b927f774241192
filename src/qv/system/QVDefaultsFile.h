#pragma once
// Reading the engine settings file "QVDefaults.ini" into gQVDefaults
// (qv/core/QVDefaults.h), once the archives are up.

class QVIniLine;

// Reads "QVDefaults.ini"; 0 when the file is missing (earlier values stay).
int System_InitDefaultsFromFile();
// Host: puts the built-in defaults back and releases the file's image (tests).
void System_ResetDefaultSettings();

void System_ParseDefaultSystemSettings(QVIniLine* sectionLine);
void System_ParseDefaultTextureSettings(QVIniLine* sectionLine);
void System_ParseDefaultModelSettings(QVIniLine* sectionLine);
void System_ParseDefaultDebugSettings(QVIniLine* sectionLine);
void System_ParseDefaultEffectsSettings(QVIniLine* sectionLine);
void System_ParseDefaultInputSettings(QVIniLine* sectionLine);
void System_ParseDefaultDemoSettings(QVIniLine* sectionLine);
void System_ParseDefaultFontSettings(QVIniLine* sectionLine);
void System_ParseDefaultPropSwappingSettings(QVIniLine* sectionLine);
void System_ParseDefaultNetworkSettings(QVIniLine* sectionLine);
void System_ParseDefaultSoundSettings(QVIniLine* sectionLine);
void System_ParseDefaultCollisionSettings(QVIniLine* sectionLine);
void System_ParseDefaultStorageSettings(QVIniLine* sectionLine);
void System_ParseDefaultQV3ParticleSettings(QVIniLine* sectionLine);
void System_ParseDefaultQVDepthOfFieldSettings(QVIniLine* sectionLine);
void System_ParseDefaultQVMaterialSettings(QVIniLine* sectionLine);
