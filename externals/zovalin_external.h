/* The interface an external module compiles against: a shared object that adds commands and
 * functions to the language. A module exports either the current interface (ZVExternalDescribe,
 * and optionally ZVExternalInitialize and ZVExternalFinalize) or the legacy one (getXtable, and
 * optionally setExternalInterfaceVersion, configureSecurity and shutdownXtable). Every text is a
 * zero-terminated UTF-8 string unless a value kind says otherwise. Only run_on_main_thread may
 * be called from a thread other than the engine's main thread. */
#ifndef ZOVALIN_EXTERNAL_H
#define ZOVALIN_EXTERNAL_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The current interface (version 6) ------------------------------------------------------ */

#define ZV_EXTERNAL_INTERFACE_VERSION 6

typedef struct ZVExternalVariableOpaque *ZVExternalVariableRef;
typedef struct ZVExternalObjectOpaque *ZVExternalObjectRef;
typedef uint32_t ZVExternalError;

/* Error codes every function of the table answers. */
enum
{
    kZVExternalErrorNone = 0,
    kZVExternalErrorOutOfMemory = 1,
    kZVExternalErrorNotSupported = 2,
    kZVExternalErrorNoVariable = 3,
    kZVExternalErrorNoValue = 4,
    kZVExternalErrorNoIterator = 5,
    kZVExternalErrorInvalidValueType = 8,
    kZVExternalErrorNotABoolean = 9,
    kZVExternalErrorNotANumber = 10,
    kZVExternalErrorNotAnInteger = 11,
    kZVExternalErrorNotAString = 12,
    kZVExternalErrorNotACString = 13,
    kZVExternalErrorNotAnArray = 14,
    kZVExternalErrorNumericOverflow = 16,
    kZVExternalErrorNoObject = 18,
    kZVExternalErrorInvalidVariableQuery = 19,
    kZVExternalErrorInvalidContextQuery = 20,
    kZVExternalErrorNoObjectHandle = 23,
    kZVExternalErrorNoObjectDescription = 24,
    kZVExternalErrorNoMessage = 25,
    kZVExternalErrorNoArguments = 26,
    kZVExternalErrorMalformedObjectDescription = 27,
    kZVExternalErrorObjectDoesNotExist = 29,
    kZVExternalErrorNoDefaultStack = 30,
    kZVExternalErrorFailed = 32,
    kZVExternalErrorExited = 33,
    kZVExternalErrorNoPropertyName = 34,
    kZVExternalErrorNoPropertyValue = 35,
    kZVExternalErrorInvalidInterfaceQuery = 36
};

/* Value kinds: the low byte of an options word. */
enum
{
    kZVExternalValueVariable = 0,    /* the value pointer is a ZVExternalVariableRef itself */
    kZVExternalValueBoolean = 1,     /* bool */
    kZVExternalValueInteger = 2,     /* int32_t */
    kZVExternalValueCardinal = 3,    /* uint32_t */
    kZVExternalValueReal = 4,        /* double */
    kZVExternalValueNativeText = 5,  /* ZVExternalText, native 8-bit characters */
    kZVExternalValueNativeCString = 6,
    kZVExternalValueUTF8Text = 7,    /* ZVExternalText, length in bytes */
    kZVExternalValueUTF8CString = 8,
    kZVExternalValueUTF16Text = 9,   /* ZVExternalText16, length in code units */
    kZVExternalValueUTF16CString = 10,
    kZVExternalValueNativeChar = 22  /* one native character */
};

/* Option bits beside the kind. */
enum
{
    kZVExternalNumberFormatDefault = 0u << 26,
    kZVExternalNumberFormatDecimal = 1u << 26, /* "%f" */
    kZVExternalNumberFormatScientific = 2u << 26, /* "%e" */
    kZVExternalNumberFormatGeneral = 3u << 26, /* "%0.16g" */
    kZVExternalConvertOctalsDefault = 0u << 28,
    kZVExternalConvertOctalsOn = 1u << 28,
    kZVExternalConvertOctalsOff = 2u << 28,
    kZVExternalCaseSensitiveDefault = 0u << 30,
    kZVExternalCaseSensitiveOn = 1u << 30,
    kZVExternalCaseSensitiveOff = 2u << 30
};

/* Native, UTF-8 (kind 5, 7) and UTF-16 (kind 9) text with its length. Text the engine hands out
 * for kinds 7 to 10 is allocated with malloc and belongs to the module; native text (5, 6)
 * stays valid until the next conversion into the same variable or its release. */
typedef struct { const char *buffer; uint32_t length; } ZVExternalText;
typedef struct { const uint16_t *buffer; uint32_t length; } ZVExternalText16;

/* Variable queries. */
enum
{
    kZVExternalVariableQueryIsTemporary = 1,
    kZVExternalVariableQueryIsTransient = 2,
    kZVExternalVariableQueryFormat = 3,        /* uint32_t: 0 other, 1 text, 2 number, 4 array */
    kZVExternalVariableQueryRetention = 4,     /* uint32_t */
    kZVExternalVariableQueryIsAnArray = 5,     /* bool: an array or empty */
    kZVExternalVariableQueryIsASequence = 6,   /* bool: empty or keys 1 to n */
    kZVExternalVariableQueryIsEmpty = 7        /* bool */
};

/* Context queries. */
enum
{
    kZVExternalContextQueryMe = 1,              /* ZVExternalObjectRef */
    kZVExternalContextQueryTarget = 2,          /* ZVExternalObjectRef */
    kZVExternalContextQueryResult = 3,          /* ZVExternalVariableRef */
    kZVExternalContextQueryIt = 4,              /* ZVExternalVariableRef */
    kZVExternalContextQueryCaseSensitive = 5,   /* bool */
    kZVExternalContextQueryConvertOctals = 6,   /* bool */
    kZVExternalContextQueryItemDelimiter = 8,   /* text of the kind in the options */
    kZVExternalContextQueryLineDelimiter = 9,
    kZVExternalContextQueryColumnDelimiter = 10,
    kZVExternalContextQueryRowDelimiter = 11,
    kZVExternalContextQueryDefaultStack = 12,   /* ZVExternalObjectRef */
    kZVExternalContextQueryDefaultCard = 13,    /* ZVExternalObjectRef */
    kZVExternalContextQueryWholeMatches = 14    /* bool */
};

/* Flags of run_on_main_thread. */
enum
{
    kZVExternalRunDeferred = 1 << 0,    /* return at once; clear: wait until it has run */
    kZVExternalRunTwoArguments = 1 << 1, /* a ZVExternalThreadCallback2, told whether it was cancelled */
    kZVExternalRunSafely = 1 << 2,      /* the safe queue; clear: the unsafe one */
    kZVExternalRunImmediately = 1 << 4, /* run now on the calling thread */
    kZVExternalRunUnlocked = 1 << 5     /* the same */
};

/* Status of object_send. */
enum
{
    kZVExternalSendHandled = 0,
    kZVExternalSendNotHandled = 1,
    kZVExternalSendPassed = 2,
    kZVExternalSendError = 3,
    kZVExternalSendExited = 4
};

/* What run_on_main_thread calls: the first form, or the second with kZVExternalRunTwoArguments
 * (cancelled is 1 when the engine closed before it could run). */
typedef void (*ZVExternalThreadCallback)(void *context);
typedef void (*ZVExternalThreadCallback2)(void *context, uint8_t cancelled);

typedef struct ZVExternalInterfaceTable
{
    uint32_t version; /* ZV_EXTERNAL_INTERFACE_VERSION */
    ZVExternalError (*run_on_main_thread)(void *callback, void *context, uint32_t flags);
    ZVExternalError (*context_query_legacy)(uint32_t selector, void *r_value);
    ZVExternalError (*variable_create)(ZVExternalVariableRef *r_variable);
    ZVExternalError (*variable_retain)(ZVExternalVariableRef variable);
    ZVExternalError (*variable_release)(ZVExternalVariableRef variable);
    ZVExternalError (*variable_query)(ZVExternalVariableRef variable, uint32_t selector, void *r_value);
    ZVExternalError (*variable_clear)(ZVExternalVariableRef variable);
    ZVExternalError (*variable_exchange)(ZVExternalVariableRef first, ZVExternalVariableRef second);
    ZVExternalError (*variable_store)(ZVExternalVariableRef variable, uint32_t options, void *value);
    ZVExternalError (*variable_fetch)(ZVExternalVariableRef variable, uint32_t options, void *r_value);
    ZVExternalError (*variable_append)(ZVExternalVariableRef variable, uint32_t options, void *value);
    ZVExternalError (*unsupported_11)(void);
    ZVExternalError (*unsupported_12)(void);
    ZVExternalError (*variable_count_keys)(ZVExternalVariableRef variable, uint32_t *r_count);
    ZVExternalError (*variable_iterate)(ZVExternalVariableRef variable, uintptr_t *x_iterator, uint32_t options,
                                        void *r_key, ZVExternalVariableRef *r_element);
    ZVExternalError (*variable_remove_key)(ZVExternalVariableRef variable, uint32_t options, void *key);
    ZVExternalError (*variable_lookup_key)(ZVExternalVariableRef variable, uint32_t options, void *key, bool create,
                                           ZVExternalVariableRef *r_element);
    ZVExternalError (*object_resolve)(const char *description, ZVExternalObjectRef *r_object);
    ZVExternalError (*object_exists)(ZVExternalObjectRef object, bool *r_exists);
    ZVExternalError (*object_retain)(ZVExternalObjectRef object);
    ZVExternalError (*object_release)(ZVExternalObjectRef object);
    ZVExternalError (*object_send)(ZVExternalObjectRef object, uint32_t function, const char *message,
                                   ZVExternalVariableRef *arguments, uint32_t count, uint32_t *r_status);
    ZVExternalError (*wait)(double unused, uint32_t flags);
    ZVExternalError (*break_wait)(void);
    ZVExternalError (*object_get_property)(ZVExternalObjectRef object, uint32_t options, const char *name,
                                           const char *key, ZVExternalVariableRef value);
    ZVExternalError (*object_set_property)(ZVExternalObjectRef object, uint32_t options, const char *name,
                                           const char *key, ZVExternalVariableRef value);
    ZVExternalError (*interface_query)(uint32_t selector, void *r_value);
    ZVExternalError (*object_update)(ZVExternalObjectRef object, uint32_t flags, const int32_t *rectangle);
    ZVExternalError (*evaluate)(const char *expression, uint32_t unused1, ZVExternalVariableRef *unused2,
                                uint32_t unused3, ZVExternalVariableRef result);
    ZVExternalError (*execute)(const char *statements, uint32_t unused1, ZVExternalVariableRef *unused2,
                               uint32_t unused3);
    ZVExternalError (*context_query)(uint32_t selector, uint32_t options, void *r_value);
} ZVExternalInterfaceTable;

/* Interface queries. */
enum
{
    kZVExternalInterfaceQueryScriptObjectPixelScale = 2 /* double */
};

/* Handler types of the handler table; type 0 ends it. */
enum
{
    kZVExternalHandlerEnd = 0,
    kZVExternalHandlerCommand = 1,
    kZVExternalHandlerFunction = 2
};

/* A handler answers true when it succeeded; false makes the engine raise an execution error whose
 * text is the result variable's value. */
typedef bool (*ZVExternalHandler)(ZVExternalVariableRef *arguments, uint32_t count, ZVExternalVariableRef result);

typedef struct ZVExternalHandlerEntry
{
    int32_t type;
    const char *name;
    ZVExternalHandler handler;
} ZVExternalHandlerEntry;

typedef struct ZVExternalDescriptor
{
    uint32_t reserved1;
    uint32_t reserved2;
    const char *name;
    const ZVExternalHandlerEntry *handlers;
} ZVExternalDescriptor;

/* The module's exports. */
typedef const ZVExternalDescriptor *(*ZVExternalDescribeProc)(void);
typedef bool (*ZVExternalInitializeProc)(const ZVExternalInterfaceTable *table);
typedef void (*ZVExternalFinalizeProc)(void);

/* ---- The legacy interface ------------------------------------------------------------------- */

#define ZV_LEGACY_INTERFACE_VERSION 4
#define ZV_LEGACY_CALLBACK_COUNT 63

/* Return codes of the legacy callbacks. */
enum
{
    kZVLegacySuccess = 0,
    kZVLegacyFailure = 1,
    kZVLegacyOther = 2 /* a sent message was neither done nor in error */
};

/* Native or byte values with their length, for the callbacks that exchange them. Buffers the
 * engine hands out are freed by the module with the engine's free function. */
typedef struct ZVLegacyValue
{
    char *buffer;
    uint32_t length;
} ZVLegacyValue;

/* An array exchanged with the callbacks 21, 22 and 47 to 50: keys (may be null when storing:
 * then the elements go under 1 to count) and values, count entries each. */
typedef struct ZVLegacyArray
{
    uint32_t count;
    char **keys;
    ZVLegacyValue *values;
} ZVLegacyArray;

/* Entries 0 to 56 take three arguments and a return code; their answer is a new string that
 * the module frees with the engine's free function, or null. Entries 57 to 62 are the security
 * callbacks: they take a host name (58, 61) or nothing and answer whether access is allowed. */
typedef char *(*ZVLegacyCallback)(const char *first, const char *second, const char *third, int32_t *r_code);
typedef bool (*ZVLegacySecurityCallback)(const char *host);

typedef struct ZVLegacyCallbackTable
{
    ZVLegacyCallback entries[57];
    ZVLegacySecurityCallback security[6];
} ZVLegacyCallbackTable;

/* The callbacks by position. */
enum
{
    kZVLegacySendCardMessage = 3,
    kZVLegacyEvalExpression = 5,
    kZVLegacyGetGlobal = 6,
    kZVLegacySetGlobal = 7,
    kZVLegacyGetFieldByName = 8,
    kZVLegacyGetFieldByNumber = 9,
    kZVLegacyGetFieldById = 10,
    kZVLegacySetFieldByName = 11,
    kZVLegacySetFieldByNumber = 12,
    kZVLegacySetFieldById = 13,
    kZVLegacyShowImageByName = 14,
    kZVLegacyShowImageByNumber = 15,
    kZVLegacyShowImageById = 16,
    kZVLegacyGetVariable = 17,
    kZVLegacySetVariable = 18,
    kZVLegacyGetVariableEx = 19,
    kZVLegacySetVariableEx = 20,
    kZVLegacyGetArray = 21,
    kZVLegacySetArray = 22,
    kZVLegacySendCardMessageUTF8 = 28,
    kZVLegacyEvalExpressionUTF8 = 29,
    kZVLegacyGetGlobalUTF8 = 30,
    kZVLegacySetGlobalUTF8 = 31,
    kZVLegacyGetVariableUTF8 = 41,
    kZVLegacySetVariableUTF8 = 42,
    kZVLegacyGetVariableExUTF8Text = 43,
    kZVLegacyGetVariableExUTF8Binary = 44,
    kZVLegacySetVariableExUTF8Text = 45,
    kZVLegacySetVariableExUTF8Binary = 46,
    kZVLegacyGetArrayUTF8Text = 47,
    kZVLegacyGetArrayUTF8Binary = 48,
    kZVLegacySetArrayUTF8Text = 49,
    kZVLegacySetArrayUTF8Binary = 50,
    kZVLegacyLoadModule = 51,
    kZVLegacyUnloadModule = 52,
    kZVLegacyResolveSymbol = 53,
    kZVLegacyNativeToUTF8 = 54,
    kZVLegacyUTF8ToNative = 55
};

/* A legacy handler: "C"/"F" exchange native text, "c"/"f" UTF-8. */
typedef void (*ZVLegacyHandler)(char **arguments, int32_t count, char **r_result, bool *r_pass, bool *r_error);

typedef struct ZVLegacyHandlerEntry
{
    const char *name; /* the empty string ends the table */
    const char *type;
    int32_t reserved1;
    ZVLegacyHandler handler;
    int32_t reserved2;
} ZVLegacyHandlerEntry;

typedef void (*ZVLegacyFreeProc)(void *block);
typedef void (*ZVLegacySetVersionProc)(int32_t version);
typedef void (*ZVLegacyGetXtableProc)(const ZVLegacyCallbackTable *callbacks, ZVLegacyFreeProc engine_free,
                                      const char **r_name, const ZVLegacyHandlerEntry **r_entries,
                                      ZVLegacyFreeProc *r_module_free);
typedef void (*ZVLegacyConfigureSecurityProc)(const ZVLegacySecurityCallback *callbacks);
typedef void (*ZVLegacyShutdownProc)(void);

#ifdef __cplusplus
}
#endif

#endif
