/* A module of the legacy interface for the tests: its handlers call the engine's callbacks and
 * answer what they gave. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zovalin_external.h"

/* Exchanges C strings and small structures with the engine through a table of callbacks reached by
   number. getXtable receives that table and the engine's free function and hands back the handler
   table, so it must run before any handler; configureSecurity must run before lgCallbacks. A
   typical handler makes its calls through Call, gathers the texts and codes, and answers with one
   line of text. Memory has two owners: strings obtained from the engine go back through
   s_engine_free, while results are allocated here and go with the free that getXtable hands over. */
static const ZVLegacyCallbackTable *s_callbacks;
static ZVLegacyFreeProc s_engine_free;
static const ZVLegacySecurityCallback *s_security;
static int s_version, s_shutdowns;

/* Results must come from malloc, because getXtable names the C library's free as their
   deallocator. A literal or a stack buffer therefore cannot be returned as it is. */
static char *Copy(const char *text) { return strdup(text); }

/* Every entry is called in one shape, so callers cast structures, handles and functions to const
   char * to fit. The code is set to -1 first, which shows up in an answer if a callback never
   writes it. The entry is used as an index without a check. */
static char *Call(int entry, const char *a, const char *b, const char *c, int32_t *r_code)
{
    *r_code = -1;
    return s_callbacks->entries[entry](a, b, c, r_code);
}

/* lgEcho: the arguments joined by "|", marked with the form of text the entry exchanges. */
static void EchoNative(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    *r_result = Copy("native");
}

/* Shares its script name with EchoNative, so the first word of the answer tells which of the two
   the engine chose. The arguments a and b give "utf8|a|b". */
static void EchoUTF8(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    char text[512] = "utf8";
    for (int32_t i = 0; i < count; i++)
    {
        /* The limit of strncat does not count the terminator, hence the - 1. Long arguments are
           cut once the text reaches 511 bytes. */
        strncat(text, "|", sizeof text - strlen(text) - 1);
        strncat(text, arguments[i], sizeof text - strlen(text) - 1);
    }
    *r_result = Copy(text);
}

static void Command(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    *r_result = Copy("command ran");
}

/* Sets only the pass flag and leaves the result pointer untouched. */
static void Pass(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error) { *r_pass = true; }

static void Fail(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    *r_result = Copy(count > 0 ? arguments[0] : "");
    *r_error = true;
}

/* lgVariables(): the calling handler's variables tLocal (text) and tArray (keys a and b). */
static void Variables(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    char text[1024];
    int32_t code = 0, missing = 0, set_code = 0;
    char *local = Call(kZVLegacyGetVariable, "tLocal", NULL, NULL, &code);
    char *none = Call(kZVLegacyGetVariable, "tNoSuchVariable", NULL, NULL, &missing);
    /* Must come between the two reads, so that local holds the old text and after the new one. The
       new text has four characters but five bytes in UTF-8, and the answer gives the bytes. */
    Call(kZVLegacySetVariableUTF8, "tLocal", "caf\xC3\xA9", NULL, &set_code);
    char *after = Call(kZVLegacyGetVariableUTF8, "tLocal", NULL, NULL, &code);

    ZVLegacyValue value = {NULL, 0};
    int32_t element_code = 0;
    /* The structure travels through a string parameter and is filled in by the callback, buffer
       and length together. */
    Call(kZVLegacyGetVariableEx, "tArray", "b", (const char *)&value, &element_code);
    /* The NUL in the middle tests that the length is obeyed: a store that stopped there would keep
       one byte instead of three. */
    ZVLegacyValue stored = {(char *)"x\0y", 3};
    int32_t store_code = 0;
    Call(kZVLegacySetVariableExUTF8Binary, "tArray", "c", (const char *)&stored, &store_code);

    ZVLegacyArray array = {0, NULL, NULL};
    int32_t array_code = 0;
    /* With no room for keys or values, this first call only learns the count. An array with keys a
       and b gives 3, since c was stored just above. */
    Call(kZVLegacyGetArrayUTF8Text, "tArray", NULL, (const char *)&array, &array_code);
    uint32_t elements = array.count;
    char *keys[8] = {0};
    ZVLegacyValue values[8];
    /* Tells the second call how much room there is. The full count is kept in elements for the
       answer, so an array of 10 is reported as 10 while 8 are fetched. */
    array.count = elements < 8 ? elements : 8;
    array.keys = keys;
    array.values = values;
    Call(kZVLegacyGetArrayUTF8Text, "tArray", NULL, (const char *)&array, &array_code);
    uint32_t total = 0;
    /* The two arrays are on the stack, but each key and value buffer in them came from the engine
       and is freed singly. Three values of 3 bytes give a total of 9. */
    for (uint32_t i = 0; i < array.count; i++)
    {
        total += values[i].length;
        s_engine_free(keys[i]);
        s_engine_free(values[i].buffer);
    }
    char *list_values[] = {(char *)"one", (char *)"two"};
    ZVLegacyValue list[] = {{list_values[0], 3}, {list_values[1], 3}};
    /* The keys are NULL, so just the two values are passed, in order. They point into this
       function's own storage, which lasts through the call. */
    ZVLegacyArray sequence = {2, NULL, list};
    int32_t sequence_code = 0;
    Call(kZVLegacySetArray, "tList", NULL, (const char *)&sequence, &sequence_code);

    /* The element is printed by its length, so its buffer need not end in NUL. */
    snprintf(text, sizeof text, "%s %d|%s %d|%d %zu|%.*s %d|%d|%u %u %d|%d", local != NULL ? local : "null", code,
             none != NULL ? none : "null", missing, set_code, after != NULL ? strlen(after) : 0, (int)value.length,
             value.buffer != NULL ? value.buffer : "", element_code, store_code, elements, total, array_code,
             sequence_code);
    s_engine_free(local);
    s_engine_free(after);
    s_engine_free(value.buffer);
    *r_result = Copy(text);
}

/* lgCallbacks(): evaluation, globals, a message to the card, the text conversions and the
 * security callbacks. */
static void Callbacks(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    char text[1024];
    int32_t eval_code = 0, bad_code = 0, global_code = 0, send_code = 0, get_code = 0, convert_code = 0;
    /* Names a variable of the calling handler, so it works only if the engine evaluates it in that
       handler's context. */
    char *sum = Call(kZVLegacyEvalExpressionUTF8, "the length of tLocal", NULL, NULL, &eval_code);
    char *bad = Call(kZVLegacyEvalExpression, "1 +", NULL, NULL, &bad_code);
    /* Stored as UTF-8 (these three bytes are the euro sign) but read back through the native
       entry. The first byte, printed in hex, shows whether it was converted. */
    Call(kZVLegacySetGlobalUTF8, "gFromExternal", "\xE2\x82\xAC", NULL, &global_code);
    char *global = Call(kZVLegacyGetGlobal, "gFromExternal", NULL, NULL, &get_code);
    /* Two lines of script instead of a plain message. The value goes into a global, so the calling
       script can check afterwards that they ran. */
    Call(kZVLegacySendCardMessage, "global gSent\nput \"sent\" into gSent", NULL, NULL, &send_code);
    char *utf8 = Call(kZVLegacyNativeToUTF8, "\xE9", NULL, NULL, &convert_code);
    char *native = Call(kZVLegacyUTF8ToNative, "\xC3\xA9", NULL, NULL, &convert_code);
    snprintf(text, sizeof text, "%s %d|%s %d|%d %d %02x|%d|%02x%02x %02x|%d%d%d%d%d%d|%d", sum != NULL ? sum : "null",
             eval_code, bad != NULL ? bad : "null", bad_code, global_code, get_code,
             global != NULL ? (unsigned char)global[0] : 0, send_code, (unsigned char)utf8[0], (unsigned char)utf8[1],
             (unsigned char)native[0], s_security[0](NULL), s_security[1]("example.com"), s_security[2](NULL),
             s_security[3](NULL), s_security[4]("example.com"), s_security[5](NULL), s_version);
    s_engine_free(sum);
    s_engine_free(bad);
    s_engine_free(global);
    /* utf8 and native are the engine's to free. */
    *r_result = Copy(text);
}

/* lgModule(path): loads a module through the engine, finds a symbol in it and unloads it. */
static void Module(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    void *handle = NULL;
    int32_t load_code = 0, symbol_code = 0, missing_code = 0, unload_code = 0;
    /* Passes the address of handle so the callback can fill it in; the later calls pass the handle
       itself. */
    Call(kZVLegacyLoadModule, count > 0 ? arguments[0] : "", (const char *)&handle, NULL, &load_code);
    char *symbol = NULL;
    if (handle != NULL)
    {
        symbol = Call(kZVLegacyResolveSymbol, (const char *)handle, "PlainModuleAnswer", NULL, &symbol_code);
        Call(kZVLegacyResolveSymbol, (const char *)handle, "NoSuchSymbol", NULL, &missing_code);
    }
    /* Must run before the module is unloaded, since the function's code goes with it. Without the
       symbol the answer is 0. */
    int answer = symbol != NULL ? ((int (*)(void))symbol)() : 0;
    if (handle != NULL)
        Call(kZVLegacyUnloadModule, (const char *)handle, NULL, NULL, &unload_code);
    char text[128];
    snprintf(text, sizeof text, "%d %d %d %d %d", load_code, symbol_code, answer, missing_code, unload_code);
    *r_result = Copy(text);
}

static int s_idle_calls;
static void OnIdle(void *context) { s_idle_calls += 1; }

/* lgDisplay(stack id): rectangles through the stack's window, an idle callback added and removed,
 * and fields and images of the current card that are not there. */
static void Display(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    const char *id = count > 0 ? arguments[0] : "";
    int32_t to_code = 0, from_code = 0, missing_code = 0, add_code = 0, remove_code = 0, again_code = 0;
    int32_t field_code = 0, set_code = 0, image_code = 0, rate_code = 0;
    /* The text this gives is the input of the next call, so if that call undoes this one, the
       answer shows 10,20,30,40 again. */
    char *window = Call(26, "10,20,30,40", id, NULL, &to_code);
    char *stack = Call(27, window != NULL ? window : "", id, NULL, &from_code);
    char *none = Call(26, "10,20,30,40", "99999", NULL, &missing_code);
    Call(23, (const char *)OnIdle, (const char *)&s_idle_calls, NULL, &add_code);
    /* Passes the same function and context as the call that added them. The repeat below then
       finds nothing left to remove, and its code is answered as well. */
    Call(24, (const char *)OnIdle, (const char *)&s_idle_calls, NULL, &remove_code);
    Call(24, (const char *)OnIdle, (const char *)&s_idle_calls, NULL, &again_code);
    Call(2, "50", NULL, NULL, &rate_code);
    char *field = Call(kZVLegacyGetFieldByName, "no such field", "false", NULL, &field_code);
    Call(kZVLegacySetFieldByNumber, "text", "1", "false", &set_code);
    Call(kZVLegacyShowImageById, "1234", NULL, NULL, &image_code);
    char text[256];
    snprintf(text, sizeof text, "%s %d|%s %d|%s %d|%d %d %d|%d|%s %d %d|%d", window != NULL ? window : "null", to_code,
             stack != NULL ? stack : "null", from_code, none != NULL ? none : "null", missing_code, add_code,
             remove_code, again_code, rate_code, field != NULL ? field : "null", field_code, set_code, image_code);
    s_engine_free(window);
    s_engine_free(stack);
    *r_result = Copy(text);
}

/* Never reset, so a script has to compare two readings to see how many calls fell in between. */
static int s_stack_idles;
static void OnStackIdle(void) { s_stack_idles += 1; }

/* lgRequestIdle rate: sets the idle rate and asks for the default stack's idle messages, with a
 * function run on each. */
static void RequestIdle(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    int32_t code = 0;
    Call(2, count > 0 ? arguments[0] : "", NULL, NULL, &code);
    /* Neither code is answered; the effect is seen through lgStackIdles. */
    Call(0, (const char *)OnStackIdle, NULL, NULL, &code);
    *r_result = NULL;
}

/* lgStackIdles(): how often that function has run. */
static void StackIdles(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    char text[32];
    snprintf(text, sizeof text, "%d", s_stack_idles);
    *r_result = Copy(text);
}

/* Above 0 only if the module stayed loaded after shutdownXtable and is in use again. */
static void Shutdowns(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    char text[32];
    snprintf(text, sizeof text, "%d", s_shutdowns);
    *r_result = Copy(text);
}

/* lgSend(message): sends the message to the current card; answers the callback's code. */
static void Send(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error)
{
    char text[32];
    int32_t code = 0;
    Call(kZVLegacySendCardMessage, count > 0 ? arguments[0] : "", NULL, NULL, &code);
    snprintf(text, sizeof text, "%d", code);
    *r_result = Copy(text);
}

/* The second field tells the two lgEcho rows apart. The row with an empty name ends the list, so
   new handlers go before it. */
static const ZVLegacyHandlerEntry kEntries[] = {
    {"lgEcho", "F", 0, EchoNative, 0},
    {"lgEcho", "f", 0, EchoUTF8, 0},
    {"lgCommand", "c", 0, Command, 0},
    {"lgPass", "C", 0, Pass, 0},
    {"lgFail", "F", 0, Fail, 0},
    {"lgVariables", "f", 0, Variables, 0},
    {"lgCallbacks", "f", 0, Callbacks, 0},
    {"lgModule", "F", 0, Module, 0},
    {"lgShutdowns", "F", 0, Shutdowns, 0},
    {"lgDisplay", "F", 0, Display, 0},
    {"lgRequestIdle", "C", 0, RequestIdle, 0},
    {"lgStackIdles", "F", 0, StackIdles, 0},
    {"lgSend", "F", 0, Send, 0},
    {"", "", 0, NULL, 0},
};

/* The version is only kept for lgCallbacks, which prints it last. */
void setExternalInterfaceVersion(int32_t version) { s_version = version; }

void getXtable(const ZVLegacyCallbackTable *callbacks, ZVLegacyFreeProc engine_free, const char **r_name,
               const ZVLegacyHandlerEntry **r_entries, ZVLegacyFreeProc *r_module_free)
{
    /* Only the pointer is kept, so the callback table must stay valid as long as handlers can run. */
    s_callbacks = callbacks;
    s_engine_free = engine_free;
    *r_name = "legacyTest";
    *r_entries = kEntries;
    *r_module_free = free;
}

/* Keeps the pointer, not a copy. lgCallbacks calls entries 0 to 5, so the array needs at least
   six. */
void configureSecurity(const ZVLegacySecurityCallback *callbacks) { s_security = callbacks; }

void shutdownXtable(void) { s_shutdowns += 1; }
