// Read-only mapped views guarded against truncation. A page of a shared file mapping that
// lies past the file's current end raises SIGBUS when touched; the handler here recognises
// such faults inside a registered view, maps zero pages over the rest of that view and lets
// the read go on. Views are registered in a fixed table of lock-free slots, because the
// handler may run at any moment on any thread and can take no lock.
#include "platform/mapped_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/placement.h"

struct ZVPlatformMappedFile
{
    uint8_t *view;   // from the start of the page that holds the first byte
    uint8_t *bytes;
    uint64_t length;
    size_t mapped_length;  // whole pages
    int slot;
};

namespace {

struct GuardSlot
{
    std::atomic<bool> used;
    std::atomic<uintptr_t> start;  // 0 while the slot describes no view
    std::atomic<uintptr_t> end;
    std::atomic<bool> truncated;
};

constexpr int kSlotCount = 1024;
ZV_LARGE_ZERO_STATIC GuardSlot s_slots[kSlotCount];
uintptr_t s_page_size;
struct sigaction s_previous;
pthread_once_t s_install_once = PTHREAD_ONCE_INIT;
bool s_installed = false;

void HandleBusError(int signal_number, siginfo_t *info, void *context)
{
    int saved = errno;
    uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (info->si_code == BUS_ADRERR)
        for (GuardSlot &slot : s_slots)
        {
            uintptr_t start = slot.start.load(std::memory_order_acquire);
            uintptr_t end = slot.end.load(std::memory_order_acquire);
            if (start == 0 || address < start || address >= end)
                continue;
            uintptr_t page = address & ~(s_page_size - 1);
            void *zeros = mmap(reinterpret_cast<void *>(page), end - page, PROT_READ,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (zeros != MAP_FAILED)
            {
                slot.truncated.store(true, std::memory_order_release);
                errno = saved;
                return;
            }
            break;
        }

    // Not a fault of a view: whatever handled SIGBUS before handles it now.
    errno = saved;
    if (s_previous.sa_flags & SA_SIGINFO)
    {
        if (s_previous.sa_sigaction != nullptr)
            s_previous.sa_sigaction(signal_number, info, context);
        return;
    }
    if (s_previous.sa_handler != SIG_DFL && s_previous.sa_handler != SIG_IGN)
    {
        s_previous.sa_handler(signal_number);
        return;
    }
    // The default action: with the default in place again, a fault repeats and ends the
    // process as it would have; a signal sent by kill is raised once more.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &fallback, nullptr);
    if (info->si_code <= 0)
        raise(SIGBUS);
}

void InstallGuard()
{
    s_page_size = uintptr_t(sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = HandleBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    s_installed = sigaction(SIGBUS, &action, &s_previous) == 0;
}

int ClaimSlot(uintptr_t start, uintptr_t end)
{
    for (int i = 0; i < kSlotCount; i++)
    {
        bool expected = false;
        if (!s_slots[i].used.compare_exchange_strong(expected, true))
            continue;
        s_slots[i].truncated.store(false);
        s_slots[i].end.store(end, std::memory_order_release);
        s_slots[i].start.store(start, std::memory_order_release);
        return i;
    }
    return -1;
}

} // namespace

bool ZVPlatformMappedFileCreate(ZVPlatformHandle handle, ZVPlatformMappedFile *&r_file)
{
    return ZVPlatformMappedFileCreateRange(handle, 0, UINT64_MAX, r_file);
}

bool ZVPlatformMappedFileCreateRange(ZVPlatformHandle handle, uint64_t offset, uint64_t length,
                                     ZVPlatformMappedFile *&r_file)
{
    struct stat status;
    if (fstat(handle, &status) != 0)
        return false;
    if (!S_ISREG(status.st_mode))
    {
        errno = ENODEV;
        return false;
    }
    // The range ends at the file's end; an empty one cannot be mapped.
    uint64_t file_length = status.st_size > 0 ? uint64_t(status.st_size) : 0;
    if (offset >= file_length)
    {
        errno = EINVAL;
        return false;
    }
    if (length > file_length - offset)
        length = file_length - offset;
    pthread_once(&s_install_once, InstallGuard);
    if (!s_installed)
    {
        errno = ENOTSUP;
        return false;
    }

    // The view starts at the page that holds the range's first byte.
    uint64_t lead = offset & uint64_t(s_page_size - 1);
    if (length > SIZE_MAX - s_page_size - lead)
    {
        errno = EFBIG;
        return false;
    }
    size_t mapped_length = size_t((lead + length + s_page_size - 1) & ~uint64_t(s_page_size - 1));
    ZVPlatformMappedFile *file = static_cast<ZVPlatformMappedFile *>(malloc(sizeof(ZVPlatformMappedFile)));
    if (file == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    void *view = mmap(nullptr, mapped_length, PROT_READ, MAP_SHARED, handle, off_t(offset - lead));
    if (view == MAP_FAILED)
    {
        int saved = errno;
        free(file);
        errno = saved;
        return false;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(view);
    int slot = ClaimSlot(start, start + mapped_length);
    if (slot < 0)
    {
        munmap(view, mapped_length);
        free(file);
        errno = EMFILE;
        return false;
    }
    file->view = static_cast<uint8_t *>(view);
    file->bytes = file->view + lead;
    file->length = length;
    file->mapped_length = mapped_length;
    file->slot = slot;
    r_file = file;
    return true;
}

bool ZVPlatformMappedFileOpen(const char *path, ZVPlatformMappedFile *&r_file)
{
    ZVPlatformHandle handle;
    if (!ZVPlatformFileOpen(path, kZVPlatformFileRead | kZVPlatformFileShareAll,
                            ZVPlatformFileCreation::kOpenExisting, handle))
        return false;
    bool done = ZVPlatformMappedFileCreate(handle, r_file);
    int saved = errno;
    ZVPlatformFileClose(handle);
    errno = saved;
    return done;
}

void ZVPlatformMappedFileClose(ZVPlatformMappedFile *file)
{
    if (file == nullptr)
        return;
    // The slot stops describing the view before the view goes, so the handler never maps
    // over addresses that may already belong to something else.
    GuardSlot &slot = s_slots[file->slot];
    slot.start.store(0, std::memory_order_release);
    slot.end.store(0, std::memory_order_release);
    munmap(file->view, file->mapped_length);
    slot.used.store(false, std::memory_order_release);
    free(file);
}

const uint8_t *ZVPlatformMappedFileGetBytes(const ZVPlatformMappedFile *file)
{
    return file->bytes;
}

uint64_t ZVPlatformMappedFileGetLength(const ZVPlatformMappedFile *file)
{
    return file->length;
}

bool ZVPlatformMappedFileWasTruncated(const ZVPlatformMappedFile *file)
{
    return s_slots[file->slot].truncated.load(std::memory_order_acquire);
}

void ZVPlatformMappedFileForget(const uint8_t *bytes, uint64_t count)
{
    uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    uintptr_t start = (uintptr_t(bytes) + page - 1) & ~(page - 1);
    uintptr_t end = (uintptr_t(bytes) + count) & ~(page - 1);
    // Only advice: a view whose pages stay costs memory, nothing else.
    if (start < end)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED);
}
