#pragma once
// Placeholder managers of subsystems not built yet: each notes its
// construction, destruction, Init and Deinit in the shell's trace so that the
// order of the game's module set can be seen. A placeholder class in its
// area's header takes one of these bodies beside the calls the rest of the
// game already makes of it.
#include <type_traits>

#include "game/GameSystems/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"

// A call into a module not built yet, made only for its place in an order:
// does nothing and notes its name in the trace.
void ShellPlaceholder(const char* what);

// Registers a placeholder manager that is its class's single instance.
template <class T>
void ShellRegisterSingle(T* self) {
    if constexpr (std::is_base_of_v<Singleton<T>, T>) Singleton<T>::pInstance = self;
}

// Placeholder managers of later subsystems: each notes its construction,
// destruction, Init and Deinit so that the aggregate's order can be seen.
#define SHELL_MANAGER_BODY(T)                                \
public:                                                      \
    T() { ShellRegisterSingle(this); ShellPlaceholder(#T "()"); } \
    ~T() { ShellPlaceholder("~" #T "()"); }                  \
    void Init() { ShellPlaceholder(#T "::Init"); }           \
    void Deinit() { ShellPlaceholder(#T "::Deinit"); }       \
    void Update() { PLACEHOLDER(); }                         \
    void Draw() { PLACEHOLDER(); }

// A manager registered as its class's single instance.
#define SHELL_SINGLE_MANAGER(T) \
    class T : public Singleton<T> { SHELL_MANAGER_BODY(T) };
// A manager with its own constructor.
#define SHELL_MANAGER(T) \
    class T { SHELL_MANAGER_BODY(T) };
// A manager created on the current heap by GameSystems::Init.
#define SHELL_HEAP_MANAGER(T) \
    class T : public QVHeapObject, public Singleton<T> { SHELL_MANAGER_BODY(T) };

