# Writes the Duktape source the duktape-dev package ships into OUT, with a configuration that
# adds the interrupt check the scripting host uses to stop a running script.
file(READ ${SOURCE}/duk_config.h config)
set(marker "/* __OVERRIDE_DEFINES__ */")
string(FIND "${config}" "${marker}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${SOURCE}/duk_config.h has no place for overriding definitions")
endif()
string(REPLACE "${marker}" "${marker}
#define DUK_USE_INTERRUPT_COUNTER
#if defined(__cplusplus)
extern \"C\"
#endif
int ZVScriptHostInterrupted(void *udata);
#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) ZVScriptHostInterrupted(udata)" config "${config}")
file(WRITE ${OUT}/duk_config.h "${config}")
file(COPY ${SOURCE}/duktape.h ${SOURCE}/duktape.c DESTINATION ${OUT})
