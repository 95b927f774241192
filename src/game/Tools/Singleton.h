#pragma once
// The one instance of a manager class: the class's constructor stores itself
// in pInstance (a base cannot do it: the object is not yet of the class while
// the base is built) and this destructor clears it.
template <class T>
class Singleton {
public:
    static inline T* pInstance = nullptr;
    static T* Get() { return pInstance; }

    Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
    ~Singleton() { pInstance = nullptr; }
};
