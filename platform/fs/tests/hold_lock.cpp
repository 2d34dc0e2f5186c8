// Another program that holds a byte-range lock on a file, as a second ZOV or a help viewer
// would: hold_lock <host file> <write|read|far>. It prints "locked" once the lock is held and
// keeps it until its standard input closes. On Windows "open" holds the file open for reading
// with only reading shared and no lock, as a help viewer or an editor holds a file there;
// "scan <ms>" holds it so for that many milliseconds and lets go by itself, as a virus scanner
// or the indexer does with a file it has just seen.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Tells the test the file is held, then holds it until the test closes this program's input.
void reportAndHold() {
  std::printf("locked\n");
  std::fflush(stdout);
  char c;
#ifdef _WIN32
  DWORD n = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) && n > 0) {
  }
#else
  while (::read(0, &c, 1) > 0) {
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && (std::strcmp(argv[2], "at") == 0 || std::strcmp(argv[2], "scan") == 0))) {
    std::fprintf(
        stderr, "usage: hold_lock <file> <write|read|far|open> | hold_lock <file> <at <offset>|scan <ms>>\n");
    return 2;
  }
  bool read = std::strcmp(argv[2], "read") == 0;
  bool at = std::strcmp(argv[2], "at") == 0;
  bool beyondEnd = at || std::strcmp(argv[2], "far") == 0;
#ifdef _WIN32
  if (std::strcmp(argv[2], "scan") == 0) {
    HANDLE h = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "scan: error %lu\n", GetLastError());
      return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
    CloseHandle(h);
    return 0;
  }
  if (std::strcmp(argv[2], "open") == 0) {
    HANDLE h = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "open: error %lu\n", GetLastError());
      return 1;
    }
    reportAndHold();
    CloseHandle(h);
    return 0;
  }
  // A byte-range lock through LockFileEx, as another Windows program holds it; the file is
  // open with full sharing, like the engine's own files.
  HANDLE h = CreateFileA(argv[1], read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "open: error %lu\n", GetLastError());
    return 1;
  }
  unsigned long long offset = at ? std::strtoull(argv[3], nullptr, 10) : beyondEnd ? 1000000000ULL : 0;
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFULL);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  if (!LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY | (read ? 0 : LOCKFILE_EXCLUSIVE_LOCK), 0, 1, 0, &o)) {
    std::fprintf(stderr, "LockFileEx: error %lu\n", GetLastError());
    return 1;
  }
  reportAndHold();
  CloseHandle(h);
  return 0;
#else
  int fd = ::open(argv[1], read ? O_RDONLY : O_RDWR);
  if (fd < 0) {
    std::perror("open");
    return 1;
  }
  struct flock fl {};
  fl.l_type = read ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  // "far": one byte far beyond the end of the file, where xBase programs put record locks;
  // taken as an open-file-description lock. The others are classic process locks.
  // "at <offset>": one byte at that offset, as a record lock of another program.
  fl.l_start = at ? std::atol(argv[3]) : beyondEnd ? 1000000000L : 0;
  fl.l_len = 1;
  if (::fcntl(fd, beyondEnd ? F_OFD_SETLK : F_SETLK, &fl) != 0) {
    std::perror("fcntl");
    return 1;
  }
  reportAndHold();
  ::close(fd);
  return 0;
#endif
}
