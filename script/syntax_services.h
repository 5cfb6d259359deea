// What the script core asks of the syntax classes: the three factories that make statements,
// built-in functions and operators from the token ids of the keyword tables, and the descriptor
// through which a syntax class names the module routine it runs. The factories live with the
// syntax classes, which are built above the script core: syntax/factories.h implements them.
#pragma once

#include <cstdint>

#include "foundation/wired.h"

class ZVExpression;
class ZVStatement;

// The module routine a syntax class executes or evaluates: "Module.Method" and the arity, which
// counts the result as well as the operands.
struct ZVExecMethodInfo
{
    const char *name;
    int32_t arity;
};

class ZVSyntaxFactory
{
public:
    // A new, unparsed statement for a command token of the command table; none only when memory
    // runs out. Tokens without a class ask the mode hook, then make a bare statement.
    virtual ZVStatement *NewStatement(int32_t token) = 0;
    // A new, unparsed function node for a function token of the factor table, or none for a token
    // without a class (the expression parser then reports 110).
    virtual ZVExpression *NewFunction(int32_t token) = 0;
    // A new operator node with its precedence set; any id outside 1-29 gives a bare node of
    // precedence 14.
    virtual ZVExpression *NewOperator(int32_t token) = 0;

protected:
    ~ZVSyntaxFactory() = default;
};

extern ZVWired<ZVSyntaxFactory> ZVTheSyntaxFactory;

// The mode codes the open statements pass for files and processes.
typedef uint32_t ZVOpenMode;
enum : ZVOpenMode
{
    kZVOpenModeAppend = 0,
    kZVOpenModeNeither = 1,
    kZVOpenModeRead = 3,
    kZVOpenModeWrite = 4,
    kZVOpenModeUpdate = 5,
};

// The preposition the put statement passes to the message box.
typedef uint32_t ZVPutPreposition;
