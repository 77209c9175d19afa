// The memory that holds what the user types and hides: the code word, the
// passcodes, the form. The process keeps all of its memory out of swap and
// out of core dumps, and wipes the copies it no longer needs in a way the
// compiler cannot leave out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veradozi {

// Locks the process's memory, now and to come, so that none of it is ever
// written to swap. Where the system allows less (a limit on locked memory),
// the memory the data lives in is locked: the heap, grown beforehand so that
// what comes later lands in it too, the stack and the data segments. A lock
// the system refuses is no error and says nothing. Then every writable
// mapping is left out of core dumps, and the process's dump filter is set so
// that no memory of it, mapped later or not, goes into one.
void guardSecretMemory();

// For a child between fork and exec that is to run another program: gives
// that program back the dump filter the process started with. Uses only
// calls that are safe there.
void restoreDumpFilterForExec();

// Overwrites `size` bytes at `data` with zeros, a write the compiler keeps.
void wipe(void* data, std::size_t size);
// Overwrites every byte `text` has storage for, beyond its length up to its
// capacity too, and empties it; the storage stays for the next value.
void wipe(std::string& text);
// Stores the first `limit` characters of `value` in `target`, in storage
// made to hold `limit` characters: no later value moves it and leaves a copy
// behind. Smaller storage it had before is wiped first.
void storeSecret(std::string& target, std::string_view value, std::size_t limit);
// Whether `typed` is `secret`, byte for byte. Every typed byte is compared,
// whatever the first difference, so the time it takes tells nothing of where
// the two part; it depends on the typed length alone.
bool sameSecret(std::string_view typed, std::string_view secret);

}  // namespace veradozi
