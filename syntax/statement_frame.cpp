// The statement of a command whose class is not built yet.

#include "syntax/statement_frame.h"

#include <new>

#include "foundation/foundation.h"
#include "script/keyword_tables.h"
#include "syntax/module_routines.h"

void ZVStatementRecordPosition(ZVStatement *statement, const ZVScriptPoint &sp)
{
    // The script point stands after the word: step back over the word's own units.
    uint32_t units = sp.position > sp.token_start ? sp.position - sp.token_start : 0;
    statement->line = sp.line;
    statement->column = uint16_t(sp.column > units ? sp.column - units : 1);
}

ZVUnbuiltStatement::~ZVUnbuiltStatement() { ZVValueRelease(word); }

ZVParseStatus ZVUnbuiltStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    word = ZVValueRetain(ZVScriptPointGetTokenName(sp));
    for (;;)
    {
        ZVCharClass type;
        ZVParseStatus status = ZVScriptPointNext(sp, type);
        if (status == kZVParseStatusEndOfLine || status == kZVParseStatusEndOfScript)
            return kZVParseStatusNormal;
        if (status != kZVParseStatusNormal)
            return kZVParseStatusError;
        // "if c then beep else ..." ends the command before "else".
        const ZVKeywordEntry *row;
        if (type == kZVCharClassIdentifier &&
            ZVScriptPointLookup(sp, kZVKeywordTableCommand, row) == kZVParseStatusNormal &&
            row->token_class == kZVTokenClassElse)
        {
            ZVScriptPointBackup(sp);
            return kZVParseStatusNormal;
        }
    }
}

void ZVUnbuiltStatement::exec(ZVExecContext &ctxt)
{
    ZVExecContextLegacyThrow(ctxt, kZVExecErrorRoutineNotAvailable, word);
}

ZVStatement *ZVUnbuiltStatementCreate(int32_t token) { return new (std::nothrow) ZVUnbuiltStatement(token); }
