#pragma once
// The base of the game's managers and the single-instance link each manager
// keeps to itself. The game's module set constructs the managers, runs Init
// when the level's global data loads, Update once per in-game frame and
// Deinit when it releases them.

class GameModule {
public:
    virtual ~GameModule() {}
    virtual void Init() {}
    virtual void Deinit() {}
    virtual void Update() {}
};

// The one instance of a manager class: the class's constructor stores itself
// in pInstance and its destructor clears it.
template <class T>
class Singleton {
public:
    static inline T* pInstance = nullptr;
    static T* Get() { return pInstance; }

protected:
    ~Singleton() { pInstance = nullptr; }
};
