// SoftBody_Init and SoftBody_Deinit live with the cloth collision pools
// (QVClothCollision.cpp), whose state they set up.
#include "qv/render/SoftBody.h"
