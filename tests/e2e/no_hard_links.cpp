// Loaded with LD_PRELOAD, makes every file system look like exFAT or FAT to the program: no hard
// links (link and linkat fail with EPERM) and no rename flags (renameat2 with flags fails with
// EINVAL, as the kernel answers for a file system that lacks them).
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

extern "C" {

int link(const char*, const char*) {
    errno = EPERM;
    return -1;
}

int linkat(int, const char*, int, const char*, int) {
    errno = EPERM;
    return -1;
}

int renameat2(int from_directory, const char* from, int to_directory, const char* to,
              unsigned int flags) {
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return renameat(from_directory, from, to_directory, to);
}
}
