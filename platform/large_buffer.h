// Room for the kit's large blocks: a picture's pixels, a sound's samples and a media
// file's bytes. Blocks of a huge page (2 MiB) or more come straight from the kernel on
// 2 MiB boundaries and are advised onto huge pages, so that filling ten megabytes of music
// takes a few page faults instead of one for every 4 KiB. Elements are left unset when
// a vector of them grows: every user writes them before it reads them. Room that
// cannot be had throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace kit {

void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* block, std::size_t bytes);

template <class T>
struct LargeBufferAllocator {
  using value_type = T;

  LargeBufferAllocator() = default;
  template <class U>
  LargeBufferAllocator(const LargeBufferAllocator<U>&) {}

  T* allocate(std::size_t count) { return static_cast<T*>(AllocateLarge(count * sizeof(T))); }
  void deallocate(T* block, std::size_t count) { FreeLarge(block, count * sizeof(T)); }

  template <class U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const LargeBufferAllocator<U>&) const {
    return true;
  }
};

template <class T>
using LargeVector = std::vector<T, LargeBufferAllocator<T>>;

// Gives the pages of a large block past its first `used` bytes back to the kernel;
// they read as zeros if they are written again.
void ReleaseLargeTail(void* block, std::size_t used, std::size_t bytes);

// For a vector that will not grow again: the room past its elements.
template <class T>
void ReleaseUnusedRoom(LargeVector<T>& elements) {
  ReleaseLargeTail(elements.data(), elements.size() * sizeof(T), elements.capacity() * sizeof(T));
}

}  // namespace kit
