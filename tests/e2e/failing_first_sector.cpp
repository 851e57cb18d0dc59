// Loaded with LD_PRELOAD, makes the first sector of every block device fail as a worn diskette's
// does (EIO on a read at offset 0): KOVA_FAIL_FIRST_SECTOR=once fails the first such read only,
// =always every one. Reads elsewhere, and of other files, go through.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fails(int fd, off_t offset) {
    static int failed = 0;
    const char* mode = getenv("KOVA_FAIL_FIRST_SECTOR");
    struct stat info;
    if (mode == nullptr || offset != 0 || fstat(fd, &info) != 0 || !S_ISBLK(info.st_mode)) {
        return false;
    }
    if (strcmp(mode, "once") == 0 && failed > 0) {
        return false;
    }
    ++failed;
    return true;
}

}  // namespace

extern "C" {

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static Pread real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread64"));
    if (fails(fd, offset)) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    return pread64(fd, buffer, count, offset);
}
}
