#pragma once
// Model metadata.
void QVMetadata_InitModule();
void QVMetadata_DeinitModule();
