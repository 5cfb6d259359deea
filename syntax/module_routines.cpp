// The method descriptors of the routines the value commands and return call, and the record
// of a routine that this build does not have yet.

#include "syntax/module_routines.h"

#include "foundation/string.h"
#include "foundation/value.h"

const ZVExecMethodInfo kZVEngineGetMethod = {"Engine.Get", 1};
const ZVExecMethodInfo kZVEngineSetMethod = {"Engine.Set", 2};
const ZVExecMethodInfo kZVEnginePutOutputMethod = {"Engine.PutOutput", 2};
const ZVExecMethodInfo kZVEnginePutIntoVariableMethod = {"Engine.PutIntoVariable", 3};
const ZVExecMethodInfo kZVEnginePutIntoVariableChunkMethod = {"Engine.PutIntoVariableChunk", 3};
const ZVExecMethodInfo kZVEnginePutExecValueIntoVariableMethod = {"Engine.PutExecValueIntoVariable", 3};
const ZVExecMethodInfo kZVEngineDoMethod = {"Engine.Do", 3};
const ZVExecMethodInfo kZVEngineDoInCallerMethod = {"Engine.DoInCaller", 3};
const ZVExecMethodInfo kZVEngineReturnValueMethod = {"Engine.ReturnValue", 1};
const ZVExecMethodInfo kZVIdePutIntoMessageMethod = {"Ide.PutIntoMessage", 2};
const ZVExecMethodInfo kZVServerPutHeaderMethod = {"Server.PutHeader", 2};
const ZVExecMethodInfo kZVServerPutContentMethod = {"Server.PutContent", 1};
const ZVExecMethodInfo kZVServerPutMarkupMethod = {"Server.PutMarkup", 1};
const ZVExecMethodInfo kZVServerPutBinaryOutputMethod = {"Server.PutBinaryOutput", 1};
const ZVExecMethodInfo kZVServerPutCookieMethod = {"Server.PutCookie", 7};
const ZVExecMethodInfo kZVLegacyDoInBrowserMethod = {"Legacy.DoInBrowser", 1};
const ZVExecMethodInfo kZVScriptingDoAsAlternateLanguageMethod = {"Scripting.DoAsAlternateLanguage", 2};
const ZVExecMethodInfo kZVDebuggingDebugDoMethod = {"Debugging.DebugDo", 3};
const ZVExecMethodInfo kZVNetworkReturnValueAndUrlResultMethod = {"Network.ReturnValueAndUrlResult", 2};
const ZVExecMethodInfo kZVNetworkReturnValueAndUrlResultFromVarMethod = {"Network.ReturnValueAndUrlResultFromVar", 2};

bool ZVModuleRoutineResolve(ZVExecContext &ctxt, const ZVExecMethodInfo &method, const ZVModuleMethod *&x_row)
{
    if (x_row != nullptr)
        return true;
    if (ZVModuleLookupMethod(method.name, x_row))
        return true;
    ZVExecRoutineNotAvailable(ctxt, method);
    return false;
}
