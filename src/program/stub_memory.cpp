// The memory and string routines the compiler, the library and the program call, in place of the
// C run-time's (which the stub does not link: a routine missing here fails the link). Built
// apart from the rest of the stub (no builtins, no link-time optimisation), so that none of these
// loops is recognised as a call of the routine it implements.
#include <cstddef>

extern "C" {
void* memcpy(void* to, const void* from, std::size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  while (count-- != 0) *d++ = *s++;
  return to;
}

void* memmove(void* to, const void* from, std::size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (d < s) {
    while (count-- != 0) *d++ = *s++;
  } else {
    while (count-- != 0) d[count] = s[count];
  }
  return to;
}

void* memset(void* to, int value, std::size_t count) {
  auto* d = static_cast<unsigned char*>(to);
  while (count-- != 0) *d++ = static_cast<unsigned char>(value);
  return to;
}

int memcmp(const void* a, const void* b, std::size_t count) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  for (; count != 0; --count, ++p, ++q)
    if (*p != *q) return *p < *q ? -1 : 1;
  return 0;
}

void* memchr(const void* bytes, int value, std::size_t count) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (; count != 0; --count, ++p)
    if (*p == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(p);
  return nullptr;
}

int strcmp(const char* a, const char* b) {
  const auto* p = reinterpret_cast<const unsigned char*>(a);
  const auto* q = reinterpret_cast<const unsigned char*>(b);
  for (; *p != 0 && *p == *q; ++p, ++q) {
  }
  return *p == *q ? 0 : (*p < *q ? -1 : 1);
}

std::size_t strlen(const char* text) {
  const char* p = text;
  while (*p != 0) ++p;
  return static_cast<std::size_t>(p - text);
}
}
