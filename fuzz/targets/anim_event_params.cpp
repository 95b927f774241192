// Animation event parameters as an actor reads them: the input is split at
// NUL bytes into parameters, each handed (in a buffer of exactly its size) to
// the "ShakeCamera", "DisableAttachment" and "Toggle" readers, and the
// disabled slots to an actor's attachment slots.
#include <cstdint>
#include <cstring>
#include <memory>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t start = 0;
    while (start <= size) {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + start, 0, size - start));
        const size_t n = end ? (size_t)(end - (data + start)) : size - start;
        std::unique_ptr<char[]> param(new char[n + 1]);
        if (n) std::memcpy(param.get(), data + start, n);
        param[n] = '\0';

        char name[128];
        float duration = 0.0f, magnitude = 0.0f, rotation = 0.0f;
        Actor::ReadShakeCameraParameter(param.get(), name, &duration, &magnitude, &rotation);
        volatile size_t nameLength = std::strlen(name);
        (void)nameLength;
        volatile unsigned int toggle = Actor::ReadToggleParameter(param.get());
        (void)toggle;
        AttachmentManager slots;
        const unsigned int disabled = Actor::ReadDisableAttachmentParameter(param.get());
        for (int i = 0; i < AttachmentManager::kSlots; i++)
            if (disabled & (1u << i)) slots.m_slot[i].bTempDisable = true;
        start += n + 1;
    }
    return 0;
}
