#pragma once

// Counts the bytes the test program holds on the heap, and the most it held since a mark: for
// tests that prove a piece of work keeps a bounded amount whatever the size of its input. Include
// it in one source file of a test program only: it replaces the program's operator new and delete.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace allocation_count {

inline std::atomic<long long> live{0};
inline std::atomic<long long> peak{0};

inline void Took(void* block)
{
    const long long now = live += static_cast<long long>(malloc_usable_size(block));
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

inline void* Allocate(std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block)
        throw std::bad_alloc();
    Took(block);
    return block;
}

inline void Release(void* block) noexcept
{
    if (!block)
        return;
    live -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

// The most bytes held at once while `work` runs, beyond what was held when it began.
template <class Work>
long long PeakGrowthBytes(Work&& work)
{
    const long long before = live.load();
    peak = before;
    work();
    return peak.load() - before;
}

} // namespace allocation_count

void* operator new(std::size_t size)
{
    return allocation_count::Allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocation_count::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocation_count::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocation_count::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept
{
    allocation_count::Release(block);
}
void operator delete[](void* block) noexcept
{
    allocation_count::Release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    allocation_count::Release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    allocation_count::Release(block);
}
