#pragma once
#include <algorithm>
// Gameplay props built from inline ini text: a heap made current, one
// compiled ini per test, descriptors loaded from a section and props from
// another, with the model modules started over the test's served models
// (support/TestModel.h). `GameplayTestOn<Base>` puts the same on another fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "gameplay/TZPropEx.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "support/TestHeap.h"
#include "support/TestModel.h"
#include "support/TestProps.h"

template <class Base>
class GameplayTestOn : public Base {
protected:
    // Room for a world's path-search pool beside actors and their AI brains.
    static constexpr int kHeapSize = 1 << 21;
    void SetUp() override {
        Base::SetUp();
        heap.Start(kHeapSize, 0, "Gameplay");
        TestModel_Install();
    }
    void TearDown() override {
        for (auto it = props.rbegin(); it != props.rend(); ++it) (*it)->Deinit();
        for (auto it = descs.rbegin(); it != descs.rend(); ++it) (*it)->Deinit();
        if (loaded) ini.Deinit();
        TestModel_Uninstall();
        TZProperty::pInstanceMem = nullptr;
        heap.Stop();
        Base::TearDown();
    }

    void Load(const std::string& text) {
        std::vector<uint8_t> image;
        std::string err;
        ASSERT_TRUE(Ini_Compile(text, "t", &image, &err)) << err;
        void* copy = malloc(image.size());
        memcpy(copy, image.data(), image.size());
        ASSERT_EQ(ini.InitFromImage("t", copy, (int)image.size(), 0, nullptr), 1);
        loaded = true;
    }
    QVIniLine* Section(const char* name) { return ini.GotoLine(name, nullptr); }

    // A descriptor of section `type`; `beforeDone` runs between its lines and LoadDone.
    template <class D = TZPropExDescriptor, class P = TZPropEx>
    D* Descriptor(const char* type, void (*beforeDone)(D*) = nullptr) {
        D* d = (D*)TZPropEx_CreateDescriptor<D, P>();
        d->pName = type;
        d->Init();
        d->ParseGMSection(&ini, Section(type));
        if (beforeDone) beforeDone(d);
        d->LoadDone();
        descs.push_back(d);
        return d;
    }
    // A prop of the descriptor with the lines of section `instance` (none: no
    // lines), loaded and, unless `placeOnly`, resolved and reset.
    template <class P = TZPropEx>
    P* Prop(QVPropDescriptor* d, const char* instance = nullptr, bool placeOnly = false) {
        P* p = TestProps_Make<P>(d, &ini, instance, TZPropEx_CreateProp<P>);
        props.push_back(p);
        if (!placeOnly) {
            p->Resolve();
            p->Reset();
        }
        return p;
    }
    template <class T>
    T* Component(TZPropExDescriptor* d, const char* name) {
        return property_cast<T>(d->properties.Find(name));
    }

    TestHeap heap;
    QVIni ini;
    bool loaded = false;
    std::vector<QVPropDescriptor*> descs;
    std::vector<QVProp*> props;
};

using GameplayTest = GameplayTestOn<::testing::Test>;
