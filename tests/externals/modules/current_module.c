/* A module of the current interface for the tests: each handler drives some functions of the
 * interface table and answers what they gave, so a script can check the engine's side. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zovalin_external.h"

/* Describes a table of handlers to the engine, keeps the interface table handed over at
   initialization, and has each handler call the engine through that table. A handler gets its
   arguments and its result as variable handles, formats what the calls gave in a local buffer and
   stores that as UTF-8 text. Returning false makes the call fail, while an error code from the
   interface is mostly answered as text, so the script can read it. The table must be set before a
   handler runs, because the handlers use it unchecked. The two thread handlers also share static
   state, so the one that starts the thread must run before the one that joins it. */
static const ZVExternalInterfaceTable *s_table;
/* Counters rather than flags, so xcLife can show that an entry point ran more than once while the
   module stayed loaded. */
static int s_initialized, s_finalized;

/* The text must end in NUL, since it is stored as a C string. Most handlers pass a buffer on their
   own stack, which is valid only until they return. */
static void Answer(ZVExternalVariableRef result, const char *text)
{
    s_table->variable_store(result, kZVExternalValueUTF8CString, (void *)text);
}

/* Gives texts such as "error 2". The handler can then still return true, and the script compares
   the code instead of catching a failure. */
static void AnswerError(ZVExternalVariableRef result, ZVExternalError error)
{
    char text[32];
    snprintf(text, sizeof text, "error %u", error);
    Answer(result, text);
}

/* The UTF-8 text of a variable, in a buffer the caller frees. */
static char *TextOf(ZVExternalVariableRef variable)
{
    char *text = NULL;
    /* Both ways out give heap memory, so callers free the text without asking which one it was.
       The "?" of a failed fetch is then used like a real argument: as the kind in Fetch it matches
       no branch and ends as error 2. */
    if (s_table->variable_fetch(variable, kZVExternalValueUTF8CString, &text) != 0)
        return strdup("?");
    return text;
}

/* xcFetch(value, kind): the value fetched as integer, cardinal, real, boolean or native. */
static bool Fetch(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    if (count < 2)
        return false;
    char *kind = TextOf(arguments[1]);
    char text[512];
    /* Each fetching branch formats its text even when the fetch failed, which is why the locals
       start with defined values. Whether the text or the error is answered is decided once, at the
       end. */
    ZVExternalError error = 0;
    if (strcmp(kind, "integer") == 0)
    {
        int32_t value = 0;
        error = s_table->variable_fetch(arguments[0], kZVExternalValueInteger, &value);
        snprintf(text, sizeof text, "%d", value);
    }
    else if (strcmp(kind, "cardinal") == 0)
    {
        uint32_t value = 0;
        error = s_table->variable_fetch(arguments[0], kZVExternalValueCardinal, &value);
        snprintf(text, sizeof text, "%u", value);
    }
    else if (strcmp(kind, "octal") == 0)
    {
        int32_t value = 0;
        /* The conversion option is or-ed into the value kind, so one parameter carries both. The
           "integer" branch differs only in lacking it, so a script can fetch the same text both
           ways and compare. */
        error = s_table->variable_fetch(arguments[0], kZVExternalValueInteger | kZVExternalConvertOctalsOn, &value);
        snprintf(text, sizeof text, "%d", value);
    }
    else if (strcmp(kind, "real") == 0)
    {
        double value = 0;
        error = s_table->variable_fetch(arguments[0], kZVExternalValueReal, &value);
        snprintf(text, sizeof text, "%g", value);
    }
    else if (strcmp(kind, "boolean") == 0)
    {
        bool value = false;
        error = s_table->variable_fetch(arguments[0], kZVExternalValueBoolean, &value);
        snprintf(text, sizeof text, "%s", value ? "yes" : "no");
    }
    else if (strcmp(kind, "native") == 0)
    {
        const char *value = NULL;
        /* The string is treated as borrowed: unlike the UTF-8 and UTF-16 values further down, it
           is not freed here. */
        error = s_table->variable_fetch(arguments[0], kZVExternalValueNativeCString, &value);
        snprintf(text, sizeof text, "%s", value != NULL ? value : "");
    }
    else if (strcmp(kind, "nativetext") == 0)
    {
        ZVExternalText value = {NULL, 0};
        error = s_table->variable_fetch(arguments[0], kZVExternalValueNativeText, &value);
        /* Only the length is answered, so nothing here relies on the buffer ending in NUL. */
        snprintf(text, sizeof text, "%u bytes", value.length);
    }
    else if (strcmp(kind, "utf16") == 0)
    {
        ZVExternalText16 value = {NULL, 0};
        error = s_table->variable_fetch(arguments[0], kZVExternalValueUTF16Text, &value);
        snprintf(text, sizeof text, "%u units", value.length);
        /* The fetched UTF-16 buffer is the caller's to free. If the fetch left it NULL, free does
           nothing. */
        free((void *)value.buffer);
    }
    else if (strcmp(kind, "scientific") == 0)
    {
        char *value = NULL;
        error = s_table->variable_fetch(arguments[0], kZVExternalValueUTF8CString | kZVExternalNumberFormatScientific,
                                        &value);
        snprintf(text, sizeof text, "%s", value != NULL ? value : "");
        free(value);
    }
    else
        error = 2;
    /* An unknown kind arrives here with error 2 set by this handler itself, without any fetch. The
       text buffer is unset in that case, and it is not read because the error is answered instead. */
    free(kind);
    if (error != 0)
        AnswerError(result, error);
    else
        Answer(result, text);
    return true;
}

/* xcStore16(): "héllo" stored from UTF-16 with a length of 3 code units. */
static bool Store16(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    /* There are five units and no terminator, so the length of 3 alone bounds the read. The result
       should be "hél"; a store that ignored the length would show more. */
    static const uint16_t units[] = {'h', 0xE9, 'l', 'l', 'o'};
    ZVExternalText16 text = {units, 3};
    s_table->variable_store(result, kZVExternalValueUTF16Text, &text);
    return true;
}

/* xcAppend var: appends a number, a boolean and a text to a variable passed by reference. */
static bool Append(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    if (count < 1)
        return false;
    int32_t number = -7;
    bool flag = true;
    double real = 2.5;
    /* The appends run in sequence on one variable, so their order is the order in the final text:
       a variable holding "a" begins with "a-7" afterwards. */
    s_table->variable_append(arguments[0], kZVExternalValueInteger, &number);
    s_table->variable_append(arguments[0], kZVExternalValueBoolean, &flag);
    s_table->variable_append(arguments[0], kZVExternalValueReal | kZVExternalNumberFormatGeneral, &real);
    /* The bytes C3 A9 are the single character é in UTF-8, so an append that took them as native
       text would add two characters. */
    s_table->variable_append(arguments[0], kZVExternalValueUTF8CString, (void *)"\xC3\xA9");
    /* Starts at the value a reference should not give, so a query that leaves the flag alone is
       answered as "transient". */
    bool transient = true;
    s_table->variable_query(arguments[0], kZVExternalVariableQueryIsTransient, &transient);
    Answer(result, transient ? "transient" : "reference");
    return true;
}

/* xcArray(array): its count, its keys in order of the iteration (sorted here), element "b". */
static int CompareKeys(const void *a, const void *b) { return strcmp(*(char *const *)a, *(char *const *)b); }

/* For an array with a = "one" and b = "two" that is not a sequence, the answer is
   "2:a,b:two:keyed". When the lookup finds no element its part is left out, as in "2:a,c:keyed". */
static bool Array(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    if (count < 1)
        return false;
    uint32_t keys = 0;
    ZVExternalError error = s_table->variable_count_keys(arguments[0], &keys);
    if (error != 0)
    {
        AnswerError(result, error);
        return true;
    }
    char *names[16];
    uint32_t got = 0;
    /* The engine keeps its position in this value between calls. It has to start at 0, and the
       loop only passes its address on. */
    uintptr_t iterator = 0;
    for (;;)
    {
        const char *key = NULL;
        ZVExternalVariableRef element = NULL;
        /* A NULL element ends the loop just as an error does, so the two are not told apart in the
           answer. */
        if (s_table->variable_iterate(arguments[0], &iterator, kZVExternalValueUTF8CString, &key, &element) != 0 ||
            element == NULL)
            break;
        /* Keys that do not fit are freed at once, since each fetched key is this handler's to
           free. The number in front comes from the count query, so 20 keys give "20:" followed by
           16 names. */
        if (got < 16)
            names[got++] = (char *)key;
        else
            free((void *)key);
        /* Every round hands out an element handle that has to be released, even though only the
           key is used. */
        s_table->variable_release(element);
    }
    /* Sorting makes the answer independent of the iteration order. With more than 16 keys, that
       order still decides which ones are listed. */
    qsort(names, got, sizeof names[0], CompareKeys);
    char text[512];
    /* The variable at counts the characters written so far, so each later snprintf overwrites the
       terminator and goes on from there. */
    int at = snprintf(text, sizeof text, "%u:", keys);
    for (uint32_t i = 0; i < got; i++)
    {
        at += snprintf(text + at, sizeof text - at, "%s%s", i > 0 ? "," : "", names[i]);
        free(names[i]);
    }
    ZVExternalVariableRef element = NULL;
    /* Asks for "B" in upper case, so a key "b" is found only if the lookup ignores case. The false
       means a missing key is not added; RemoveKey passes true to get one. */
    s_table->variable_lookup_key(arguments[0], kZVExternalValueUTF8CString, (void *)"B", false, &element);
    if (element != NULL)
    {
        char *value = TextOf(element);
        at += snprintf(text + at, sizeof text - at, ":%s", value);
        free(value);
        /* A looked-up element is a copy. */
        s_table->variable_store(element, kZVExternalValueUTF8CString, (void *)"changed");
        s_table->variable_release(element);
    }
    bool sequence = false;
    s_table->variable_query(arguments[0], kZVExternalVariableQueryIsASequence, &sequence);
    at += snprintf(text + at, sizeof text - at, ":%s", sequence ? "sequence" : "keyed");
    Answer(result, text);
    return true;
}

/* xcRemoveKey var, key: removes an element of a variable passed by reference; then adds "new". */
static bool RemoveKey(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    if (count < 2)
        return false;
    char *key = TextOf(arguments[1]);
    ZVExternalError error = s_table->variable_remove_key(arguments[0], kZVExternalValueUTF8CString, key);
    free(key);
    /* Stays NULL when the removal fails, because the lookup is then skipped. The release below
       therefore runs only for a handle that was handed out. */
    ZVExternalVariableRef element = NULL;
    if (error == 0)
        error = s_table->variable_lookup_key(arguments[0], kZVExternalValueUTF8CString, (void *)"new", true, &element);
    if (element != NULL)
        s_table->variable_release(element);
    /* Success is answered too, as "error 0". The code is that of the removal if it failed,
       otherwise that of adding the key. */
    AnswerError(result, error);
    return true;
}

/* xcEval(expression) and xcExec statements: in the calling handler. */
static bool Eval(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    if (count < 1)
        return false;
    char *expression = TextOf(arguments[0]);
    /* The result handle is itself the target of the evaluation, so on success the value is already
       in place. Only a failure overwrites it, with the code. */
    ZVExternalError error = s_table->evaluate(expression, 0, NULL, 0, result);
    free(expression);
    if (error != 0)
        AnswerError(result, error);
    return true;
}

/* Unlike an evaluation, execute is given no variable for a value, so the code is answered in every
   case and "error 0" means the statements ran. */
static bool Exec(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    if (count < 1)
        return false;
    char *statements = TextOf(arguments[0]);
    ZVExternalError error = s_table->execute(statements, 0, NULL, 0);
    free(statements);
    AnswerError(result, error);
    return true;
}

/* xcContext(): the item delimiter, caseSensitive, and "it" set to a text. */
static bool Context(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    /* The starting values show up in the answer if a query leaves them alone: a NULL delimiter
       prints as "?" and an unset legacy character as 0. */
    char *delimiter = NULL;
    bool case_sensitive = true;
    ZVExternalVariableRef it = NULL;
    char legacy = 0;
    s_table->context_query(kZVExternalContextQueryItemDelimiter, kZVExternalValueUTF8CString, &delimiter);
    s_table->context_query(kZVExternalContextQueryCaseSensitive, 0, &case_sensitive);
    /* The legacy query fills a single char instead of a string. It is printed as a number, so a
       line feed appears as 10 and does not break the line. */
    s_table->context_query_legacy(kZVExternalContextQueryLineDelimiter, &legacy);
    s_table->context_query(kZVExternalContextQueryIt, 0, &it);
    /* The handle is used but not released, unlike the variable created below for the name, which
       this handler owns. */
    if (it != NULL)
        s_table->variable_store(it, kZVExternalValueUTF8CString, (void *)"set by the external");
    ZVExternalObjectRef stack = NULL;
    char *name = NULL;
    if (s_table->context_query(kZVExternalContextQueryDefaultStack, 0, &stack) == 0)
    {
        ZVExternalVariableRef value = NULL;
        /* A property is read into a variable, so one is created just to receive the name. TextOf
           makes a separate copy of the text, which is why the variable can be released before the
           name is printed. */
        s_table->variable_create(&value);
        s_table->object_get_property(stack, 0, "name", NULL, value);
        name = TextOf(value);
        s_table->variable_release(value);
        s_table->object_release(stack);
    }
    char text[256];
    snprintf(text, sizeof text, "%s|%s|%d|%s|%s", delimiter != NULL ? delimiter : "?", case_sensitive ? "true" : "false",
             legacy, it != NULL ? "it" : "no it", name != NULL ? name : "?");
    free(delimiter);
    free(name);
    Answer(result, text);
    return true;
}

/* xcObject(description, property[, value[, key]]): resolves, then reads (or sets and reads). */
static bool Object(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    if (count < 2)
        return false;
    char *description = TextOf(arguments[0]);
    char *property = TextOf(arguments[1]);
    /* Without a fourth argument the key stays NULL and is passed on as no key. The free at the end
       accepts that. */
    char *key = count > 3 ? TextOf(arguments[3]) : NULL;
    ZVExternalObjectRef object = NULL;
    /* Each step runs only if the one before gave 0, so error keeps the first failure. After a set,
       the property is read back, so the result shows what the engine kept and not simply what was
       passed. */
    ZVExternalError error = s_table->object_resolve(description, &object);
    if (error == 0 && count > 2)
        error = s_table->object_set_property(object, 0, property, key, arguments[2]);
    if (error == 0)
        error = s_table->object_get_property(object, 0, property, key, result);
    if (error != 0)
        AnswerError(result, error);
    /* Tests the handle and not the error, because setting or reading can fail after the object was
       resolved, and the handle must still be released. */
    if (object != NULL)
        s_table->object_release(object);
    free(description);
    free(property);
    free(key);
    return true;
}

/* xcSend(description, message, argument): the status of sending the message. */
static bool Send(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    if (count < 3)
        return false;
    char *description = TextOf(arguments[0]);
    char *message = TextOf(arguments[1]);
    ZVExternalObjectRef object = NULL;
    /* Stays 99 in the answer when no send filled it in, for example because the description did
       not resolve. */
    uint32_t status = 99;
    ZVExternalError error = s_table->object_resolve(description, &object);
    if (error == 0)
        error = s_table->object_send(object, 0, message, &arguments[2], 1, &status);
    /* Two malformed sends: one without a message, one that announces an argument but gives no
       array. They run even if resolving failed, and object is then still NULL. */
    uint32_t null_message = s_table->object_send(object, 0, NULL, NULL, 0, NULL);
    uint32_t null_arguments = s_table->object_send(object, 0, message, NULL, 1, NULL);
    if (object != NULL)
        s_table->object_release(object);
    bool exists = true;
    s_table->object_exists(object, &exists);
    char text[64];
    snprintf(text, sizeof text, "%u %u %u %u", error, status, null_message, null_arguments);
    free(description);
    free(message);
    Answer(result, text);
    return true;
}

/* xcVariables(): the life of a temporary and the errors of null handles. */
static bool Variables(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    ZVExternalVariableRef temporary = NULL, other = NULL;
    uint32_t retention = 0, format = 0;
    bool empty = false, temporary_flag = false;
    s_table->variable_create(&temporary);
    s_table->variable_create(&other);
    /* Creating the variable gives one hold and this adds a second, so the retention read next
       should be 2. It is also why temporary is released twice below and other only once. */
    s_table->variable_retain(temporary);
    s_table->variable_query(temporary, kZVExternalVariableQueryRetention, &retention);
    s_table->variable_query(temporary, kZVExternalVariableQueryIsTemporary, &temporary_flag);
    /* Must come before 42 is stored, as it asks about a freshly created variable. The format is
       queried after the store for the opposite reason. */
    s_table->variable_query(temporary, kZVExternalVariableQueryIsEmpty, &empty);
    int32_t number = 42;
    s_table->variable_store(temporary, kZVExternalValueInteger, &number);
    s_table->variable_query(temporary, kZVExternalVariableQueryFormat, &format);
    /* The exchange moves 42 into other, so the text read next should be "42". It has to be read
       before the releases, which give up the handles. */
    s_table->variable_exchange(temporary, other);
    char *swapped = TextOf(other);
    ZVExternalError query = s_table->variable_query(other, 99, &format);
    s_table->variable_release(temporary);
    s_table->variable_release(temporary);
    s_table->variable_release(other);
    char text[256];
    snprintf(text, sizeof text, "%u %s %s %u %s | %u %u %u %u %u %u", retention, temporary_flag ? "temporary" : "kept",
             empty ? "empty" : "full", format, swapped, s_table->variable_create(NULL),
             s_table->variable_release(NULL), query, s_table->unsupported_11(), s_table->context_query(99, 0, &format),
             s_table->interface_query(9, &format));
    free(swapped);
    Answer(result, text);
    return true;
}

/* xcFail text: the handler fails with the text. */
static bool Fail(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    /* Hands the argument over as a variable, without a detour through text. Without an argument,
       result is left as it came and the call still fails. */
    if (count > 0)
        s_table->variable_store(result, kZVExternalValueVariable, arguments[0]);
    return false;
}

/* xcThread starts a thread that runs a callback on the main thread and waits for it;
 * xcThreadResult() joins it and says where the callback ran. */
static pthread_t s_main, s_thread;
/* Points at string literals, so nothing is freed. There is no lock: ThreadResult reads it after
   joining the worker. */
static const char *s_thread_result = "not run";

static void OnMainThread(void *context)
{
    s_thread_result = pthread_equal(pthread_self(), s_main) ? "ran on the main thread" : "ran elsewhere";
}

/* When the engine refuses the call, the callback does not run to set the text, so the worker does.
   That keeps "refused" apart from "not run". */
static void *Worker(void *context)
{
    if (s_table->run_on_main_thread((void *)OnMainThread, NULL, kZVExternalRunSafely) != 0)
        s_thread_result = "refused";
    return NULL;
}

static bool Thread(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    /* The current thread is recorded as the main one, so this relies on handlers running there.
       Both assignments must come before the thread starts, because the callback compares against
       the first and overwrites the second. */
    s_main = pthread_self();
    s_thread_result = "not run";
    pthread_create(&s_thread, NULL, Worker, NULL);
    /* Returns without joining. Waiting here would block the very thread on which the worker wants
       its callback to run. */
    return true;
}

/* Each call needs an xcThread before it: joining a thread that was never started, or was already
   joined, is undefined. */
static bool ThreadResult(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    pthread_join(s_thread, NULL);
    char text[128];
    snprintf(text, sizeof text, "%s %u", s_thread_result,
             s_table->run_on_main_thread((void *)OnMainThread, NULL, kZVExternalRunImmediately | 1));
    Answer(result, text);
    return true;
}

/* xcObjects(): the life of an object handle and the interface queries. */
static bool Objects(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    ZVExternalObjectRef card = NULL;
    ZVExternalError found = s_table->context_query(kZVExternalContextQueryDefaultCard, 0, &card);
    bool exists = false;
    /* The retain and the first release cancel out, so the handle is still held for the existence
       check and the update. The second release gives up the hold that came from context_query. */
    s_table->object_retain(card);
    s_table->object_release(card);
    s_table->object_exists(card, &exists);
    int32_t rectangle[4] = {0, 0, 10, 10};
    ZVExternalError update = s_table->object_update(card, 1, rectangle);
    s_table->object_release(card);
    double scale = 0;
    /* The code is answered next to the scale, because a scale of 0 alone would not tell a failed
       query from a value. */
    ZVExternalError query = s_table->interface_query(kZVExternalInterfaceQueryScriptObjectPixelScale, &scale);
    char text[128];
    snprintf(text, sizeof text, "%u %s %u %u %g %u %u %u", found, exists ? "exists" : "gone", update, query, scale,
             s_table->object_update(NULL, 0, NULL), s_table->object_exists(NULL, &exists), s_table->break_wait());
    Answer(result, text);
    return true;
}

/* A text such as "initialized 2 finalized 1" means the module was stopped and started again
   without being unloaded, as a fresh load starts both counters at 0. */
static bool Life(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    char text[64];
    snprintf(text, sizeof text, "initialized %d finalized %d", s_initialized, s_finalized);
    Answer(result, text);
    return true;
}

/* Registered in the table with the bare number 7 as its kind, so this text appears only if the
   engine runs a handler of that kind. */
static bool Odd(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result)
{
    Answer(result, "odd handled");
    return true;
}

/* Each row ties a kind and a script name to a function. No count is passed along, so the end row
   closes the list and new handlers have to go before it. */
static const ZVExternalHandlerEntry kHandlers[] = {
    {kZVExternalHandlerFunction, "xcFetch", Fetch},
    {kZVExternalHandlerFunction, "xcStore16", Store16},
    {kZVExternalHandlerCommand, "xcAppend", Append},
    {kZVExternalHandlerFunction, "xcArray", Array},
    {kZVExternalHandlerCommand, "xcRemoveKey", RemoveKey},
    {kZVExternalHandlerFunction, "xcEval", Eval},
    {kZVExternalHandlerCommand, "xcExec", Exec},
    {kZVExternalHandlerFunction, "xcContext", Context},
    {kZVExternalHandlerFunction, "xcObject", Object},
    {kZVExternalHandlerFunction, "xcSend", Send},
    {kZVExternalHandlerFunction, "xcVariables", Variables},
    {kZVExternalHandlerCommand, "xcFail", Fail},
    {kZVExternalHandlerCommand, "xcThread", Thread},
    {kZVExternalHandlerFunction, "xcThreadResult", ThreadResult},
    {kZVExternalHandlerFunction, "xcLife", Life},
    {kZVExternalHandlerFunction, "xcObjects", Objects},
    {7, "xcOdd", Odd},
    {kZVExternalHandlerEnd, NULL, NULL},
};

static const ZVExternalDescriptor kDescriptor = {0, 0, "currentTest", kHandlers};

/* The descriptor is static, so the pointer stays valid while the module is loaded. Nothing here
   needs the interface table, so it can be asked for before initialization. */
const ZVExternalDescriptor *ZVExternalDescribe(void) { return &kDescriptor; }

bool ZVExternalInitialize(const ZVExternalInterfaceTable *table)
{
    /* An older table may lack entries that this module calls, so it is refused before anything is
       stored or counted. An equal or newer version is accepted. */
    if (table->version < ZV_EXTERNAL_INTERFACE_VERSION)
        return false;
    s_table = table;
    s_initialized += 1;
    return true;
}

void ZVExternalFinalize(void) { s_finalized += 1; }
