// Fibers over ucontext. Each created fiber owns an mmap'd stack: reserved, not committed
// (MAP_NORESERVE), so a large stack costs address space only, with a guard region below it.
// Under AddressSanitizer every switch is announced to the sanitizer, which otherwise takes the
// foreign stacks for corruption.
#include "platform/fiber.h"

#include <cerrno>
#include <cstdlib>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

// GCC says so with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZV_FIBER_ANNOTATE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_FIBER_ANNOTATE 1
#endif
#endif
#if defined(ZV_FIBER_ANNOTATE)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

struct ZVPlatformFiber
{
    ucontext_t context;
    void *mapping;  // the stack with its guard; null for a thread's own fiber
    size_t mapping_size;
    uintptr_t stack_low;
    uintptr_t stack_high; // 0 for a thread's own fiber until its stack is asked for
    pthread_t thread;     // a thread's own fiber's
    ZVPlatformFiberEntry entry;
    void *entry_context;
    ZVPlatformFiber *caller;  // the fiber that last switched here
    bool finished;
#if defined(ZV_FIBER_ANNOTATE)
    void *fake_stack;
#endif
};

static const size_t kGuardSize = 64 * 1024;
static const size_t kMinimumStackSize = 16 * 1024;

static thread_local ZVPlatformFiber *t_current = nullptr;

static void BeginSwitch(ZVPlatformFiber *from, ZVPlatformFiber *to)
{
#if defined(ZV_FIBER_ANNOTATE)
    // A fiber that has finished will never run again, so its fake stack may go.
    __sanitizer_start_switch_fiber(from->finished ? nullptr : &from->fake_stack,
                                   reinterpret_cast<void *>(to->stack_low),
                                   to->stack_high - to->stack_low);
#else
    (void)from;
    (void)to;
#endif
}

static void EndSwitch(ZVPlatformFiber *self)
{
#if defined(ZV_FIBER_ANNOTATE)
    __sanitizer_finish_switch_fiber(self->fake_stack, nullptr, nullptr);
#else
    (void)self;
#endif
}

// The stack of the thread, as the thread library knows it.
static bool GetThreadStack(pthread_t thread, uintptr_t &r_low, uintptr_t &r_high)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(thread, &attributes) != 0)
        return false;
    void *address = nullptr;
    size_t size = 0;
    int result = pthread_attr_getstack(&attributes, &address, &size);
    pthread_attr_destroy(&attributes);
    if (result != 0)
        return false;
    r_low = reinterpret_cast<uintptr_t>(address);
    r_high = r_low + size;
    return true;
}

bool ZVPlatformFiberConvertThread(ZVPlatformFiber *&r_fiber)
{
    if (t_current != nullptr)
    {
        errno = EBUSY;
        return false;
    }
    ZVPlatformFiber *fiber = static_cast<ZVPlatformFiber *>(calloc(1, sizeof(ZVPlatformFiber)));
    if (fiber == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    fiber->thread = pthread_self();
#if defined(ZV_FIBER_ANNOTATE)
    // Every switch announces the stack. Otherwise it is looked up when asked for: for the main
    // thread the thread library reads the process's memory map, a tenth of a millisecond.
    if (!GetThreadStack(fiber->thread, fiber->stack_low, fiber->stack_high))
    {
        free(fiber);
        errno = ENOMEM;
        return false;
    }
#endif
    t_current = fiber;
    r_fiber = fiber;
    return true;
}

static void RunFiber()
{
    ZVPlatformFiber *self = t_current;
    EndSwitch(self);
    self->entry(self->entry_context);
    // The entry returned: back to whoever switched here last, for good.
    self->finished = true;
    ZVPlatformFiber *caller = self->caller;
    t_current = caller;
    BeginSwitch(self, caller);
    setcontext(&caller->context);
}

bool ZVPlatformFiberCreate(uint64_t stack_size, ZVPlatformFiberEntry entry, void *context,
                           ZVPlatformFiber *&r_fiber)
{
    if (entry == nullptr)
    {
        errno = EINVAL;
        return false;
    }
    uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    if (stack_size == 0)
        stack_size = kZVPlatformFiberDefaultStackSize;
    if (stack_size < kMinimumStackSize)
        stack_size = kMinimumStackSize;
    if (stack_size > (uint64_t(1) << 40))
    {
        errno = ENOMEM;
        return false;
    }
    size_t size = size_t((stack_size + page - 1) & ~(page - 1));

    ZVPlatformFiber *fiber = static_cast<ZVPlatformFiber *>(calloc(1, sizeof(ZVPlatformFiber)));
    if (fiber == nullptr)
    {
        errno = ENOMEM;
        return false;
    }
    size_t mapping_size = size + kGuardSize;
    void *mapping = mmap(nullptr, mapping_size, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED || mprotect(mapping, kGuardSize, PROT_NONE) != 0 ||
        getcontext(&fiber->context) != 0)
    {
        int saved = errno;
        if (mapping != MAP_FAILED)
            munmap(mapping, mapping_size);
        free(fiber);
        errno = saved;
        return false;
    }
    fiber->mapping = mapping;
    fiber->mapping_size = mapping_size;
    fiber->stack_low = reinterpret_cast<uintptr_t>(mapping) + kGuardSize;
    fiber->stack_high = fiber->stack_low + size;
    fiber->entry = entry;
    fiber->entry_context = context;
    fiber->context.uc_stack.ss_sp = reinterpret_cast<void *>(fiber->stack_low);
    fiber->context.uc_stack.ss_size = size;
    fiber->context.uc_link = nullptr;
    makecontext(&fiber->context, RunFiber, 0);
    r_fiber = fiber;
    return true;
}

bool ZVPlatformFiberSwitch(ZVPlatformFiber *fiber)
{
    ZVPlatformFiber *from = t_current;
    if (from == nullptr || fiber == nullptr || fiber->finished)
    {
        errno = EINVAL;
        return false;
    }
    if (fiber == from)
        return true;
    fiber->caller = from;
    t_current = fiber;
    BeginSwitch(from, fiber);
    if (swapcontext(&from->context, &fiber->context) != 0)
    {
        t_current = from;
        return false;
    }
    EndSwitch(from);
    return true;
}

bool ZVPlatformFiberDelete(ZVPlatformFiber *fiber)
{
    if (fiber == nullptr)
    {
        errno = EINVAL;
        return false;
    }
    if (fiber->mapping == nullptr)
    {
        // The thread's own fiber: only the thread itself, running on it, undoes the conversion.
        if (fiber != t_current)
        {
            errno = EBUSY;
            return false;
        }
        t_current = nullptr;
        free(fiber);
        return true;
    }
    if (fiber == t_current)
    {
        errno = EBUSY;
        return false;
    }
#if defined(ZV_FIBER_ANNOTATE)
    // A fiber discarded mid-run leaves its frames' red zones behind; the next mapping at
    // these addresses must not inherit them.
    __asan_unpoison_memory_region(reinterpret_cast<void *>(fiber->stack_low),
                                  fiber->stack_high - fiber->stack_low);
#endif
    munmap(fiber->mapping, fiber->mapping_size);
    free(fiber);
    return true;
}

ZVPlatformFiber *ZVPlatformFiberGetCurrent()
{
    return t_current;
}

bool ZVPlatformFiberGetStack(const ZVPlatformFiber *fiber, uintptr_t &r_low, uintptr_t &r_high)
{
    if (fiber == nullptr)
    {
        errno = EINVAL;
        return false;
    }
    if (fiber->stack_high == 0)
    {
        ZVPlatformFiber *own = const_cast<ZVPlatformFiber *>(fiber);
        if (!GetThreadStack(own->thread, own->stack_low, own->stack_high))
        {
            errno = ENOMEM;
            return false;
        }
    }
    r_low = fiber->stack_low;
    r_high = fiber->stack_high;
    return true;
}
