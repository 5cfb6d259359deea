// Code modules and URLs of the script core: loading code modules by name (also relative to the
// engine's folder), and the loading and storing of URLs:
// "file:", "binfile:" and "resfile:" name local files; any other URL is handed to the scripts
// through the messages "getURL" and "putURL", then to the mode's own loader.
#pragma once

#include "foundation/types.h"
#include "system/system_interface.h"

struct ZVExecContext;

// The module of a name: mapped through the dispatcher's library names, then loaded as it is,
// then (unless it starts with "/") from the engine's folder. None when it cannot be loaded.
ZVSystemModuleRef ZVModuleLoadByName(ZVStringRef name);
ZVSystemModuleRef ZVModuleLoadByCString(const char *name);
void *ZVModuleResolveSymbolByCString(ZVSystemModuleRef module, const char *name);

// The content of a URL: a text for "file:", data for "binfile:" and "resfile:", what a
// "getURL" handler left in ZVurlresult for other URLs. Failures are texts in the result
// ("can't open file", "error reading file", "invalid URL: ..."); the output is then empty.
// The context's status becomes an error only when a "getURL" handler failed.
void ZVUrlLoad(ZVExecContext &ctxt, ZVStringRef url, ZVValueRef &r_value);
// Stores a value at a URL the same way: "file:" as a text file, "binfile:" as bytes, others
// through "putURL".
void ZVUrlStoreLocal(ZVExecContext &ctxt, ZVStringRef url, ZVValueRef value);
// The path of a local file URL: one longer than "file:" or "binfile:" that starts with it (the
// scheme without regard to case). False for any other URL.
bool ZVUrlGetLocalFilePath(ZVStringRef url, ZVStringRef &r_path);
// Deletes what a URL that is not a local file names: "invalid URL: ..." in the result when it
// is none; else "deleteURL" goes to the scripts (with lock messages cleared), then to the mode.
void ZVUrlDeleteRemote(ZVExecContext &ctxt, ZVStringRef url);
