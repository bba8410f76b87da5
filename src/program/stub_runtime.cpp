#include "program/stub_runtime.h"

#include <cstddef>
#include <new>

#include "startup/os_access.h"
#include "strings/FWSFXStrings19.h"

namespace {
bool OutOfMemoryShown = false;

// Also the end of a request beyond what a string can hold: without exceptions the program can
// only stop, and such a size comes from nothing but memory running out. The box itself needs
// memory for its texts; failing again there ends the process at once instead of recursing.
[[noreturn]] void OutOfMemory() {
  if (OutOfMemoryShown) TerminateProgram(1);
  OutOfMemoryShown = true;
  FatalNoMemory();
}

void* HeapBlock(std::size_t size) {
  void* block = AllocateBlock(size != 0 ? size : 1);
  if (block == nullptr) OutOfMemory();
  return block;
}

}  // namespace

// Every form of new and delete, over the program's heap blocks, so that none of the library's
// (over the C run-time's heap) is linked.
void* operator new(std::size_t size) { return HeapBlock(size); }
void* operator new[](std::size_t size) { return HeapBlock(size); }
void operator delete(void* block) noexcept { FreeBlock(block); }
void operator delete[](void* block) noexcept { FreeBlock(block); }
void operator delete(void* block, std::size_t) noexcept { FreeBlock(block); }
void operator delete[](void* block, std::size_t) noexcept { FreeBlock(block); }

// The library's failure handlers that the program's strings and vectors call (a string made from
// a null pointer included, which the program never does). A handler missing here shows at link
// time as a clash with the library's own, which would bring exceptions in.
namespace std {
void __throw_bad_alloc() { OutOfMemory(); }
void __throw_length_error(const char*) { OutOfMemory(); }
void __throw_out_of_range_fmt(const char*, ...) { OutOfMemory(); }
void __throw_logic_error(const char*) { OutOfMemory(); }
}  // namespace std

// The list the linker builds from the .ctors sections: -1 (or the count), the initialisers, 0.
extern "C" void (*__CTOR_LIST__[])();

void RunStaticInitialisers() {
  std::size_t count = 0;
  while (__CTOR_LIST__[count + 1] != nullptr) ++count;
  for (; count > 0; --count) __CTOR_LIST__[count]();
}

// Registrations of destructors for globals; nothing is run at exit, so nothing is kept.
extern "C" int atexit(void (*)()) { return 0; }
