// JavaScript environments on Duktape. Each environment is its own heap with only the language's
// built-in objects (Duktape's core has no file, process or network access) and the engine's
// functions, bounded in memory so a script cannot take the machine's. Every call into the heap
// is a protected call: a script error, running out of the heap's memory, or the abort key
// (checked every so many instructions, as the engine's own handlers check it) unwinds to here
// and becomes a failed run, never an abort of the engine.
#include "net/script_host.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <duktape.h>

#include "foundation/foundation.h"
#include "script/handler_call.h"
#include "script/object_services.h"
#include "script/display_host.h"

const char kZVScriptLanguages[] = "JavaScript\nJScript";

namespace
{
const char kHostObjectName[] = "__TAMBREL_HOST__";
// A script asking for more than this much memory gets a RangeError.
constexpr size_t kHeapLimit = size_t(256) << 20;

const char *const kLanguageNames[] = {"JavaScript", "JScript"};

// Allocations carry their size in front, so the heap's total is known.
struct HeapBudget
{
    size_t used = 0;
};
constexpr size_t kHeader = 16;

void *HeapAllocate(void *udata, duk_size_t size)
{
    HeapBudget *budget = static_cast<HeapBudget *>(udata);
    if (size > kHeapLimit - budget->used)
        return nullptr;
    char *block = static_cast<char *>(malloc(size + kHeader));
    if (block == nullptr)
        return nullptr;
    memcpy(block, &size, sizeof size);
    budget->used += size;
    return block + kHeader;
}

void HeapFree(void *udata, void *pointer)
{
    if (pointer == nullptr)
        return;
    char *block = static_cast<char *>(pointer) - kHeader;
    size_t size;
    memcpy(&size, block, sizeof size);
    static_cast<HeapBudget *>(udata)->used -= size;
    free(block);
}

void *HeapReallocate(void *udata, void *pointer, duk_size_t size)
{
    if (pointer == nullptr)
        return HeapAllocate(udata, size);
    if (size == 0)
    {
        HeapFree(udata, pointer);
        return nullptr;
    }
    HeapBudget *budget = static_cast<HeapBudget *>(udata);
    char *block = static_cast<char *>(pointer) - kHeader;
    size_t old_size;
    memcpy(&old_size, block, sizeof old_size);
    if (size > old_size && size - old_size > kHeapLimit - budget->used)
        return nullptr;
    char *moved = static_cast<char *>(realloc(block, size + kHeader));
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, &size, sizeof size);
    budget->used = budget->used - old_size + size;
    return moved + kHeader;
}

// Reached only for an error outside every protected call, which the host never makes.
void HeapFatal(void *, const char *message)
{
    fprintf(stderr, "scripting host: fatal error: %s\n", message != nullptr ? message : "");
    abort();
}

// The heap keeps characters outside the Basic Multilingual Plane that a script made from
// surrogate escapes as two 3-byte surrogate sequences; UTF-8 wants one 4-byte sequence, and a
// lone surrogate becomes U+FFFD.
char *CopyAsUtf8(const char *text, size_t length)
{
    char *copy = nullptr;
    if (!ZVMemoryAllocate(length + 1, copy))
        return nullptr;
    const unsigned char *in = reinterpret_cast<const unsigned char *>(text);
    size_t out = 0;
    for (size_t i = 0; i < length;)
    {
        bool surrogate = in[i] == 0xED && i + 2 < length && in[i + 1] >= 0xA0;
        if (!surrogate)
        {
            copy[out++] = char(in[i++]);
            continue;
        }
        uint32_t high = 0xD000 | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
        bool pair = high < 0xDC00 && i + 5 < length && in[i + 3] == 0xED && in[i + 4] >= 0xB0 && in[i + 4] <= 0xBF;
        if (!pair)
        {
            // Three bytes in, three out.
            copy[out++] = char(0xEF), copy[out++] = char(0xBF), copy[out++] = char(0xBD);
            i += 3;
            continue;
        }
        uint32_t low = 0xD000 | ((in[i + 4] & 0x3F) << 6) | (in[i + 5] & 0x3F);
        uint32_t code = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
        copy[out++] = char(0xF0 | (code >> 18));
        copy[out++] = char(0x80 | ((code >> 12) & 0x3F));
        copy[out++] = char(0x80 | ((code >> 6) & 0x3F));
        copy[out++] = char(0x80 | (code & 0x3F));
        i += 6;
    }
    copy[out] = '\0';
    return copy;
}

// The text of the value at the index: empty for undefined and null, else its string form.
char *ValueText(duk_context *ctx, duk_idx_t index)
{
    if (duk_is_null_or_undefined(ctx, index))
        return CopyAsUtf8("", 0);
    duk_size_t length = 0;
    const char *text = duk_safe_to_lstring(ctx, index, &length);
    return CopyAsUtf8(text, length);
}

class DuktapeEnvironment final : public ZVScriptEnvironment
{
public:
    bool Open()
    {
        ctx_ = duk_create_heap(HeapAllocate, HeapReallocate, HeapFree, &budget_, HeapFatal);
        if (ctx_ == nullptr)
            return false;
        duk_push_heap_stash(ctx_);
        duk_push_pointer(ctx_, this);
        duk_put_prop_string(ctx_, -2, "environment");
        duk_pop(ctx_);
        bool ok = duk_safe_call(ctx_, MakeHostObject, nullptr, 0, 1) == DUK_EXEC_SUCCESS;
        duk_set_top(ctx_, 0);
        return ok;
    }

    void Retain() override { references_ += 1; }
    void Release() override
    {
        if (--references_ == 0)
            delete this;
    }

    bool DefineHandler(const char *name, ZVScriptHandler callback) override
    {
        if (members_.size() > 0x7FFF)
            return false;
        members_.push_back({name, callback});
        Define define = {name, int(members_.size() - 1)};
        bool ok = duk_safe_call(ctx_, DefineMember, &define, 0, 1) == DUK_EXEC_SUCCESS;
        duk_set_top(ctx_, 0);
        if (ok)
            return true;
        members_.pop_back();
        return false;
    }

    bool Run(const char *script, size_t length, char *&r_answer) override
    {
        Execution run = {script, length, nullptr, 0, nullptr};
        bool ok = duk_safe_call(ctx_, RunScript, &run, 0, 1) == DUK_EXEC_SUCCESS && run.answer != nullptr;
        duk_set_top(ctx_, 0);
        if (!ok)
        {
            ZVMemoryDeallocate(run.answer);
            return false;
        }
        r_answer = run.answer;
        return true;
    }

    char *Call(const char *name, const char *const *arguments, uint32_t count) override
    {
        Execution call = {name, 0, arguments, count, nullptr};
        bool ok = duk_safe_call(ctx_, CallFunction, &call, 0, 1) == DUK_EXEC_SUCCESS;
        duk_set_top(ctx_, 0);
        if (!ok)
        {
            ZVMemoryDeallocate(call.answer);
            return nullptr;
        }
        return call.answer;
    }

private:
    struct Member
    {
        std::string name;
        ZVScriptHandler callback;
    };
    struct Define
    {
        const char *name;
        int index;
    };
    // A run (script and length) or a call (function name and arguments), and what it answered.
    struct Execution
    {
        const char *text;
        size_t length;
        const char *const *arguments;
        uint32_t count;
        char *answer;
    };

    ~DuktapeEnvironment() override
    {
        if (ctx_ != nullptr)
            duk_destroy_heap(ctx_);
    }

    static DuktapeEnvironment *Of(duk_context *ctx)
    {
        duk_push_heap_stash(ctx);
        duk_get_prop_string(ctx, -1, "environment");
        DuktapeEnvironment *environment = static_cast<DuktapeEnvironment *>(duk_get_pointer(ctx, -1));
        duk_pop_2(ctx);
        return environment;
    }

    static duk_ret_t MakeHostObject(duk_context *ctx, void *)
    {
        duk_push_global_object(ctx);
        duk_push_object(ctx);
        duk_put_prop_string(ctx, -2, kHostObjectName);
        return 0;
    }

    // The member goes on the host object and, as its members are global, on the global object.
    static duk_ret_t DefineMember(duk_context *ctx, void *udata)
    {
        const Define *define = static_cast<const Define *>(udata);
        duk_push_global_object(ctx);
        duk_get_prop_string(ctx, -1, kHostObjectName);
        for (duk_idx_t target : {-1, -2})
        {
            duk_push_c_function(ctx, Trampoline, DUK_VARARGS);
            duk_set_magic(ctx, -1, define->index);
            duk_put_prop_string(ctx, target - 1, define->name);
        }
        return 0;
    }

    // A script calling one of the engine's functions: its arguments as texts in order, the
    // answer a string, or undefined for none. An error unwinds this frame without running
    // destructors, so it holds nothing that needs one and frees its texts before throwing.
    static duk_ret_t Trampoline(duk_context *ctx)
    {
        DuktapeEnvironment *environment = Of(ctx);
        int index = duk_get_current_magic(ctx);
        if (environment == nullptr || index < 0 || size_t(index) >= environment->members_.size())
            return 0;
        duk_idx_t count = duk_get_top(ctx);
        char **texts = nullptr;
        bool ok = ZVMemoryAllocate(sizeof(char *) * size_t(count + 1), texts);
        for (duk_idx_t i = 0; ok && i < count; i += 1)
            ok = (texts[i] = ValueText(ctx, i)) != nullptr;
        char *answer = nullptr;
        if (ok)
            answer = environment->members_[size_t(index)].callback(texts, uint32_t(count));
        for (duk_idx_t i = 0; texts != nullptr && i < count && texts[i] != nullptr; i += 1)
            ZVMemoryDeallocate(texts[i]);
        ZVMemoryDeallocate(texts);
        if (!ok)
            return duk_error(ctx, DUK_ERR_RANGE_ERROR, "out of memory");
        if (answer == nullptr)
            return 0;
        bool pushed = duk_safe_call(ctx, PushText, answer, 0, 1) == DUK_EXEC_SUCCESS;
        ZVMemoryDeallocate(answer);
        if (!pushed)
            return duk_throw(ctx);
        return 1;
    }

    static duk_ret_t PushText(duk_context *ctx, void *udata)
    {
        duk_push_string(ctx, static_cast<const char *>(udata));
        return 1;
    }

    static duk_ret_t RunScript(duk_context *ctx, void *udata)
    {
        Execution *run = static_cast<Execution *>(udata);
        duk_push_string(ctx, "script");
        duk_compile_lstring_filename(ctx, 0, run->text, run->length);
        duk_call(ctx, 0);
        duk_pop(ctx);
        if (!duk_get_global_string(ctx, "result"))
            run->answer = CopyAsUtf8("", 0);
        else
            run->answer = ValueText(ctx, -1);
        return 0;
    }

    static duk_ret_t CallFunction(duk_context *ctx, void *udata)
    {
        Execution *call = static_cast<Execution *>(udata);
        if (!duk_get_global_string(ctx, call->text) || !duk_is_callable(ctx, -1))
            return 0;
        for (uint32_t i = 0; i < call->count; i += 1)
            duk_push_string(ctx, call->arguments[i] != nullptr ? call->arguments[i] : "");
        duk_call(ctx, duk_idx_t(call->count));
        if (!duk_is_null(ctx, -1))
            call->answer = ValueText(ctx, -1);
        return 0;
    }

    duk_context *ctx_ = nullptr;
    HeapBudget budget_;
    uint32_t references_ = 1;
    std::vector<Member> members_;
};
} // namespace

// The interpreter's periodic check: true stops the running script with an error.
extern "C" int ZVScriptHostInterrupted(void *) { return ZVExecAbort || ZVTheDisplayHost.Get().CheckAbortKey(); }

ZVScriptEnvironment *ZVScriptEnvironmentCreate(const char *language)
{
    bool known = false;
    for (const char *name : kLanguageNames)
        known = known || (language != nullptr && strcasecmp(language, name) == 0);
    if (!known)
        return nullptr;
    DuktapeEnvironment *environment = new (std::nothrow) DuktapeEnvironment();
    if (environment == nullptr)
        return nullptr;
    if (!environment->Open())
    {
        environment->Release();
        return nullptr;
    }
    return environment;
}

ZVScriptEnvironment *ZVNetScriptLanguages::CreateEnvironment(const char *language)
{
    return ZVScriptEnvironmentCreate(language);
}
