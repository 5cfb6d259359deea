// The arithmetic and container commands: add, subtract, multiply and divide combine a number or
// an array into a variable, an array element or a chunk; combine and split turn an array into
// text and back; union and intersect merge an array into a variable; filter keeps or drops the
// lines or items of a text that match a wildcard or regular-expression pattern.

#include "syntax/core_statements.h"

#include <new>

#include "foundation/foundation.h"
#include "modules/arrays_module.h"
#include "modules/logic_math.h"
#include "modules/matching.h"
#include "modules/sort.h"
#include "script/compile.h"
#include "script/chunk.h"
#include "script/chunk_eval.h"
#include "script/conversions.h"
#include "script/evaluate.h"
#include "script/expression.h"
#include "script/keyword_tables.h"
#include "script/variable.h"
#include "script/variable_slot.h"
#include "syntax/statement_frame.h"

namespace
{

// Per operation: the parse errors (operand, connecting word, destination) and the execution
// errors (operand, destination, kinds, store).
struct ArithmeticCodes
{
    // These three go to ZVCommandFail while the script is parsed. The four below are thrown
    // through the context or passed to the evaluator while the statement runs.
    uint16_t parse_operand, parse_word, parse_destination;
    int32_t operand, destination, kinds, store;
};

// The rows are indexed directly by the statement's operation, so they must stay in the order add,
// subtract, multiply, divide. For example, a bad operand of add gives 7 when parsing and 10 when
// running, and a bad destination gives 6 and 9.
const ArithmeticCodes kArithmeticCodes[] = {
    {7, 8, 6, 10, 9, 12, 11},
    {405, 406, 404, 579, 578, 581, 580},
    {253, 254, 252, 334, 333, 336, 335},
    {81, 82, 80, 149, 148, 151, 150},
};

// Parse errors. Union and intersect report kCombineBadVariable and kCombineBadDelimiter too, so
// changing either value changes what those commands report.
enum : uint16_t
{
    kCombineBadVariable = 14,
    kCombineNoWith = 15,
    kCombineBadDelimiter = 16,
    kFilterBadSource = 127,
    kFilterBadPattern = 128,
    kFilterNoSense = 129,
    kCombineBadAsSet = 523,
};

// Execution errors. kCombineExecValue also serves union and intersect, both for the operand and
// for the variable that cannot be reached.
enum : int32_t
{
    kCombineExecValue = 23,
    kFilterExecSource = 206,
    kFilterExecPattern = 207,
    kFilterExecResult = 208,
};

// Row ids are distinct only within one keyword table and token class. kRepeatWith and
// kPrepositionInto are both 7 and are told apart by the table and class passed to ZVCommandSkip
// with them.
enum : int32_t
{
    kRepeatWith = 7,
    kMiscWithout = 12,
    kMiscPattern = 20,
    kMiscRegex = 21,
    kMiscWildcard = 22,
    kMiscMatching = 23,
    kMiscRecursively = 24,
    kPrepositionAs = 2,
    kPrepositionInto = 7,
    kPrepositionBy = 13,
};

// A variable the parser already knows, with its keys; false (nothing consumed) otherwise.
bool ParseKnownVariable(ZVScriptPoint &sp, ZVVariableReference *&r_reference, bool &r_bad_keys)
{
    // Both outputs are set before the first return, so a caller that goes on to try a chunk starts
    // from a null reference.
    r_reference = nullptr;
    r_bad_keys = false;
    ZVCharClass type;
    if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
        return false;
    ZVVariableReference *reference = nullptr;
    if (type != kZVCharClassIdentifier ||
        ZVScriptPointFindVariable(sp, ZVScriptPointGetTokenName(sp), reference) != kZVParseStatusNormal ||
        reference == nullptr)
    {
        // The lookup may fail with or without a reference left behind. Deleting a null pointer
        // does nothing, so one path serves both cases before the token is put back.
        delete reference;
        ZVScriptPointBackup(sp);
        return false;
    }
    // The reference is handed over before its keys are parsed. With bad keys the function still
    // returns true, and the caller's member owns the reference, which the statement's destructor
    // then frees.
    r_reference = reference;
    r_bad_keys = !ZVVariableReferenceParseKeys(reference, sp);
    return true;
}

// Nothing and the empty string are 0; other values a double or an array.
bool MakeNumeric(ZVExecContext &ctxt, ZVExecValue &x_value)
{
    // The tag is tested first because the value pointer may be read only when the tag says that
    // the union holds one. Array references are left to the general conversion below.
    if (ZVExecValueIsValueTag(x_value.type) && x_value.type != kZVExecValueTagArrayRef &&
        ZVValueGetTypeCode(x_value.valueref_value) == kZVValueTypeCodeString &&
        ZVStringIsEmpty(x_value.stringref_value))
    {
        // The string has to be freed before the double is written, since both share the storage of
        // the value.
        ZVExecValueFree(x_value);
        x_value.double_value = 0;
        x_value.type = kZVExecValueTagDouble;
        return true;
    }
    // A successful conversion leaves the caller's status as it was. After a failed one the new
    // status stays, for the caller to throw on.
    ZVExecStatus saved = ctxt.status;
    bool made = ZVExecValueMakeNumeric(ctxt, x_value);
    if (made)
        ctxt.status = saved;
    return made;
}

} // namespace

// ---- add, subtract, multiply, divide ----------------------------------------------------------

ZVArithmeticStatement::~ZVArithmeticStatement()
{
    delete operand;
    // The variable came either from ParseKnownVariable, in which case there is no destination
    // chunk, or from inside the destination chunk. Deleting both in the second case would free the
    // reference twice.
    if (destination != nullptr)
        delete destination; // owns the variable reference it gave
    else
        delete variable;
}

// Add and subtract read operand, word, destination ("add 1 to x"). Multiply and divide read
// destination, word, operand ("multiply x by 2"). The two orders share the code for the connecting
// word, with one half parsed before it and the other after it.
ZVParseStatus ZVArithmeticStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    const ArithmeticCodes &codes = kArithmeticCodes[operation];
    bool destination_first = operation == kZVArithmeticMultiply || operation == kZVArithmeticDivide;

    // Leaves variable set for a known variable or for a chunk that is nothing but a variable, and
    // destination set only if the chunk parser was needed. Execution prefers variable whenever it
    // is set, so the quick paths also serve a whole-variable chunk.
    auto parse_destination = [&]() -> bool {
        bool bad_keys;
        if (ParseKnownVariable(sp, variable, bad_keys))
            return !bad_keys;
        if (!ZVCommandParseChunk(sp, true, destination))
            return false;
        // A chunk that is only a variable is used as one; it still owns the reference.
        if (ZVChunkIsWholeVariable(destination))
            variable = destination->getrootvariablereference();
        return true;
    };

    if (destination_first && !parse_destination())
        return ZVCommandFail(sp, codes.parse_destination);
    if (!destination_first && !ZVCommandParseExpression(sp, operand))
        return ZVCommandFail(sp, codes.parse_operand);

    // The connecting word is optional ("add 1 x").
    ZVCharClass type;
    ZVParseStatus status = ZVScriptPointNext(sp, type);
    if (status == kZVParseStatusError)
        return ZVCommandFail(sp, codes.parse_word);
    // Any status other than normal or error passes through here. A missing second half is then
    // reported by its own parse below, with its own code.
    if (status == kZVParseStatusNormal)
    {
        const ZVKeywordEntry *row;
        // Add wants the class of "to" and subtract the class of "from". For multiply and divide
        // only the class is compared, not the row's id, so every word of the preposition class is
        // accepted.
        ZVTokenClass wanted = operation == kZVArithmeticAdd        ? kZVTokenClassTo
                              : operation == kZVArithmeticSubtract ? kZVTokenClassFrom
                                                                   : kZVTokenClassPreposition;
        // A token that is not the connecting word is put back, because it is already the start of
        // the next part. In "add 1 x" the x is returned here and then parsed as the destination.
        if (type != kZVCharClassIdentifier || ZVScriptPointLookup(sp, kZVKeywordTableFactor, row) != kZVParseStatusNormal ||
            row->token_class != wanted)
            ZVScriptPointBackup(sp);
    }

    if (destination_first)
        return ZVCommandParseExpression(sp, operand) ? kZVParseStatusNormal : ZVCommandFail(sp, codes.parse_operand);
    return parse_destination() ? kZVParseStatusNormal : ZVCommandFail(sp, codes.parse_destination);
}

// The destination's number b changed by the operand's number a.
static double NumberResult(ZVExecContext &ctxt, uint8_t operation, double a, double b)
{
    // The routines report failure through ctxt.status, not through the return value, so the caller
    // sets the status to normal before the call and tests it after. Apart from add, the
    // destination comes first: subtracting 3 from 10 has a = 3 and b = 10 and gives 7, and
    // dividing 10 by 4 has a = 4 and b = 10 and gives 2.5.
    double number = 0;
    switch (operation)
    {
    case kZVArithmeticAdd:
        ZVMathEvalAddNumberToNumber(ctxt, a, b, number);
        break;
    case kZVArithmeticSubtract:
        ZVMathEvalSubtractNumberFromNumber(ctxt, b, a, number);
        break;
    case kZVArithmeticMultiply:
        ZVMathEvalMultiplyNumberByNumber(ctxt, b, a, number);
        break;
    default:
        ZVMathEvalDivideNumberByNumber(ctxt, b, a, number);
        break;
    }
    return number;
}

// How far the statement's entry got with the operand before the general path: not tried, not a
// plain number, or the number.
enum OperandNumber : uint8_t
{
    // ZVArithmeticStatement::exec passes one of these on so that ArithmeticExec does not ask the
    // operand for its plain number a second time. The parameter a holds a value only with
    // kOperandNumber.
    kOperandNotTried,
    kOperandNotNumber,
    kOperandNumber,
};

// Every form of the four commands; the usual count or sum has its own entry below.
static __attribute__((noinline)) void ArithmeticExec(ZVArithmeticStatement &statement, ZVExecContext &ctxt,
                                                     uint8_t hint, OperandNumber tried, double a)
{
    // The caller has already set ctxt.numeric_hint to 1 and passes the previous value in hint.
    // Each way out of this function must put it back, and it goes back before the new value is
    // stored.
    uint8_t operation = statement.operation;
    ZVExpression *operand = statement.operand;
    ZVVariableReference *variable = statement.variable;
    ZVChunk *destination = statement.destination;
    const ArithmeticCodes &codes = kArithmeticCodes[operation];

    // A plain number and a variable without keys holding one.
    if (variable != nullptr && variable->key_count == 0 && operand != nullptr)
    {
        double b;
        // The variable is fetched only once the operand has proved to be a number, so b is read
        // below only when the fetch filled it in.
        bool number_operand = tried == kOperandNotTried ? operand->evalnumber(ctxt, a) : tried == kOperandNumber;
        bool plain = number_operand && ZVVariableReferenceFetchDouble(variable, ctxt, b);
        if (plain)
        {
            ctxt.numeric_hint = hint;
            // The status is cleared so that the check after the calculation sees only that
            // routine's error. On an error the function leaves with the error in place and the
            // variable unchanged; otherwise the earlier status returns before the store.
            ZVExecStatus saved = ctxt.status;
            ctxt.status = kZVExecStatusNormal;
            double number = NumberResult(ctxt, operation, a, b);
            if (ZVExecContextHasError(ctxt))
                return;
            ctxt.status = saved;
            // The direct store can decline. The same number is then wrapped in an execution value
            // and goes through the general store.
            if (ZVVariableReferenceStoreDouble(variable, ctxt, number))
                return;
            ZVExecValue result = {};
            result.double_value = number;
            result.type = kZVExecValueTagDouble;
            ZVVariableReferenceStore(variable, ctxt, result, kZVVariableStoreInto);
            ZVExecValueFree(result);
            return;
        }
    }

    // From here on left is the operand and right is the destination's old value. In "subtract 3
    // from x", 3 is in left and the value of x is in right.
    ZVExecValue left = {};
    if (!ZVExecContextEvalExprAsIs(ctxt, operand, codes.operand, left))
    {
        ctxt.numeric_hint = hint;
        return;
    }
    if (!MakeNumeric(ctxt, left))
    {
        ctxt.numeric_hint = hint;
        ZVExecValueFree(left);
        ZVExecContextLegacyThrow(ctxt, codes.operand);
        return;
    }

    // The destination's value; an element is located once, so its keys are evaluated once.
    ZVContainer *container = nullptr;
    // The old value is read in one of three ways: through a container for an element with keys, as
    // a bare double when the operand is one and the variable allows it, or by a full evaluation of
    // the variable or chunk.
    ZVExecValue right = {};
    bool read;
    // The container is kept after the read, because the result is stored through it further down.
    // It must be released on each path from here.
    if (variable != nullptr && variable->key_count > 0)
        read = variable->evalcontainer(ctxt, container) && ZVContainerEvalExecValue(container, ctxt, right);
    else if (variable != nullptr && left.type == kZVExecValueTagDouble &&
             ZVVariableReferenceFetchDouble(variable, ctxt, right.double_value))
    {
        right.type = kZVExecValueTagDouble;
        read = true;
    }
    else
    {
        if (variable != nullptr)
            variable->eval(ctxt, right);
        else
            destination->eval(ctxt, right);
        read = !ZVExecContextHasError(ctxt);
    }
    // Both reads are finished, so the hint goes back before any error exit and before the store.
    ctxt.numeric_hint = hint;
    if (!read || !MakeNumeric(ctxt, right))
    {
        ZVExecValueFree(left);
        ZVExecValueFree(right);
        // The container can have been found even though reading or converting its value failed, so
        // it is released here as well.
        if (container != nullptr)
            ZVContainerRelease(container);
        ZVExecContextLegacyThrow(ctxt, codes.destination);
        return;
    }

    ZVExecValue result = {};
    bool left_array = left.type == kZVExecValueTagArrayRef;
    bool right_array = right.type == kZVExecValueTagArrayRef;
    // A number may be combined into an array, and an array into an array, but an array cannot be
    // combined into a number. "add a to x" with an array in a and 5 in x throws code 12. The
    // result is then still zeroed when it reaches the shared clean-up.
    if (left_array && !right_array)
        ZVExecContextLegacyThrow(ctxt, codes.kinds);
    else
    {
        // As on the quick path, the status is cleared to isolate the calculation's own error and
        // is restored only on success.
        ZVExecStatus saved = ctxt.status;
        ctxt.status = kZVExecStatusNormal;
        double a = left.double_value, b = right.double_value;
        ZVArrayRef array = nullptr;
        if (!left_array && !right_array)
        {
            result.double_value = NumberResult(ctxt, operation, a, b);
            result.type = kZVExecValueTagDouble;
        }
        else
        {
            // The target is the destination's array. Where the operand is a number, the routine
            // gets the target and that number and returns its result in array.
            ZVArrayRef target = right.arrayref_value;
            if (!left_array)
            {
                switch (operation)
                {
                case kZVArithmeticAdd:
                    ZVMathEvalAddNumberToArray(ctxt, target, a, array);
                    break;
                case kZVArithmeticSubtract:
                    ZVMathEvalSubtractNumberFromArray(ctxt, target, a, array);
                    break;
                case kZVArithmeticMultiply:
                    ZVMathEvalMultiplyArrayByNumber(ctxt, target, a, array);
                    break;
                default:
                    ZVMathEvalDivideArrayByNumber(ctxt, target, a, array);
                    break;
                }
            }
            else
            {
                // Addition passes the operand's array first, while the other three pass the
                // destination's first. For subtract and divide this order decides the result:
                // "subtract a from b" has to compute b minus a.
                ZVArrayRef source = left.arrayref_value;
                switch (operation)
                {
                case kZVArithmeticAdd:
                    ZVMathEvalAddArrayToArray(ctxt, source, target, array);
                    break;
                case kZVArithmeticSubtract:
                    ZVMathEvalSubtractArrayFromArray(ctxt, target, source, array);
                    break;
                case kZVArithmeticMultiply:
                    ZVMathEvalMultiplyArrayByArray(ctxt, target, source, array);
                    break;
                default:
                    ZVMathEvalDivideArrayByArray(ctxt, target, source, array);
                    break;
                }
            }
            // A routine that gives no array and reports no error is turned into an error here, so
            // an empty result is never stored over the old value.
            if (array != nullptr)
            {
                result.arrayref_value = array;
                result.type = kZVExecValueTagArrayRef;
            }
            else if (!ZVExecContextHasError(ctxt))
                ctxt.status = kZVExecStatusError;
        }
        if (!ZVExecContextHasError(ctxt))
        {
            ctxt.status = saved;
            // The routine left no error: store the new value where the old one was read.
            if (container != nullptr)
                ZVContainerStoreExecValue(container, ctxt, result, kZVVariableStoreInto);
            else if (variable != nullptr && result.type == kZVExecValueTagDouble &&
                     ZVVariableReferenceStoreDouble(variable, ctxt, result.double_value))
                result = ZVExecValue{};
            else if (destination == nullptr || variable != nullptr)
                ZVVariableReferenceStore(variable, ctxt, result, kZVVariableStoreInto);
            else if (!ZVChunkStoreExecValue(destination, ctxt, result, kZVPutModeInto, false))
                ZVExecContextLegacyThrow(ctxt, codes.store);
        }
    }
    // The refused combination, a failed calculation and a finished store all meet here, so these
    // values are freed once.
    ZVExecValueFree(result);
    ZVExecValueFree(left);
    ZVExecValueFree(right);
    if (container != nullptr)
        ZVContainerRelease(container);
}

// The operand's plain number, or that of an element of a joined key (a sum over an array) read
// in place; apart, so that the counter's path below keeps its registers.
static __attribute__((noinline)) bool OperandNumberOf(ZVExpression *operand, ZVExecContext &ctxt, double &r_number)
{
    // A plain_operand of 2 marks a variable reference, which is what makes the cast valid. The
    // element fetch is tried only after the ordinary number evaluation has declined.
    return operand->evalnumber(ctxt, r_number) ||
           (operand->plain_operand == 2 &&
            ZVVariableReferenceFetchElementNumber(static_cast<ZVVariableReference *>(operand), ctxt, r_number));
}

void ZVArithmeticStatement::exec(ZVExecContext &ctxt)
{
    // The usual counter or sum, "add 1 to i" or "add o to p" on a local holding a number nothing
    // else sees, of a number literal or of another local holding a set number: in place.
    if (local_counter == kLocalCounterUnknown)
    {
        ZVVariable *unused;
        // The comparison relies on add and subtract having the two lowest operation values. The
        // operand is dereferenced below only if counter is true, which includes the null test.
        bool counter = operation <= kZVArithmeticSubtract && variable != nullptr &&
                       ZVVariableReferenceLocalOf(variable, unused) && operand != nullptr;
        local_counter = !counter                       ? kLocalCounterNone
                        : operand->plain_operand == 3 ? kLocalCounterLiteral
                        : operand->plain_operand == 2 &&
                                ZVVariableReferenceLocalOf(static_cast<ZVVariableReference *>(operand), unused)
                            ? kLocalCounterLocal
                            : kLocalCounterNone;
    }
    if (local_counter != kLocalCounterNone)
    {
        // Only the statement's form is remembered, never the slot. The handler's variable table is
        // looked up on each run, and the index is checked against the present count before it is
        // used.
        ZVHandler *handler = variable->handler;
        ZVVariable *slot = ZVVariableNumberSlotOf(
            variable->index < handler->variable_count ? handler->variables[variable->index] : nullptr);
        bool read = slot != nullptr;
        double a = 0;
        if (read && local_counter == kLocalCounterLiteral)
            a = static_cast<ZVNumberLiteral *>(operand)->number;
        else if (read)
        {
            // The operand's index is looked up in the destination's handler, so this form depends
            // on both references belonging to the same handler.
            auto *reference = static_cast<ZVVariableReference *>(operand);
            ZVVariable *held =
                reference->index < handler->variable_count ? handler->variables[reference->index] : nullptr;
            // A set double or whole number (an offset's answer), as its number fetch reads it.
            read = held != nullptr && !ZVVariableIsUnset(held);
            ZVExecValueTag tag = read ? held->value.type : kZVExecValueTagNone;
            if (tag == kZVExecValueTagDouble)
                a = held->value.double_value;
            else if (tag == kZVExecValueTagUInt)
                a = double(held->value.uint_value);
            else if (tag == kZVExecValueTagInt)
                a = double(held->value.int_value);
            else
                read = false;
        }
        if (read)
        {
            // The operand was copied into a before this write, so "add x to x" with 4 in x gives
            // 8. Neither ctxt.status nor the numeric hint has been touched on this path, so
            // nothing has to be restored.
            double &number = slot->value.double_value;
            number = operation == kZVArithmeticAdd ? a + number : number - a;
            return;
        }
    }
    // The hint is 1 while the operand and the destination are read. The in-place path below
    // restores it itself; otherwise ArithmeticExec receives the old value and has that duty.
    uint8_t hint = ctxt.numeric_hint;
    ctxt.numeric_hint = 1;
    OperandNumber tried = kOperandNotTried;
    double a = 0;
    // The usual count or sum: a number nothing else sees is changed in place, and a sum or
    // difference cannot fail.
    if (operation <= kZVArithmeticSubtract && variable != nullptr && variable->key_count == 0 && operand != nullptr)
    {
        // Set before the attempt, so that a failed one is passed on and ArithmeticExec goes
        // straight to its general evaluation.
        tried = kOperandNotNumber;
        // A number literal (the usual "add 1") is read without the call.
        bool literal = operand->plain_operand == 3;
        if (literal)
            a = static_cast<ZVNumberLiteral *>(operand)->number;
        if (literal || OperandNumberOf(operand, ctxt, a))
        {
            // If the variable offers no slot for a change in place, the number already found in a
            // is still passed on and used again by ArithmeticExec.
            tried = kOperandNumber;
            ZVVariable *slot = ZVVariableReferenceNumberSlotInline(variable, ctxt);
            if (slot != nullptr)
            {
                ctxt.numeric_hint = hint;
                double &number = slot->value.double_value;
                number = operation == kZVArithmeticAdd ? a + number : number - a;
                return;
            }
        }
    }
    // Multiply, divide, keyed variables and chunk destinations arrive with kOperandNotTried. The
    // add and subtract forms that could not finish in place arrive with the outcome of the
    // attempt.
    ArithmeticExec(*this, ctxt, hint, tried, a);
}

// ---- combine and split ------------------------------------------------------------------------

ZVCombineStatement::~ZVCombineStatement()
{
    delete variable;
    delete delimiter;
    delete second_delimiter;
}

ZVParseStatus ZVCombineStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    bool bad_keys;
    // Only a variable the parser already knows is accepted here, not a chunk, since the result
    // replaces the whole value in its container.
    if (!ParseKnownVariable(sp, variable, bad_keys) || bad_keys)
        return ZVCommandFail(sp, kCombineBadVariable);
    if (!ZVCommandSkipWord(sp, "with") && !ZVCommandSkipWord(sp, "by") && !ZVCommandSkipWord(sp, "using"))
        return ZVCommandFail(sp, kCombineNoWith);
    // These two words are tested before any factor is parsed, so a bare row or column in this
    // place chooses the form and is not evaluated as a delimiter.
    if (ZVCommandSkipWord(sp, "row"))
        form = kZVCombineFormByRow;
    else if (ZVCommandSkipWord(sp, "column"))
        form = kZVCombineFormByColumn;
    else
    {
        // Each delimiter is a single factor and not a full expression. An expression would take
        // the "and" as its own operator, and "combine x with return and tab" would lose its second
        // delimiter.
        if (!ZVCommandParseFactor(sp, delimiter))
            return ZVCommandFail(sp, kCombineBadDelimiter);
        if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassBinaryOperator, kZVOperatorAnd) &&
            !ZVCommandParseFactor(sp, second_delimiter))
            return ZVCommandFail(sp, kCombineBadDelimiter);
    }
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, kPrepositionAs))
    {
        // A set takes one delimiter, so "as set" after two of them is refused with the same code
        // as a missing "set".
        if (second_delimiter != nullptr || !ZVCommandSkipWord(sp, "set"))
            return ZVCommandFail(sp, kCombineBadAsSet);
        // The flag lies outside the low four bits that hold the form, so both are kept: "by column
        // as set" still records the column form.
        form |= kZVCombineFormAsSet;
    }
    return kZVParseStatusNormal;
}

void ZVCombineStatement::exec(ZVExecContext &ctxt)
{
    // Splits the packed form into its low four bits and the set flag, the same way compile does.
    uint8_t kind = form & 0x0F;
    bool as_set = (form & kZVCombineFormAsSet) != 0;
    ZVStringRef primary = nullptr, secondary = nullptr;
    if (kind == kZVCombineFormDelimiters)
    {
        if (!ZVExecContextEvalExpr(ctxt, delimiter, kCombineExecValue, primary))
            return;
        if (second_delimiter != nullptr && !ZVExecContextEvalExpr(ctxt, second_delimiter, kCombineExecValue, secondary))
        {
            ZVValueRelease(primary);
            return;
        }
    }
    else
        primary = ZVValueRetain(kind == kZVCombineFormByRow ? ctxt.row_delimiter : ctxt.column_delimiter);

    ZVContainer *container = nullptr;
    ZVValueRef value = nullptr;
    // The delimiters are evaluated before the variable is located, so a failing delimiter leaves
    // before there is a container to release.
    if (!ZVVariableReferenceEvalContainer(variable, ctxt, container))
    {
        ZVExecContextLegacyThrow(ctxt, kCombineExecValue);
        ZVValueRelease(primary);
        ZVValueRelease(secondary);
        return;
    }
    // This failure does not return. The error status skips the work below and control runs on to
    // the shared releases.
    if (!ZVContainerEval(container, ctxt, value))
        ctxt.status = kZVExecStatusError;

    ZVValueRef result = nullptr;
    ZVExecStatus saved = ctxt.status;
    if (!ZVExecContextHasError(ctxt))
    {
        ctxt.status = kZVExecStatusNormal;
        if (combine)
        {
            // A value that is not an array is combined as an empty array. Either choice is
            // retained, so the single release after the routine is correct for both.
            ZVArrayRef array = ZVValueGetTypeCode(value) == kZVValueTypeCodeArray
                                   ? reinterpret_cast<ZVArrayRef>(ZVValueRetain(value))
                                   : ZVValueRetain(ZVEmptyArray);
            ZVStringRef text = nullptr;
            // The set flag is tested before the form because it can accompany any of them. With
            // "by row as set", primary is the context's row delimiter and is what the set routine
            // receives.
            if (as_set)
                ZVArraysExecCombineAsSet(ctxt, array, primary, text);
            else if (kind == kZVCombineFormByRow)
                ZVArraysExecCombineByRow(ctxt, array, text);
            else if (kind == kZVCombineFormByColumn)
                ZVArraysExecCombineByColumn(ctxt, array, text);
            else
                ZVArraysExecCombine(ctxt, array, primary, secondary, text);
            ZVValueRelease(array);
            result = reinterpret_cast<ZVValueRef>(text);
        }
        else
        {
            ZVStringRef text = nullptr;
            ZVArrayRef array = nullptr;
            if (!ZVExecContextConvertToString(ctxt, value, text))
                ctxt.status = kZVExecStatusError;
            else if (as_set)
                ZVArraysExecSplitAsSet(ctxt, text, primary, array);
            else if (kind == kZVCombineFormByColumn)
                ZVArraysExecSplitByColumn(ctxt, text, array);
            else
                ZVArraysExecSplit(ctxt, text, primary, kind == kZVCombineFormByRow ? nullptr : secondary, array);
            ZVValueRelease(text);
            result = reinterpret_cast<ZVValueRef>(array);
        }
        // The variable is written only when the routine reported no error and gave a result. The
        // earlier status is restored first, so that a failing store can still set the error.
        if (!ZVExecContextHasError(ctxt) && result != nullptr)
        {
            ctxt.status = saved;
            if (!ZVContainerStore(container, result))
                ctxt.status = kZVExecStatusError;
        }
        else if (!ZVExecContextHasError(ctxt))
            ctxt.status = kZVExecStatusError;
    }
    ZVValueRelease(result);
    ZVValueRelease(value);
    ZVValueRelease(primary);
    ZVValueRelease(secondary);
    ZVContainerRelease(container);
}

// ---- union and intersect ----------------------------------------------------------------------

ZVUnionStatement::~ZVUnionStatement()
{
    delete variable;
    delete operand;
}

ZVParseStatus ZVUnionStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    bool bad_keys;
    if (!ParseKnownVariable(sp, variable, bad_keys) || bad_keys)
        return ZVCommandFail(sp, kCombineBadVariable);
    // The answer is ignored, which makes the word "with" optional.
    ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWith);
    if (!ZVCommandParseFactor(sp, operand))
        return ZVCommandFail(sp, kCombineBadDelimiter);
    // The flag is added with |= because flags also carries kZVUnionIntersect, which separates
    // intersect from union in this shared class. A plain assignment would turn an intersect into a
    // union.
    if (ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscRecursively))
        flags |= kZVUnionRecursively;
    return kZVParseStatusNormal;
}

void ZVUnionStatement::exec(ZVExecContext &ctxt)
{
    ZVValueRef value;
    if (!ZVExecContextEvalExprKind1(ctxt, operand, kCombineExecValue, value))
        return;
    // The reference held by value passes to source. A value that is not an array is released and
    // replaced by a retained empty array, so one release of source is right in both cases.
    ZVArrayRef source = ZVValueGetTypeCode(value) == kZVValueTypeCodeArray
                            ? reinterpret_cast<ZVArrayRef>(value)
                            : (ZVValueRelease(value), ZVValueRetain(ZVEmptyArray));

    ZVContainer *container = nullptr;
    if (!ZVVariableReferenceEvalContainer(variable, ctxt, container))
    {
        ZVExecContextLegacyThrow(ctxt, kCombineExecValue);
        ZVValueRelease(source);
        return;
    }
    ZVValueRef current = nullptr;
    ZVArrayRef target = nullptr;
    if (!ZVContainerEval(container, ctxt, current))
        ctxt.status = kZVExecStatusError;
    else if (!ZVArrayMutableCopy(ZVValueGetTypeCode(current) == kZVValueTypeCodeArray
                                     ? reinterpret_cast<ZVArrayRef>(current)
                                     : ZVEmptyArray,
                                 target))
        ZVExecContextLegacyThrow(ctxt, 1);
    else
    {
        // The status is cleared to see only the merge's error and restored before the store, which
        // may set an error of its own.
        ZVExecStatus saved = ctxt.status;
        ctxt.status = kZVExecStatusNormal;
        bool intersect = (flags & kZVUnionIntersect) != 0;
        if ((flags & kZVUnionRecursively) != 0)
        {
            if (intersect)
                ZVArraysExecIntersectRecursively(ctxt, target, source);
            else
                ZVArraysExecUnionRecursively(ctxt, target, source);
        }
        else if (intersect)
            ZVArraysExecIntersect(ctxt, target, source);
        else
            ZVArraysExecUnion(ctxt, target, source);
        if (!ZVExecContextHasError(ctxt))
        {
            ctxt.status = saved;
            if (!ZVContainerStore(container, reinterpret_cast<ZVValueRef>(target)))
                ctxt.status = kZVExecStatusError;
        }
    }
    ZVValueRelease(target);
    ZVValueRelease(current);
    ZVValueRelease(source);
    ZVContainerRelease(container);
}

// ---- filter ----------------------------------------------------------------------------------

ZVFilterStatement::~ZVFilterStatement()
{
    delete source;
    delete source_value;
    delete target;
    delete pattern;
}

ZVParseStatus ZVFilterStatement::parse(ZVScriptPoint &sp)
{
    ZVStatementRecordPosition(this, sp);
    const ZVKeywordEntry *row;
    if (ZVCommandNextWord(sp, kZVKeywordTableFactor, row))
    {
        // Only the plural "lines" or "items" counts as a chunk type here. Any other word found in
        // the table is put back, since it may be the start of the source itself.
        if (row->token_class == kZVTokenClassPluralChunk &&
            (row->token_id == kZVChunkTypeLine || row->token_id == kZVChunkTypeItem))
        {
            chunk_type = row->token_id;
            // Once the plural word is taken, "of" must follow. "filter lines x" fails here with
            // code 127 and does not go back to read lines as a source.
            if (!ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassOf, 0))
                return ZVCommandFail(sp, kFilterBadSource);
        }
        else
            ZVScriptPointBackup(sp);
    }

    // A container is tried first; any other source is one factor.
    if (!ZVCommandTryChunk(sp, true, source) && !ZVCommandParseFactor(sp, source_value))
        return ZVCommandFail(sp, kFilterBadSource);

    // "with" and "matching" keep the chunks that match; "without" and "not matching" drop them. A
    // "not" followed by anything else, or none of these words, gives kFilterNoSense.
    if (ZVCommandSkip(sp, kZVKeywordTableRepeat, kZVTokenClassWord, kRepeatWith) ||
        ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscMatching))
        without = 0;
    else if (ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassPreposition, kMiscWithout))
        without = 1;
    else if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassUnaryOperator, kZVOperatorNot))
    {
        if (!ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscMatching))
            return ZVCommandFail(sp, kFilterNoSense);
        without = 1;
    }
    else
        return ZVCommandFail(sp, kFilterNoSense);

    // Both words are optional. Execution and the trace test match_form only for 2, so every other
    // value takes the wildcard routines.
    if (ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscRegex))
        match_form = 2;
    else if (ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscWildcard))
        match_form = 1;
    // The word "pattern" is optional too, so its answer is ignored.
    ZVCommandSkip(sp, kZVKeywordTableMisc, kZVTokenClassWord, kMiscPattern);
    if (!ZVCommandParseExpression(sp, pattern))
        return ZVCommandFail(sp, kFilterBadPattern);

    // A bad destination after "into" is reported with the same code as a bad source.
    if (ZVCommandSkip(sp, kZVKeywordTableFactor, kZVTokenClassPreposition, kPrepositionInto) &&
        !ZVCommandParseChunk(sp, true, target))
        return ZVCommandFail(sp, kFilterBadSource);
    return kZVParseStatusNormal;
}

void ZVFilterStatement::exec(ZVExecContext &ctxt)
{
    ZVStringRef text;
    if (!ZVExecContextEvalExpr(ctxt, source != nullptr ? static_cast<ZVExpression *>(source) : source_value,
                               kFilterExecSource, text))
        return;
    ZVStringRef match;
    if (!ZVExecContextEvalExpr(ctxt, pattern, kFilterExecPattern, match))
    {
        ZVValueRelease(text);
        return;
    }
    // Only the exact form 2 selects a regular expression, and any chunk type other than line is
    // passed to the routines as items.
    bool regex = match_form == 2;
    bool lines = chunk_type == kZVChunkTypeLine;
    ZVExecStatus saved = ctxt.status;
    ctxt.status = kZVExecStatusNormal;
    // With neither a container nor an "into" destination, the routine writes "it" itself.
    // Otherwise "into" wins over the source: "filter x with p into y" writes y and leaves x alone,
    // while "filter x with p" writes x.
    if (source == nullptr && target == nullptr)
    {
        if (regex)
            ZVStringsExecFilterRegexIntoIt(ctxt, text, match, without != 0, lines);
        else
            ZVStringsExecFilterWildcardIntoIt(ctxt, text, match, without != 0, lines);
        if (ZVExecContextHasError(ctxt))
            ZVExecContextLegacyThrow(ctxt, kFilterExecResult);
        else
            ctxt.status = saved;
    }
    else
    {
        ZVStringRef result = nullptr;
        if (regex)
            ZVStringsExecFilterRegex(ctxt, text, match, without != 0, lines, result);
        else
            ZVStringsExecFilterWildcard(ctxt, text, match, without != 0, lines, result);
        // A null result counts as a failure even without an error status, so the destination is
        // never overwritten with nothing.
        if (ZVExecContextHasError(ctxt) || result == nullptr)
            ZVExecContextLegacyThrow(ctxt, kFilterExecResult);
        else
        {
            // Restored before the store, so that an error raised while storing is not lost.
            ctxt.status = saved;
            if (!ZVChunkStoreValue(target != nullptr ? target : source, ctxt, reinterpret_cast<ZVValueRef>(result),
                                   kZVPutModeInto, false))
                ZVExecContextLegacyThrow(ctxt, kFilterExecResult);
        }
        // Reached after a store and after a throw alike, since the result belongs to this function
        // in both cases.
        ZVValueRelease(result);
    }
    ZVValueRelease(match);
    ZVValueRelease(text);
}

// ---- The syntax trace ----------------------------------------------------------------------------

// The kinds of the two operands are known only at run time: all three routines of the family.
void ZVArithmeticStatement::compile(ZVSyntaxTrace &trace)
{
    // The rows follow the operation values in the same order as kArithmeticCodes, so a new
    // operation needs a row in both tables.
    static const char *const kMethods[][3] = {
        {"Math.AddArrayToArray", "Math.AddNumberToArray", "Math.AddNumberToNumber"},
        {"Math.SubtractArrayFromArray", "Math.SubtractNumberFromArray", "Math.SubtractNumberFromNumber"},
        {"Math.MultiplyArrayByArray", "Math.MultiplyArrayByNumber", "Math.MultiplyNumberByNumber"},
        {"Math.DivideArrayByArray", "Math.DivideArrayByNumber", "Math.DivideNumberByNumber"},
    };
    // An operation above divide is clamped to the divide row, just as the default case in
    // NumberResult treats it as a division.
    const char *const *methods = kMethods[operation <= kZVArithmeticDivide ? uint32_t(operation) : uint32_t(kZVArithmeticDivide)];
    // Prefers the variable to the chunk, as execution does when it stores.
    ZVCompileOperand target = variable != nullptr ? ZVCompileContainer(variable) : ZVCompileOperand(destination);
    ZVStatementCompileWithMethods(trace, *this, {methods[0], methods[1], methods[2]}, {operand, target});
}

void ZVCombineStatement::compile(ZVSyntaxTrace &trace)
{
    bool as_set = (form & kZVCombineFormAsSet) != 0;
    uint8_t kind = form & 0x0F;
    ZVCompileOperand target = ZVCompileContainer(variable);
    // The branches keep the order used in exec, with the set flag first, so the trace names the
    // routine that would run. A change to one needs the same change in the other.
    if (as_set)
        ZVStatementCompileWith(trace, *this, combine ? "Arrays.CombineAsSet" : "Arrays.SplitAsSet", {target, delimiter});
    else if (kind == kZVCombineFormByColumn)
        ZVStatementCompileWith(trace, *this, combine ? "Arrays.CombineByColumn" : "Arrays.SplitByColumn", {target});
    else if (kind == kZVCombineFormByRow && combine)
        ZVStatementCompileWith(trace, *this, "Arrays.CombineByRow", {target});
    else
        ZVStatementCompileWith(trace, *this, combine ? "Arrays.Combine" : "Arrays.Split",
                               {target, delimiter, kind == kZVCombineFormByRow ? nullptr : second_delimiter});
}

void ZVUnionStatement::compile(ZVSyntaxTrace &trace)
{
    bool intersect = (flags & kZVUnionIntersect) != 0;
    // The two flags choose among four names, matching the four calls in exec.
    const char *method = (flags & kZVUnionRecursively) != 0
                             ? (intersect ? "Arrays.IntersectRecursively" : "Arrays.UnionRecursively")
                             : (intersect ? "Arrays.Intersect" : "Arrays.Union");
    ZVStatementCompileWith(trace, *this, method, {ZVCompileContainer(variable), operand});
}

void ZVFilterStatement::compile(ZVSyntaxTrace &trace)
{
    bool regex = match_form == 2;
    // This must stay the same test as in exec, or the trace would name the "it" routine for a
    // filter that stores elsewhere.
    bool into_it = source == nullptr && target == nullptr;
    const char *method = into_it ? (regex ? "Strings.FilterRegexIntoIt" : "Strings.FilterWildcardIntoIt")
                                 : (regex ? "Strings.FilterRegex" : "Strings.FilterWildcard");
    ZVCompileOperand text = source != nullptr ? ZVCompileOperand(source) : ZVCompileOperand(source_value);
    ZVStatementCompileWith(trace, *this, method,
                           {text, pattern, ZVCompileBoolean(without != 0), ZVCompileInteger(chunk_type), target});
}
