#pragma once
// A heap, a compiled ini and `count` loaded and resolved entities of one
// type, made the way a chunk makes them (descriptor once; then Init, the
// instance lines, LoadDone for each; Resolve for all). The ini holds the
// type's section and instance sections "I0", "I1" ...
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "game/Entities/Core/GameEntity.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

template <class Descriptor, class Entity>
class BenchEntityWorld {
public:
    // With `hugePages` the heap lies on the host's huge pages where it grants
    // them: the console reaches its memory without page tables, so a crowd too
    // large for the host's page cache (its TLB) should not pay page walks that
    // a small crowd does not (as BenchArena::StartOnHugePages).
    explicit BenchEntityWorld(int arenaBytes, bool hugePages = false) : arena(arenaBytes), huge(hugePages) {}

    void* mem = nullptr;
    QVHeap heap;
    QVIni ini;
    Descriptor* desc = nullptr;
    std::vector<Entity*> entities;

    bool Start(const std::string& text) {
        QVHeap::InitModule();
        if (huge) {
            const size_t page = 2u << 20, size = ((size_t)arena + page - 1) / page * page;
            mem = aligned_alloc(page, size);
            if (mem) madvise(mem, size, MADV_HUGEPAGE);
        } else {
            mem = aligned_alloc(64, (size_t)arena);
        }
        heap.Init(arena, 0, "Bench", mem, false);
        heap.Push();
        std::vector<uint8_t> image;
        std::string err;
        if (!Ini_Compile(text, "bench", &image, &err)) return false;
        void* copy = malloc(image.size());
        memcpy(copy, image.data(), image.size());
        memset(&ini, 0, sizeof ini);
        return ini.InitFromImage("bench", copy, (int)image.size(), 0, nullptr) == 1;
    }
    void Load(const char* type, int count) {
        desc = LoadMore<Descriptor, Entity>(type, count, "I", &entities);
    }
    // `count` entities of a further type of the same ini, with the lines of
    // the instances "<prefix>0", "<prefix>1" ... (a missing one adds none),
    // appended to `out`; the type's descriptor is returned. Unload takes them too.
    template <class D, class E>
    D* LoadMore(const char* type, int count, const char* prefix, std::vector<E*>* out) {
        D* d = (D*)TZPropEx_CreateDescriptor<D, E>();
        d->pName = type;
        d->Init();
        d->ParseGMSection(&ini, ini.GotoLine(type, nullptr));
        d->LoadDone();
        const size_t first = out->size();
        char name[32];
        for (int i = 0; i < count; i++) {
            snprintf(name, sizeof name, "%s%d", prefix, i);
            E* e = (E*)TZPropEx_CreateProp<E>(d);
            e->pDescriptor = d;
            e->Init();
            QVIniLine* section = ini.GotoLine(name, nullptr);
            for (QVIniLine* l = section ? ini.GetSubLine(section) : nullptr; l && !l->GetSectionName();
                 l = ini.GetNextLine(l))
                e->LoadLine(l);
            e->LoadDone();
            out->push_back(e);
        }
        for (size_t i = first; i < out->size(); i++) (*out)[i]->Resolve();
        own.push_back({d, std::vector<GameEntity*>(out->begin() + first, out->end())});
        return d;
    }
    // Every type's entities (the last made first), then its descriptor, the last type first.
    void Unload() {
        entities.clear();
        desc = nullptr;
        for (auto t = own.rbegin(); t != own.rend(); ++t) {
            for (auto it = t->entities.rbegin(); it != t->entities.rend(); ++it) (*it)->Deinit();
            t->desc->Deinit();
        }
        own.clear();
    }
    void Stop() {
        Unload();
        ini.Deinit();
        while (QVHeap::Current()) QVHeap::Pop();
        heap.DeInit();
        QVHeap::InitModule();
        free(mem);
    }

private:
    int arena;
    bool huge;
    // The descriptor and entities of each type loaded, in order.
    struct Loaded {
        GameEntityDescriptor* desc;
        std::vector<GameEntity*> entities;
    };
    std::vector<Loaded> own;
};
