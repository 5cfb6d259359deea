// The `_internal` command: the installer's own commands reach the language through this one
// command word. The words after it are looked up in the extension table; the first matching row
// makes the extension statement, which parses the rest of the line and later runs. The table is
// filled by the installer's commands through ZVInternalCommandsRegister.
#pragma once

#include <new>

#include "script/statement.h"

// What makes a row's extension statement: one small object per statement class.
class ZVInternalCommandMaker
{
public:
    // A new, unparsed statement; none when memory runs out.
    virtual ZVStatement *Make() const = 0;

protected:
    ~ZVInternalCommandMaker() = default;
};

// The maker of the statements of class T.
template <class T> class ZVInternalCommandMakerOf final : public ZVInternalCommandMaker
{
public:
    ZVStatement *Make() const override { return new (std::nothrow) T(); }
};

// One row: the first word, a second word or none, and the maker of the statement. Words are
// compared exactly (case included) with the script's identifiers.
struct ZVInternalCommandRow
{
    const char *first;
    const char *second;
    const ZVInternalCommandMaker *maker;
};

// Appends the rows (ended by a row whose first word is none) to the table; rows are tried in the
// order they were registered. The rows are borrowed and must outlive the table's use.
bool ZVInternalCommandsRegister(const ZVInternalCommandRow *rows);
// Empties the table.
void ZVInternalCommandsClear();
uint32_t ZVInternalCommandsGetCount();

class ZVInternalCommand : public ZVStatement
{
public:
    ZVStatement *statement = nullptr; // the extension statement, owned

    ~ZVInternalCommand() override;
    // 494 when no row matches the words, 496 when the line goes on after the extension statement.
    ZVParseStatus parse(ZVScriptPoint &sp) override;
    // Any status of the extension statement other than 1 becomes 0.
    void exec(ZVExecContext &ctxt) override;
};

// A new `_internal` statement (for the mode hook of the statement factory); none when memory runs
// out.
ZVStatement *ZVInternalCommandCreate();
