// Loaded with LD_PRELOAD, makes chosen sectors of every block device fail as a worn diskette's
// do (EIO), for the reads and writes that take them in; reads and writes elsewhere, and of other
// files, go through.
//   KOVA_FAIL_FIRST_SECTOR=once   the first read at offset 0 fails; =always every one
//   KOVA_FAIL_READS=7,8,2000      reads that take in any of these sectors of 512 bytes fail
//   KOVA_FAIL_WRITES=1080-1115    writes that take in any sector of this range fail
//   KOVA_HOLD_WRITE_AT=1080 KOVA_HOLD_WHILE=FILE
//                                 a write that takes in sector 1080 waits while FILE exists, so
//                                 that a test can act while the program stands there
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool block_device(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISBLK(info.st_mode);
}

bool first_sector_fails(int fd, off_t offset) {
    static int failed = 0;
    const char* mode = getenv("KOVA_FAIL_FIRST_SECTOR");
    if (mode == nullptr || offset != 0 || !block_device(fd)) {
        return false;
    }
    if (strcmp(mode, "once") == 0 && failed > 0) {
        return false;
    }
    ++failed;
    return true;
}

// Whether a request of `count` bytes at `offset` takes in a sector that `list` names: numbers
// and ranges FIRST-LAST separated by commas.
bool takes_in(const char* list, off_t offset, size_t count) {
    if (list == nullptr || count == 0) {
        return false;
    }
    const long first = offset / 512;
    const long last = (offset + static_cast<off_t>(count) - 1) / 512;
    for (const char* at = list;;) {
        char* end = nullptr;
        const long low = strtol(at, &end, 10);
        if (end == at) {
            return false;
        }
        long high = low;
        if (*end == '-') {
            const char* from = end + 1;
            high = strtol(from, &end, 10);
            if (end == from) {
                return false;
            }
        }
        if (low <= last && high >= first) {
            return true;
        }
        if (*end != ',') {
            return false;
        }
        at = end + 1;
    }
}

}  // namespace

extern "C" {

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    using Pread = ssize_t (*)(int, void*, size_t, off_t);
    static Pread real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, "pread64"));
    if (first_sector_fails(fd, offset) ||
        (takes_in(getenv("KOVA_FAIL_READS"), offset, count) && block_device(fd))) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, count, offset);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    return pread64(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t count, off_t offset) {
    using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
    static Pwrite real = reinterpret_cast<Pwrite>(dlsym(RTLD_NEXT, "pwrite64"));
    const char* hold_file = getenv("KOVA_HOLD_WHILE");
    if (hold_file != nullptr && takes_in(getenv("KOVA_HOLD_WRITE_AT"), offset, count) &&
        block_device(fd)) {
        while (access(hold_file, F_OK) == 0) {
            usleep(10000);
        }
    }
    if (takes_in(getenv("KOVA_FAIL_WRITES"), offset, count) && block_device(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd, data, count, offset);
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset) {
    return pwrite64(fd, data, count, offset);
}
}
