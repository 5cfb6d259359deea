// The Server module: the output of a page being served (echo, put header, put content, put
// markup, put binary, put cookie) and the include and require commands. This engine serves no
// pages; modules/server.cpp says what each routine does instead.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/syntax_services.h"

struct ZVExecContext;

// The descriptors the statements name for these routines.
extern const ZVExecMethodInfo kZVServerPutHeaderMethod;       // "Server.PutHeader"
extern const ZVExecMethodInfo kZVServerPutContentMethod;      // "Server.PutContent"
extern const ZVExecMethodInfo kZVServerPutMarkupMethod;       // "Server.PutMarkup"
extern const ZVExecMethodInfo kZVServerPutBinaryOutputMethod; // "Server.PutBinaryOutput"
extern const ZVExecMethodInfo kZVServerPutCookieMethod;       // "Server.PutCookie"
extern const ZVExecMethodInfo kZVServerIncludeMethod;         // "Server.Include"

// "Server.Echo": writes the text to the page being served.
void ZVServerExecEcho(ZVExecContext &ctxt, ZVStringRef text);
void ZVServerExecPutHeader(ZVExecContext &ctxt, ZVStringRef header, bool new_header);
void ZVServerExecPutContent(ZVExecContext &ctxt, ZVStringRef text);
void ZVServerExecPutContentUnicode(ZVExecContext &ctxt, ZVDataRef text);
void ZVServerExecPutMarkup(ZVExecContext &ctxt, ZVStringRef text);
void ZVServerExecPutMarkupUnicode(ZVExecContext &ctxt, ZVDataRef text);
void ZVServerExecPutBinaryOutput(ZVExecContext &ctxt, ZVDataRef data);
void ZVServerExecPutCookie(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef value, uint32_t expires,
                           ZVStringRef path, ZVStringRef domain, bool secure, bool http_only);
void ZVServerExecInclude(ZVExecContext &ctxt, ZVStringRef path, bool require);
