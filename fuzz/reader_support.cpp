#include "reader_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "fuzz_support.h"

std::string WriteInputFile(const std::uint8_t* data, std::size_t size) {
  static const int fd = memfd_create("reader-fuzz", 0);
  Check(fd >= 0, "memfd_create");
  Check(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size), "write the file");
  return "/proc/self/fd/" + std::to_string(fd);
}

ResourceTree Sorted(ResourceTree resources) {
  std::stable_sort(resources.begin(), resources.end(), InTreeOrder);
  return resources;
}
