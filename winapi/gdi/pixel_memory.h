// Where pixel buffers live. A surface's memory comes zeroed and untouched: black costs nothing
// until something draws on it, and a window-sized buffer lies in one huge page where the system
// gives them, so that its first drawing takes one page fault instead of hundreds (which were
// most of a short headless run).
#pragma once

#include <cstddef>
#include <new>
#include <utility>

// Zeroed memory for bytes, or nullptr when there is none; freed with the same size.
void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* memory, std::size_t bytes);

// An element made without a value is left as the memory holds it: zero in a fresh buffer, so a
// vector resized from empty reads zeros; grown again after shrinking, its new elements do not.
template <typename T>
struct PixelAllocator {
    using value_type = T;

    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) {}

    T* allocate(std::size_t count) {
        void* memory = AllocatePixelMemory(count * sizeof(T));
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t count) { FreePixelMemory(memory, count * sizeof(T)); }

    template <typename U>
    void construct(U* place) {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const PixelAllocator<U>&) const {
        return true;
    }
};
