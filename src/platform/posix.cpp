// The platform layer on Linux and other POSIX systems.
//
// Standard input is read through the engine's shared input buffer over
// descriptor 0.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/input_buffer.h"
#include "platform/platform.h"

namespace {

// True when a read of descriptor 0 would return at once. POLLHUP alone is
// what some terminals and pipes report at their end; an error or a closed
// descriptor also makes the read return (and end the input).
bool Readable_Now() {
  pollfd p{0, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  return (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

long Read_Descriptor(char* into, size_t capacity) {
  ssize_t n;
  do n = read(0, into, capacity);
  while (n < 0 && errno == EINTR);
  return (long)n;
}

const T_ByteSource standard_input{Readable_Now, Read_Descriptor};

constexpr size_t LARGE_PAGE = 2u << 20;

size_t Whole_Large_Pages(size_t bytes) { return (bytes + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1); }

}  // namespace

void Setup_Standard_Streams() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

bool Read_Line(char* line) { return Buffered_Read_Line(standard_input, line); }

uint32_t Input_Waiting() { return Buffered_Input_Waiting(standard_input); }

#ifdef ENGINE_TEST_CLOCK
int32_t (*test_clock)() = nullptr;
#endif

int32_t Clock_Milliseconds() {
#ifdef ENGINE_TEST_CLOCK
  if (test_clock) return test_clock();
#endif
  // Counted from the first reading, so the 32-bit value lasts 24 days of
  // running rather than 24 days since boot.
  static const int64_t base = [] {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
  }();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int32_t)((int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000 - base);
}

// Anonymous mappings are zero-filled and take memory only as they are
// touched, as a zeroed allocation does. One large page more is mapped and
// what lies outside the aligned block is given back.
void* Allocate_Table(size_t bytes) {
  const size_t size = Whole_Large_Pages(bytes);
  char* mapped =
      static_cast<char*>(mmap(nullptr, size + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (mapped == MAP_FAILED) return nullptr;
  char* start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(mapped) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1));
  if (start > mapped) munmap(mapped, (size_t)(start - mapped));
  if (mapped + LARGE_PAGE > start) munmap(start + size, (size_t)(mapped + LARGE_PAGE - start));
#ifdef MADV_HUGEPAGE
  madvise(start, size, MADV_HUGEPAGE);  // a hint: without large pages the table works the same
#endif
  return start;
}

void Release_Table(void* table, size_t bytes) {
  if (table) munmap(table, Whole_Large_Pages(bytes));
}

int Silence_Standard_Output() {
  std::fflush(stdout);
  const int saved = dup(1);
  const int null_output = open("/dev/null", O_WRONLY);
  if (null_output >= 0) {
    dup2(null_output, 1);
    close(null_output);
  }
  return saved;
}

void Restore_Standard_Output(int saved) {
  std::fflush(stdout);
  if (saved < 0) return;
  dup2(saved, 1);
  close(saved);
}
