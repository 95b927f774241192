#pragma once
// A heap, a compiled ini and `count` loaded and resolved entities of one
// type, made the way a chunk makes them (descriptor once; then Init, the
// instance lines, LoadDone for each; Resolve for all). The ini holds the
// type's section and instance sections "I0", "I1" ...
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "game/Entities/GameEntity.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

template <class Descriptor, class Entity>
class BenchEntityWorld {
public:
    explicit BenchEntityWorld(int arenaBytes) : arena(arenaBytes) {}

    void* mem = nullptr;
    QVHeap heap;
    QVIni ini;
    Descriptor* desc = nullptr;
    std::vector<Entity*> entities;

    bool Start(const std::string& text) {
        QVHeap::InitModule();
        mem = aligned_alloc(64, (size_t)arena);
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
        desc = (Descriptor*)TZPropEx_CreateDescriptor<Descriptor, Entity>();
        desc->pName = type;
        desc->Init();
        desc->ParseGMSection(&ini, ini.GotoLine(type, nullptr));
        desc->LoadDone();
        char name[16];
        for (int i = 0; i < count; i++) {
            snprintf(name, sizeof name, "I%d", i);
            Entity* e = (Entity*)TZPropEx_CreateProp<Entity>(desc);
            e->pDescriptor = desc;
            e->Init();
            for (QVIniLine* l = ini.GetSubLine(ini.GotoLine(name, nullptr)); l && !l->GetSectionName();
                 l = ini.GetNextLine(l))
                e->LoadLine(l);
            e->LoadDone();
            entities.push_back(e);
        }
        for (Entity* e : entities) e->Resolve();
    }
    void Unload() {
        for (auto it = entities.rbegin(); it != entities.rend(); ++it) (*it)->Deinit();
        entities.clear();
        if (desc) desc->Deinit();
        desc = nullptr;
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
};
