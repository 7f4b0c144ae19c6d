/*
 * Recycles coroutine frame memory through one free list per size class. A request pops its class's
 * list first, then cuts from the newest slab, adding a slab when the rest is too small. Both take
 * and give choose between pool and heap from the byte count, so a block must come back with the
 * count it was requested with. Slabs stay allocated for reuse.
 */
#include "platform/routine.h"

#include <array>
#include <memory>
#include <new>
#include <vector>

namespace trap {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kStep = 64;
constexpr std::size_t kLargest = 2048;
constexpr std::size_t kSlab = 64 * 1024;

struct Pool {
    struct Free {
        Free* next;
    };
    std::array<Free*, kLargest / kStep + 1> free{};  // by class: a block of class c is c * kStep bytes
    std::vector<std::unique_ptr<std::byte[]>> slabs;
    std::byte* cursor = nullptr;  // the unused rest of the newest slab
    std::size_t left = 0;

    void addSlab() {
        slabs.push_back(std::make_unique<std::byte[]>(kSlab));
        cursor = slabs.back().get();
        left = kSlab;
    }
    void* take(std::size_t cls) {
        if (Free* f = free[cls]) {
            free[cls] = f->next;
            return f;
        }
        const std::size_t bytes = cls * kStep;
        // The old slab's remainder is dropped; a new slab fits even the largest class.
        if (left < bytes) addSlab();
        void* block = cursor;
        cursor += bytes;
        left -= bytes;
        return block;
    }
    void give(void* block, std::size_t cls) {
        // The link lives inside the returned block, overwriting its first bytes, so giving back
        // allocates nothing.
        auto* f = static_cast<Free*>(block);
        f->next = free[cls];
        free[cls] = f;
    }
};

// Never destroyed: a routine may outlive the statics (an engine kept in one).
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

// Rounds up: 64 bytes are class 1, 65 are class 2.
std::size_t classOf(std::size_t bytes) { return (bytes + kStep - 1) / kStep; }

}  // namespace

void* RoutineFrames::take(std::size_t bytes) {
    if (!kPooled || bytes > kLargest || bytes == 0) return ::operator new(bytes);
    return pool().take(classOf(bytes));
}

void RoutineFrames::give(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (!kPooled || bytes > kLargest || bytes == 0) {
        ::operator delete(block);
        return;
    }
    pool().give(block, classOf(bytes));
}

void RoutineFrames::prepare() {
    // Later calls add nothing once a slab exists.
    if (kPooled && pool().slabs.empty()) pool().addSlab();
}

}  // namespace trap
