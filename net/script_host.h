// The scripting host: script text in another language runs in an environment made for the
// language's name, here JavaScript on Duktape, known as "JavaScript" and "JScript". A script
// reaches nothing of the machine: no files, processes or network, only the language's own
// objects and the functions the engine defines in the environment, which the script sees as
// globals and as members of the host object "__TAMBREL_HOST__". Texts cross the interface as
// UTF-8. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/net_client.h"

// A function the engine offers scripts: the arguments as UTF-8 texts in the order the script
// wrote them; answers a UTF-8 text allocated with ZVMemoryAllocate (the host frees it), or null
// for none.
typedef char *(*ZVScriptHandler)(const char *const *arguments, uint32_t count);

class ZVScriptEnvironment
{
public:
    virtual void Retain() = 0;
    // Frees the environment at the last release.
    virtual void Release() = 0;
    // Makes the function callable from scripts under the name; false when it could not.
    virtual bool DefineHandler(const char *name, ZVScriptHandler callback) = 0;
    // Runs the script and answers its global "result" as text (empty when it set none) in a new
    // buffer the caller frees with ZVMemoryDeallocate. False, with no answer, when the script
    // does not compile or throws.
    virtual bool Run(const char *script, size_t length, char *&r_answer) = 0;
    // Calls the script's global function with the arguments as texts; its answer as a new text,
    // or null when there is no such function, it throws, or it answers null.
    virtual char *Call(const char *name, const char *const *arguments, uint32_t count) = 0;

protected:
    virtual ~ZVScriptEnvironment() = default;
};

// A new environment (count 1) for the language, the name compared without regard to case; null
// for a language that is not present or when it could not be made.
ZVScriptEnvironment *ZVScriptEnvironmentCreate(const char *language);
// The languages present, one a line.
extern const char kZVScriptLanguages[];
// The environments the display gives scripts (display/net_client.h): these.
class ZVNetScriptLanguages final : public ZVScriptLanguages
{
public:
    ZVScriptEnvironment *CreateEnvironment(const char *language) override;
};
