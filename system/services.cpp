// The system services of the system interface over POSIX, ICU and the platform layer.
#include "system/services.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ucnv.h>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "system/process.h"
#include "system/system_externals.h"
#include "system/system_files.h"
#include "system/system_interface.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/thread.h"

// Carries out the engine's system calls: start-up, clock, abort timer, environment, modules, text
// conversion, launching and name servers. Most calls take the same path: the engine's strings
// become C strings, the platform layer or ICU does the work, and the temporary texts are freed
// before the return. Answers come back through a reference parameter or, for launching and
// alternate languages, as the system result. ZVWindowsSystemInitialize fills the shared state
// below and may run again in one process; it also sets the base that later clock readings count
// from. ZVWindowsSystemFinalize stops only the timer.
ZVStreamHandle *ZVStandardInput = nullptr;
ZVStreamHandle *ZVStandardOutput = nullptr;
ZVStreamHandle *ZVStandardError = nullptr;
ZVStringRef ZVHttpProxy = nullptr;
// The major number stands above the low eight bits: 6.1 is kept as 6 * 256 + 1 = 1537, and
// ZVWindowsSystemGetVersion takes it apart again as "NT 6.1".
uint32_t ZVWindowsVersion = kZVWindowsVersionMajor * 256 + kZVWindowsVersionMinor;
double ZVLastSocketTime = 0;
// Set to 1 by the timer callback AlarmTick; atomic, so the callback may run while another thread
// reads the flag.
std::atomic<uint8_t> ZVAbortKeyCheckFlag{0};
bool ZVNoUserInterface = false;

// ---- start-up and close ----

// The proxy of the environment, as the desktop's tools read it.
static void ReadProxySetting()
{
    // The first of the two that is set and not empty wins. If neither is, ZVHttpProxy keeps the
    // value it had.
    const char *names[] = {"http_proxy", "HTTP_PROXY"};
    for (const char *name : names)
    {
        char *value = nullptr;
        if (ZVPlatformEnvironmentGet(name, value) && *value != '\0')
        {
            std::string text = value;
            free(value);
            // "http://host:port/" is kept as "host:port", the form of the setting.
            size_t scheme = text.find("://");
            if (scheme != std::string::npos)
                text.erase(0, scheme + 3);
            size_t at = text.rfind('@');
            if (at != std::string::npos)
                text.erase(0, at + 1);
            while (!text.empty() && text.back() == '/')
                text.pop_back();
            ZVValueRelease(ZVHttpProxy);
            ZVHttpProxy = nullptr;
            ZVSystemStringFromCString(text.c_str(), ZVHttpProxy);
            return;
        }
        free(value);
    }
}

bool ZVWindowsSystemInitialize()
{
    // An engine opened again in the same process opens its streams afresh.
    ZVStreamRelease(ZVStandardInput);
    ZVStreamRelease(ZVStandardOutput);
    ZVStreamRelease(ZVStandardError);
    ZVStandardInput = ZVSystemObject != nullptr ? ZVSystemObject->OpenStdFile(-10, 0) : ZVStandardStreamCreate(-10);
    ZVStandardOutput = ZVSystemObject != nullptr ? ZVSystemObject->OpenStdFile(-11, 1) : ZVStandardStreamCreate(-11);
    ZVStandardError = ZVSystemObject != nullptr ? ZVSystemObject->OpenStdFile(-12, 1) : ZVStandardStreamCreate(-12);
    // The C library's locale stays the "C" one a program starts with: nothing here takes
    // character classes, collation or a charset from it, and text and names are the engine's own
    // (the windowing library sets the environment's locale as it opens).
    // A child that ends before the engine has written to it must not end the engine.
    signal(SIGPIPE, SIG_IGN);
    ZVWindowsSystemGetCurrentTime();
    // ResetTime takes the base of the clock. It does nothing under the "lowresolutiontimers"
    // setting, and the clock then reads the wall time at each call.
    ZVWindowsSystemResetTime();
    ReadProxySetting();
    ZVValueRelease(ZVShellCommand);
    ZVShellCommand = nullptr;
    ZVStringCreateWithCString("/bin/sh", ZVShellCommand);
    ZVWindowsVersion = kZVWindowsVersionMajor * 256 + kZVWindowsVersionMinor;
    return true;
}

void ZVWindowsSystemFinalize()
{
    // 0 stops the timer. The streams and the shell command stay as they are until the next
    // ZVWindowsSystemInitialize releases them.
    ZVWindowsSystemAlarm(0);
}

// ---- the clock ----

static bool s_base_set = false;
// The millisecond count and the wall time of one and the same moment. They are usable only as a
// pair, and only while s_base_set is true.
static uint64_t s_base_ms = 0;
static double s_base_wall = 0;

double ZVWindowsSystemGetCurrentTime()
{
    // With a base, the time is the wall time of the base plus the milliseconds since then, so
    // setting the system's clock does not make it jump: a base of 1000.0 s at 5000 ms gives
    // 1000.25 at 5250 ms.
    if (s_base_set)
    {
        uint64_t now = ZVPlatformClockGetMilliseconds();
        if (now >= s_base_ms)
        {
            ZVLastSocketTime = s_base_wall + double(now - s_base_ms) / 1000.0;
            return ZVLastSocketTime;
        }
        // The count has gone backwards, and the unsigned difference would be huge. Both halves of
        // the base are taken anew, this one here and the wall time just below.
        s_base_ms = now;
    }
    double wall = ZVPlatformClockGetWallTime();
    s_base_wall = wall;
    return wall;
}

void ZVWindowsSystemResetTime()
{
    // The "lowresolutiontimers" setting: the clock is then the wall clock.
    if (ZVLowResolutionTimers)
        return;
    // Clearing the flag first sends ZVWindowsSystemGetCurrentTime down its wall clock path, which
    // stores s_base_wall. The flag goes up again only when the matching millisecond count is
    // stored too.
    s_base_set = false;
    ZVWindowsSystemGetCurrentTime();
    s_base_ms = ZVPlatformClockGetMilliseconds();
    s_base_set = true;
}

// ---- the abort-check timer and sleeps ----

static ZVPlatformTimer *s_alarm = nullptr;

static void AlarmTick(void *)
{
    ZVAbortKeyCheckFlag.store(1);
}

void ZVWindowsSystemAlarm(double seconds)
{
    if (seconds == 0)
    {
        ZVPlatformTimerDelete(s_alarm);
        s_alarm = nullptr;
        return;
    }
    // A timer that already runs is kept, so a new interval needs a call with 0 first. Written as
    // !(seconds > 0), the test turns away NaN as well as negative numbers.
    if (ZVNoUserInterface || s_alarm != nullptr || !(seconds > 0) || seconds > 4e6)
        return;
    ZVPlatformTimer *timer;
    if (ZVPlatformTimerCreate(uint64_t(seconds * 1000), AlarmTick, nullptr, timer))
        s_alarm = timer;
}

bool ZVServicesAlarmIsRunning()
{
    return s_alarm != nullptr;
}

void ZVWindowsSystemSleep(double seconds)
{
    // NaN fails both comparisons and does not sleep. The upper bound keeps the product well inside
    // the integer type; 0.25 becomes 250 ms, and a fraction of a millisecond is cut off.
    if (seconds > 0 && seconds < 1e9)
        ZVPlatformSleep(uint64_t(seconds * 1000));
}

// ---- version and identity ----

bool ZVWindowsSystemGetVersion(ZVStringRef &r_version)
{
    return ZVStringFormat(r_version, "NT %d.%d", int(ZVWindowsVersion >> 8), int(ZVWindowsVersion & 0xFF));
}

bool ZVWindowsSystemGetMachine(ZVStringRef &r_machine)
{
    return ZVStringCreateWithCString("x86", r_machine);
}

ZVNameRef ZVWindowsSystemGetProcessor()
{
    ZVNameRef name;
    if (!ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("x86"), 3, name))
        return ZVValueRetain(ZVEmptyName);
    return name;
}

bool ZVWindowsSystemGetAddress(ZVStringRef &r_address)
{
    char host[65];
    ZVStringRef path = nullptr;
    if (gethostname(host, sizeof host) != 0 || !ZVWindowsSystemGetExecutablePath(path))
        return ZVStringCreateWithCString("unknown", r_address);
    // gethostname need not write the NUL when it cuts a long name, so the last byte is set here
    // before the text is used.
    host[64] = '\0';
    bool made = ZVStringFormat(r_address, "%s:%@", host, path);
    ZVValueRelease(path);
    return made;
}

// ---- the environment ----

void ZVWindowsSystemSetEnv(ZVStringRef name, ZVStringRef value)
{
    char *name_text;
    if (!ZVSystemPathToCString(name, name_text))
        return;
    char *value_text;
    // A null value removes the variable. A value that cannot be converted leaves the variable as
    // it was; the name's text is freed in each case.
    if (value == nullptr)
        ZVPlatformEnvironmentUnset(name_text);
    else if (ZVSystemPathToCString(value, value_text))
    {
        ZVPlatformEnvironmentSet(name_text, value_text);
        ZVMemoryDeallocate(value_text);
    }
    ZVMemoryDeallocate(name_text);
}

// A missing or empty variable gives false.
bool ZVWindowsSystemGetEnv(ZVStringRef name, ZVStringRef &r_value)
{
    char *name_text;
    if (!ZVSystemPathToCString(name, name_text))
        return false;
    char *value;
    bool found = ZVPlatformEnvironmentGet(name_text, value);
    ZVMemoryDeallocate(name_text);
    if (!found)
        return false;
    found = value[0] != '\0' && ZVSystemStringFromCString(value, r_value);
    free(value);
    return found;
}

// ---- modules ----

ZVSystemModuleRef ZVWindowsSystemLoadModule(ZVStringRef path)
{
    char *text;
    if (!ZVSystemPathToCString(path, text))
        return nullptr;
    ZVPlatformModule *module = nullptr;
    // A failed load answers null, whatever the call left in module.
    if (!ZVPlatformModuleLoad(text, module))
        module = nullptr;
    ZVMemoryDeallocate(text);
    return module;
}

void *ZVWindowsSystemResolveModuleSymbol(ZVSystemModuleRef module, ZVStringRef name)
{
    char *text;
    // The module is tested first, so text is made, and later has to be freed, only when there is
    // something to search.
    if (module == nullptr || !ZVSystemPathToCString(name, text))
        return nullptr;
    void *address = nullptr;
    if (!ZVPlatformModuleFindSymbol(module, text, address))
        address = nullptr;
    ZVMemoryDeallocate(text);
    return address;
}

void ZVWindowsSystemUnloadModule(ZVSystemModuleRef module)
{
    ZVPlatformModuleUnload(module);
}

// ---- text conversion ----

struct CharsetPage
{
    uint8_t charset;
    uint32_t code_page;
};

// Each charset's language and that language's ANSI code page.
static const CharsetPage kCharsetPages[] = {
    {0, 1252}, {1, 1252}, {2, 932},   {3, 950},   {4, 949},   {5, 1256}, {6, 1255}, {7, 1251},
    {8, 1254}, {9, 1251}, {10, 1251}, {11, 1250}, {12, 1253}, {13, 936}, {14, 874}, {17, 1252},
};

uint32_t ZVCharsetCodePage(uint8_t charset)
{
    // A charset not in the table, such as 15 or 200, is taken as 1252.
    for (const CharsetPage &entry : kCharsetPages)
        if (entry.charset == charset)
            return entry.code_page;
    return 1252;
}

// Opens the ICU converter by either of two names: 1252 is tried as "windows-1252", then as
// "cp1252". The caller closes it; null means that ICU knows neither name.
static UConverter *OpenCodePage(uint32_t code_page)
{
    char name[32];
    snprintf(name, sizeof name, "windows-%u", unsigned(code_page));
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(name, &status);
    if (U_FAILURE(status))
    {
        // ICU functions return at once when they are handed a failed status, so it must be cleared
        // before the second try.
        status = U_ZERO_ERROR;
        snprintf(name, sizeof name, "cp%u", unsigned(code_page));
        converter = ucnv_open(name, &status);
    }
    return U_SUCCESS(status) ? converter : nullptr;
}

uint32_t ZVWindowsSystemTextConvert(const void *input, uint32_t input_length, void *output, uint32_t output_capacity,
                                    uint8_t from_charset, uint8_t to_charset)
{
    // 17 marks text in UTF-16. From 17 the target's charset gives the code page; from any other
    // charset its own does, and the output is then UTF-16 whatever to_charset says.
    uint32_t code_page = ZVCharsetCodePage(from_charset == 17 ? to_charset : from_charset);
    UConverter *converter = OpenCodePage(code_page);
    if (converter == nullptr)
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    int32_t made;
    // Lengths here are in bytes while ICU counts UTF-16 units, hence the halves and the factor 2:
    // 10 bytes of UTF-16 go in as 5 units. A null output gets capacity 0, so ICU only measures
    // what is needed.
    if (from_charset == 17)
        made = ucnv_fromUChars(converter, static_cast<char *>(output), output == nullptr ? 0 : int32_t(output_capacity),
                               static_cast<const UChar *>(input), int32_t(input_length / 2), &status);
    else
        made = 2 * ucnv_toUChars(converter, static_cast<UChar *>(output), output == nullptr ? 0 : int32_t(output_capacity / 2),
                                 static_cast<const char *>(input), int32_t(input_length), &status);
    ucnv_close(converter);
    // An overflow is the expected status of a measure, and in a conversion it means cut output;
    // neither counts as a failure.
    if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR)
        return 0;
    // A measure answers what is needed; a conversion never more than the room it had.
    if (output != nullptr && uint32_t(made) > output_capacity)
        made = int32_t(output_capacity);
    return uint32_t(made);
}

bool ZVWindowsSystemTextToUnicode(uint32_t encoding, const void *input, uint32_t input_length, void *output,
                                  uint32_t &x_output_capacity, uint32_t &r_output_length)
{
    r_output_length = 0;
    // False is returned only when the output has too little room. Text that cannot be converted,
    // for want of a converter or through an error, answers true with length 0.
    if (input_length == 0 || encoding < 0x400)
        return true;
    // Two ranges are mapped to code page numbers: 0x400 gives 0x400 + 0x2310 = 10000, and 0x10000
    // + 1252 gives 1252.
    uint32_t code_page = encoding < 0x10000 ? encoding + 0x2310 : encoding - 0x10000;
    UConverter *converter = OpenCodePage(code_page);
    if (converter == nullptr)
        return true;
    UErrorCode status = U_ZERO_ERROR;
    // A measuring pass: with no output ICU counts the units needed and reports an overflow, which
    // is why that status is let through below.
    int32_t needed = ucnv_toUChars(converter, nullptr, 0, static_cast<const char *>(input), int32_t(input_length), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
    {
        ucnv_close(converter);
        return true;
    }
    // Nothing is written unless all of it fits. For 10 units and 19 bytes of room, 10 > 9, so the
    // caller gets false and a length of 20 to call again with.
    if (uint64_t(needed) > x_output_capacity / 2)
    {
        ucnv_close(converter);
        r_output_length = uint32_t(needed) * 2;
        return false;
    }
    status = U_ZERO_ERROR;
    int32_t made = ucnv_toUChars(converter, static_cast<UChar *>(output), int32_t(x_output_capacity / 2),
                                 static_cast<const char *>(input), int32_t(input_length), &status);
    ucnv_close(converter);
    if (status == U_STRING_NOT_TERMINATED_WARNING)
        status = U_ZERO_ERROR;
    r_output_length = U_SUCCESS(status) ? uint32_t(made) * 2 : 0;
    return true;
}

// ---- launching documents and URLs ----

// The desktop's handler opens the target, given as one argument; its answer sets the result.
static void Launch(ZVStringRef target, bool url)
{
    char *text;
    if (!ZVSystemPathToCString(target, text))
    {
        ZVSystemResultSetCString("no memory");
        return;
    }
    // The handler takes no "--" and would read a target that begins with "-" as its option
    // ("--help" answers success): such a URL is refused, such a document named from here.
    if (text[0] == '-' && url)
    {
        ZVMemoryDeallocate(text);
        ZVSystemResultSetCString("request failed");
        return;
    }
    // A document named "-a.txt" is passed as "./-a.txt", which is the same file but cannot be read
    // as an option.
    std::string named = text[0] == '-' ? std::string("./") + text : std::string(text);
    ZVMemoryDeallocate(text);
    struct stat info;
    // Only a plain path is looked up on the disk; a document with "://" in it goes to the handler
    // unchecked, as a URL does.
    if (!url && named.find("://") == std::string::npos && stat(named.c_str(), &info) != 0)
    {
        ZVSystemResultSetCString("can't open file");
        return;
    }
    // The vector points into named, which therefore has to live until the spawn has returned.
    const char *arguments[] = {"xdg-open", named.c_str(), nullptr};
    ZVPlatformSpawnOptions options;
    ZVPlatformSpawnOptionsInit(options, "xdg-open");
    options.arguments = arguments;
    ZVPlatformProcess *process = nullptr;
    bool started = ZVPlatformProcessSpawn(options, process);
    // errno is kept at once, before a later call can change it: it tells lack of memory from a
    // handler that could not be started.
    int saved = errno;
    if (!started)
    {
        ZVSystemResultSetCString(saved == ENOMEM ? "no memory" : "no association");
        return;
    }
    // The handler answers quickly; one that stays (it runs the program itself) has succeeded.
    int32_t code = 0;
    if (!ZVPlatformProcessWait(process, 3000, code))
        code = 0;
    ZVPlatformProcessRelease(process);
    // 2 and 3 are the exit codes with which xdg-open reports a missing file and a missing helper
    // program; its other failures, 1 and 4, share the general answer.
    switch (code)
    {
    case 0:
        ZVSystemResultSetCString("");
        break;
    case 2:
        ZVSystemResultSetCString("can't open file");
        break;
    case 3:
        ZVSystemResultSetCString("no association");
        break;
    default:
        ZVSystemResultSetCString("request failed");
        break;
    }
}

void ZVWindowsSystemLaunchDocument(ZVStringRef document)
{
    Launch(document, false);
}

void ZVWindowsSystemLaunchUrl(ZVStringRef url)
{
    Launch(url, true);
}

// ---- alternate languages ----

// The script runs as UTF-8 in an environment the scripting host makes for the language, and its
// answer comes back decoded from UTF-8.
void ZVWindowsSystemDoAlternateLanguage(ZVStringRef script, ZVStringRef language)
{
    // The pointers start as null because the chain below stops at its first failure, and both
    // buffers are deallocated after it however far it came.
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    char *answer = nullptr;
    // Starts as true, so that a script that cannot be encoded is reported as an execution error
    // and not as an unknown language.
    bool found = true;
    ZVStringRef text = nullptr;
    bool ok = ZVStringEncode(script, kZVStringEncodingUTF8, false, bytes, count) &&
              ZVTheSystemLanguages.Get().Run(language, reinterpret_cast<const char *>(bytes), count, found, answer) &&
              ZVStringCreateWithBytes(reinterpret_cast<const uint8_t *>(answer), uint32_t(strlen(answer)),
                                      kZVStringEncodingUTF8, false, text);
    ZVMemoryDeallocate(bytes);
    ZVMemoryDeallocate(answer);
    // Tested before ok, since an unknown language may also make Run fail and has its own answer.
    if (!found)
    {
        ZVSystemResultSetCString("alternate language not found");
        return;
    }
    if (!ok)
    {
        ZVSystemResultSetCString("execution error");
        return;
    }
    ZVSystemResultSetValue(text);
    ZVValueRelease(text);
}

bool ZVWindowsSystemListAlternateLanguages(ZVStringRef &r_languages)
{
    return ZVStringCreateWithCString(ZVTheSystemLanguages.Get().List(), r_languages);
}

// ---- name servers ----

bool ZVWindowsSystemListDNSServers(ZVStringRef &r_servers)
{
    ZVListRef list;
    if (!ZVListCreateMutable('\n', list))
        return false;
    bool ok = true;
    FILE *file = fopen("/etc/resolv.conf", "r");
    if (file != nullptr)
    {
        char line[512];
        while (ok && fgets(line, sizeof line, file) != nullptr)
        {
            // %255s leaves room for the NUL in the 256 bytes. The blank at the start of the
            // pattern skips indentation; lines that begin with any other keyword or a comment sign
            // do not match.
            char address[256];
            if (sscanf(line, " nameserver %255s", address) == 1)
                ok = ZVListAppendFormat(list, "%s", address);
        }
        fclose(file);
    }
    ZVStringRef text;
    if (!ok || !ZVListCopyAsStringAndRelease(list, text))
    {
        // The list is released here only when the copy was not tried, as
        // ZVListCopyAsStringAndRelease has already disposed of it otherwise.
        if (!ok)
            ZVValueRelease(list);
        return false;
    }
    if (!ZVStringIsEmpty(text))
    {
        r_servers = text;
        return true;
    }
    ZVValueRelease(text);

    // None there: the setting of the registry, cut at line feeds, blanks and commas.
    ZVStringRef key, type = nullptr, error = nullptr;
    ZVValueRef value = nullptr;
    if (!ZVStringCreateWithCString("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\NameServer", key))
        return false;
    // The answer is not tested: value starts as null, and a query that finds nothing is caught by
    // the test below. The type and the error text are not needed and are released at once.
    ZVWindowsSystemQueryRegistry(key, value, type, error);
    ZVValueRelease(key);
    ZVValueRelease(type);
    ZVValueRelease(error);
    // No value, one that is not a string, or an empty one: the call succeeds with an empty list of
    // servers.
    if (value == nullptr || ZVValueGetTypeCode(value) != kZVValueTypeCodeString ||
        ZVStringIsEmpty(reinterpret_cast<ZVStringRef>(value)))
    {
        ZVValueRelease(value);
        return ZVStringCopy(ZVEmptyString, r_servers);
    }
    ZVStringRef servers = reinterpret_cast<ZVStringRef>(value);
    ZVStringRef result;
    ok = ZVStringCreateMutable(0, result);
    for (uint32_t i = 0; ok && i < ZVStringGetLength(servers); i++)
    {
        unichar_t unit = ZVStringGetCharAtIndex(servers, i);
        ok = ZVStringAppendChar(result, unit == ' ' || unit == ',' ? unichar_t('\n') : unit);
    }
    ZVValueRelease(servers);
    if (!ok)
    {
        ZVValueRelease(result);
        return false;
    }
    return ZVStringCopyAndRelease(result, r_servers);
}

// ---- multimedia command strings ----

// Multimedia command strings are Windows' own command language, which this platform has no
// interpreter of: every command answers as one for a device the interface does not know.
bool ZVWindowsSystemMCISendString(ZVStringRef command, ZVStringRef &r_result, bool &r_error)
{
    // The command is what fails, not the call: r_error marks the text as an error message, while
    // the return value tells only whether that text could be made.
    r_error = true;
    return ZVStringCreateWithCString("The specified device is not open or is not recognized by MCI.", r_result);
}

// ---- sockets ----

bool ZVWinSocketsInitialise()
{
    // Only the first call in the process clears the result; later ones leave it alone, but each
    // call resets errno.
    static bool s_started = false;
    if (!s_started)
    {
        ZVSystemResultSetCString("");
        s_started = true;
    }
    errno = 0;
    return true;
}
