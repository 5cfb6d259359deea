// What the script core asks of the syntax classes: the three factories that make statements,
// built-in functions and operators from the token ids of the keyword tables, and the descriptor
// through which a syntax class names the module routine it runs. The factories live with the
// syntax classes (syntax/), which are built above the script core: they are a table that the
// syntax layer installs at start-up. Until then, and for every entry left empty, a token
// answers as one without a class of its own: a command asks the mode hook, then makes a bare
// statement; a function asks the mode hook; an operator makes a bare node.
#pragma once

#include <cstdint>

class ZVExpression;
class ZVStatement;

// The module routine a syntax class executes or evaluates: "Module.Method" and the arity, which
// counts the result as well as the operands.
struct ZVExecMethodInfo
{
    const char *name;
    int32_t arity;
};

struct ZVSyntaxServices
{
    ZVStatement *(*new_statement)(int32_t token);
    ZVExpression *(*new_function)(int32_t token);
    ZVExpression *(*new_operator)(int32_t token);
};

// Installs the syntax layer's table: every entry it leaves empty keeps its default. None
// restores all defaults.
void ZVSyntaxServicesInstall(const ZVSyntaxServices *services);
const ZVSyntaxServices &ZVSyntaxServicesGet();

// A new, unparsed statement for a command token of the command table; none only when memory
// runs out. Tokens without a class ask the mode hook, then make a bare statement.
ZVStatement *ZVNewStatement(int32_t token);
// A new, unparsed function node for a function token of the factor table, or none for a token
// without a class (the expression parser then reports 110).
ZVExpression *ZVNewFunction(int32_t token);
// A new operator node with its precedence set; any id outside 1-29 gives a bare node of
// precedence 14.
ZVExpression *ZVNewOperator(int32_t token);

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
