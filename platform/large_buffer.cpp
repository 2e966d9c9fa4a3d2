// The kit's large blocks: from malloc while small, from the kernel on huge pages once large.
#include "large_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kit {
namespace {

constexpr std::size_t kPageBytes = 4096;
constexpr std::size_t kHugePageBytes = std::size_t{2} * 1024 * 1024;
// A block smaller than a huge page would leave the rest of its page resident and unused
// (a 640 x 480 buffer, 1.2 MB, would hold on to 2 MiB); malloc's pages serve it.
constexpr std::size_t kLargeBlockBytes = kHugePageBytes;

// AddressSanitizer guards only what malloc hands out, so under it every block comes
// from malloc and a write past the end of a back buffer or a sound is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool IsLarge(std::size_t bytes) { return !kSanitized && bytes >= kLargeBlockBytes; }

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

}  // namespace

// The block starts on a huge page boundary and ends on one: a last part left on
// ordinary pages costs a page fault for every 4 KiB of it, as much as all the huge
// pages together. ReleaseLargeTail gives back what the block's user leaves of it.
void* AllocateLarge(std::size_t bytes) {
  if (!IsLarge(bytes)) {
    if (void* block = std::malloc(std::max<std::size_t>(bytes, 1))) return block;
    throw std::bad_alloc();
  }
  const std::size_t length = RoundUp(bytes, kHugePageBytes);
  if (length < bytes || length + kHugePageBytes < length) throw std::bad_alloc();
  // One huge page more than needed, so that an aligned start fits; the ends go back.
  void* mapped = mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = RoundUp(start, kHugePageBytes);
  const std::uintptr_t end = start + length + kHugePageBytes;
  if (aligned > start) munmap(mapped, aligned - start);
  if (end > aligned + length)
    munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  // Only advice: without huge pages the block still works on ordinary ones.
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeLarge(void* block, std::size_t bytes) {
  if (!IsLarge(bytes)) {
    std::free(block);
  } else {
    munmap(block, RoundUp(bytes, kHugePageBytes));
  }
}

void ReleaseLargeTail(void* block, std::size_t used, std::size_t bytes) {
  if (!IsLarge(bytes)) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t unused = RoundUp(start + used, kPageBytes);
  const std::uintptr_t end = start + RoundUp(bytes, kHugePageBytes);
  if (unused < end) madvise(reinterpret_cast<void*>(unused), end - unused, MADV_DONTNEED);
}

}  // namespace kit
