// Preloaded into the engine by the sockets tests: a socket's count of waiting bytes is always
// 0, as when the count was taken a moment before the bytes came. Other requests pass through.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);
    struct stat info;
    if (request == FIONREAD && fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode))
    {
        *(int *)argument = 0;
        return 0;
    }
    int (*next)(int, unsigned long, ...) = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    return next(fd, request, argument);
}
