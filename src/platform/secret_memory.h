// The memory that holds what the user types and hides: the code word, the
// passcodes, the form. The process keeps its memory out of swap and out of
// core dumps, keeps the secrets themselves in a small region of their own
// that is locked first of all, and wipes the copies it no longer needs in a
// way the compiler cannot leave out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace veradozi {

// Locks the secrets' region, then the process's memory, now and to come, so
// that none of it is ever written to swap. Where the system allows less (a
// limit on locked memory), the memory the data lives in is locked as far as
// the limit goes: the heap, grown beforehand so that what comes later lands
// in it too, the stack and the data segments. A lock the system refuses is
// no error and says nothing. Then the process's memory is left out of core
// dumps, and its dump filter is set so that no memory of it, mapped later or
// not, goes into one. The mappings are read once, and only when the whole
// process cannot simply be locked or the dumps need them.
void guardSecretMemory();

// Storage for the secrets while they are typed and kept (the code word, a
// passcode): blocks of a small region of their own, mapped on first use,
// left out of dumps and empty in a child process, and locked by
// guardSecretMemory before anything else, so it stays locked under the
// smallest limit on locked memory. A block is wiped when it is given back.
// A request the region has no room for is served by the ordinary heap, and
// wiped all the same.
void* takeSecretBlock(std::size_t size);
void giveBackSecretBlock(void* block, std::size_t size) noexcept;
// Where the region lies, for a check that it is locked; nullptr before its
// first use.
const void* secretRegion();
std::size_t secretRegionSize();
// Wipes the whole region at once, for a fault's handler: safe there.
void wipeSecretsNow() noexcept;

template <typename T>
struct SecretAllocator {
  using value_type = T;
  using is_always_equal = std::true_type;
  SecretAllocator() = default;
  template <typename U>
  SecretAllocator(const SecretAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(takeSecretBlock(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { giveBackSecretBlock(block, n * sizeof(T)); }
  friend bool operator==(const SecretAllocator&, const SecretAllocator&) { return true; }
};

// Text whose storage is a block of the secrets' region.
using SecretString = std::basic_string<char, std::char_traits<char>, SecretAllocator<char>>;
// A secret compares with any other text by its characters.
inline bool operator==(const SecretString& secret, std::string_view text) { return std::string_view(secret) == text; }

// For a child between fork and exec that is to run another program: gives
// that program back the dump filter the process started with. Uses only
// calls that are safe there.
void restoreDumpFilterForExec();

// Overwrites `size` bytes at `data` with zeros, a write the compiler keeps.
void wipe(void* data, std::size_t size);
// Overwrites every byte `text` has storage for, beyond its length up to its
// capacity too, and empties it; the storage stays for the next value.
template <typename Allocator>
void wipe(std::basic_string<char, std::char_traits<char>, Allocator>& text) {
  text.resize(text.capacity());  // the bytes past the end become part of it
  wipe(text.data(), text.size());
  text.clear();
}
// Stores the first `limit` characters of `value` in `target`, in storage
// made to hold `limit` characters: no later value moves it and leaves a copy
// behind. Smaller storage it had before is wiped first.
template <typename Allocator>
void storeSecret(std::basic_string<char, std::char_traits<char>, Allocator>& target, std::string_view value,
                 std::size_t limit) {
  if (target.capacity() < limit) {
    wipe(target);
    target.reserve(limit);
  }
  target.assign(value.substr(0, limit));
}
// Whether `typed` is `secret`, byte for byte. Every typed byte is compared,
// whatever the first difference, so the time it takes tells nothing of where
// the two part; it depends on the typed length alone.
bool sameSecret(std::string_view typed, std::string_view secret);

}  // namespace veradozi
