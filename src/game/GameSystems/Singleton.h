#pragma once
// The single instance of a manager class: the constructor registers the
// object, the destructor clears the registration.
template <class T>
class Singleton {
public:
    static inline T* pInstance = nullptr;
    Singleton() { pInstance = static_cast<T*>(this); }
    ~Singleton() { pInstance = nullptr; }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};
