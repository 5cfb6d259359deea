// The syntax trace in its textual form: every recording call of a compile operation becomes one
// line of an indented listing. Values pushed for operands are numbered in push order from 0 at
// each handler's start; statements and expressions open frames so that a method's arguments
// can be named by their numbers.
#include "script/syntax_trace.h"

#include <cstdarg>
#include <cstdio>

#include "foundation/foundation.h"
#include "script/module_services.h"
#include "script/syntax_services.h"

// Appends one line of text to a trace for each recording call, keeping a stack of value numbers
// and a stack of frames beside it. A begin call writes its line and then indents; its end call
// takes the indent back first, so both lines stand in the same column. Push calls add a number to
// the value stack, and exec and eval calls read their operands by place, counted from where the
// innermost frame began. Begin and end calls must pair up, because the indentation is one counter
// shared by all traces and no call here resets it.
int ZVSyntaxTraceIndent = 0;

namespace
{

// Must not exceed the number of spaces in kSpaces, which WriteLine reads by this length.
constexpr int kMaximumIndent = 32;
constexpr uint32_t kInitialCapacity = 16;

// Indexed by the handler kind, so the order must match the kind codes listed in the header.
const char *const kHandlerKindWords[] = {
    "", "on", "before", "after", "command", "private command", "function", "private function", "set prop",
    "get prop",
};

// Writes one line: the indentation, the formatted text and LF. A line that cannot be made is
// left out; the trace is a listing, and nothing else depends on it.
void WriteLine(ZVSyntaxTrace &trace, const char *format, ...)
{
    static const char kSpaces[] = "                                ";
    int indent = ZVSyntaxTraceIndent;
    // Clamps the local copy alone. At depth 34 a line shows 32 spaces, but the counter still holds
    // 34, so the matching end calls come back to the right column.
    if (indent > kMaximumIndent)
        indent = kMaximumIndent;
    // The test above zero also keeps a negative indent, left by an end without its begin, from
    // becoming a huge unsigned length.
    if (indent > 0 && !ZVStringAppendNativeChars(trace.text, reinterpret_cast<const char_t *>(kSpaces), uint32_t(indent)))
        return;
    va_list args;
    va_start(args, format);
    ZVStringAppendFormatV(trace.text, format, args);
    va_end(args);
    ZVStringAppendNativeChar(trace.text, '\n');
}

// Grows an array of records by doubling when it is full.
template <typename T> bool Reserve(T *&x_array, uint32_t &x_capacity, uint32_t count)
{
    // One free place is enough, since callers add a single record at index count.
    if (count < x_capacity)
        return true;
    // Capacities run 16, 32, 64 and so on. Doubling 0x80000000 wraps to 0, which the next test
    // refuses.
    uint32_t capacity = x_capacity == 0 ? kInitialCapacity : x_capacity * 2;
    if (capacity <= x_capacity)
        return false;
    T *resized;
    if (!ZVMemoryReallocate(x_array, size_t(capacity) * sizeof(T), resized))
        return false;
    x_array = resized;
    x_capacity = capacity;
    return true;
}

// Gives the next value number and records it; answers the number.
uint32_t PushNumber(ZVSyntaxTrace &trace)
{
    // next_value never falls within a handler, while value_count drops when a frame closes. After
    // expression 0 with operands 1 and 2 has ended, the stack holds just 0, but the next number is
    // 3.
    uint32_t number = trace.next_value++;
    if (Reserve(trace.values, trace.value_capacity, trace.value_count))
        trace.values[trace.value_count++] = number;
    return number;
}

// Saves the current value count, which is the place where the new frame's own values will begin.
void PushFrame(ZVSyntaxTrace &trace, uint32_t first, uint32_t second)
{
    if (Reserve(trace.frames, trace.frame_capacity, trace.frame_count))
        trace.frames[trace.frame_count++] = {first, second, trace.value_count};
}

// Drops the values pushed since the frame began. An expression's own number lies below its frame
// and so stays as an operand of the enclosing one.
void PopFrame(ZVSyntaxTrace &trace)
{
    if (trace.frame_count == 0)
        return;
    trace.frame_count -= 1;
    uint32_t saved = trace.frames[trace.frame_count].value_count;
    // The count may only shrink: a handler start sets it to 0, and a larger saved count must not
    // bring old entries back.
    if (saved < trace.value_count)
        trace.value_count = saved;
}

// Where the arguments of the innermost frame start, in the value stack.
uint32_t FrameStart(const ZVSyntaxTrace &trace)
{
    return trace.frame_count == 0 ? 0 : trace.frames[trace.frame_count - 1].value_count;
}

// The number of the value at a place of the value stack; a place that was never pushed (a
// compile operation that names more operands than it pushed) shows as the next number.
uint32_t ValueAt(const ZVSyntaxTrace &trace, uint32_t place)
{
    return place < trace.value_count ? trace.values[place] : trace.next_value;
}

// The innermost expression's own result: the value pushed just before its frame.
uint32_t ResultNumber(const ZVSyntaxTrace &trace)
{
    uint32_t start = FrameStart(trace);
    // With nothing below the frame, the place asked for is one past the top, so ValueAt answers
    // the next number.
    return start == 0 ? ValueAt(trace, trace.value_count) : ValueAt(trace, start - 1);
}

// The numbers at the given places joined by ",", as a string for "%@".
bool JoinNumbers(const ZVSyntaxTrace &trace, const uint32_t *places, uint32_t count, uint32_t base,
                 ZVStringRef &r_text)
{
    ZVStringRef text;
    if (!ZVStringCreateMutable(0, text))
        return false;
    for (uint32_t i = 0; i < count; i++)
    {
        // Without a list of places the values are taken in a row from base. With values 0, 1, 2,
        // base 1 and places 1, 0, the text is "2,1". A count of 0 gives an empty text.
        uint32_t place = base + (places != nullptr ? places[i] : i);
        if (!ZVStringAppendFormat(text, i == 0 ? "%u" : ",%u", ValueAt(trace, place)))
        {
            ZVValueRelease(text);
            return false;
        }
    }
    // Set on success alone; the caller then owns the string and must release it.
    r_text = text;
    return true;
}

// A negative arity counts as 0, since the plain cast would turn it into an enormous count.
uint32_t Arity(const ZVExecMethodInfo &method) { return method.arity > 0 ? uint32_t(method.arity) : 0; }

} // namespace

bool ZVSyntaxTraceCreate(ZVSyntaxTrace *&r_trace)
{
    ZVSyntaxTrace *trace;
    if (!ZVMemoryNew(trace))
        return false;
    if (!ZVStringCreateMutable(0, trace->text))
    {
        ZVMemoryDelete(trace);
        return false;
    }
    r_trace = trace;
    return true;
}

// Accepts null. The arrays and the text go first because they are reached through the trace
// itself.
void ZVSyntaxTraceDestroy(ZVSyntaxTrace *trace)
{
    if (trace == nullptr)
        return;
    ZVMemoryDeallocate(trace->values);
    ZVMemoryDeallocate(trace->frames);
    ZVValueRelease(trace->text);
    ZVMemoryDelete(trace);
}

bool ZVSyntaxTraceCopyText(ZVSyntaxTrace *trace, ZVStringRef &r_text) { return ZVStringCopy(trace->text, r_text); }

void ZVTraceBeginHandlerList(ZVSyntaxTrace &trace)
{
    WriteLine(trace, "begin handler list");
    ZVSyntaxTraceIndent += 2;
}

void ZVTraceEndHandlerList(ZVSyntaxTrace &trace)
{
    ZVSyntaxTraceIndent -= 2;
    WriteLine(trace, "end handler list");
}

void ZVTraceGlobalVariable(ZVSyntaxTrace &trace, ZVNameRef name) { WriteLine(trace, "global %@", name); }

void ZVTraceLocalVariable(ZVSyntaxTrace &trace, ZVNameRef name, ZVValueRef initial)
{
    ZVStringRef description;
    // Without an initial value, or when it has no description, the plain form is written and there
    // is no string to release.
    if (initial == nullptr || !ZVValueCopyDescription(initial, description))
    {
        WriteLine(trace, "local %@", name);
        return;
    }
    WriteLine(trace, "local %@ = \"%@\"", name, description);
    ZVValueRelease(description);
}

void ZVTraceParameter(ZVSyntaxTrace &trace, ZVNameRef name, bool by_reference)
{
    WriteLine(trace, "%sparam %@", by_reference ? "ref " : "", name);
}

void ZVTraceBeginHandler(ZVSyntaxTrace &trace, uint32_t kind, ZVNameRef name)
{
    // A kind past the table gives an empty word, just as kind 0 does.
    const char *word = kind < sizeof kHandlerKindWords / sizeof kHandlerKindWords[0] ? kHandlerKindWords[kind] : "";
    WriteLine(trace, "begin %s handler %@", word, name);
    trace.next_value = 0;
    trace.value_count = 0;
    ZVSyntaxTraceIndent += 2;
}

void ZVTraceEndHandler(ZVSyntaxTrace &trace)
{
    ZVSyntaxTraceIndent -= 2;
    WriteLine(trace, "end handler");
}

void ZVTraceBeginStatement(ZVSyntaxTrace &trace, uint16_t line, uint16_t column)
{
    WriteLine(trace, "begin statement");
    ZVSyntaxTraceIndent += 2;
    // A statement takes no number of its own, so its first operand is at place 0 of this frame.
    PushFrame(trace, line, column);
}

void ZVTraceEndStatement(ZVSyntaxTrace &trace)
{
    ZVSyntaxTraceIndent -= 2;
    WriteLine(trace, "end statement");
    PopFrame(trace);
}

void ZVTraceBeginExpression(ZVSyntaxTrace &trace, uint16_t line, uint16_t column)
{
    WriteLine(trace, "begin expression");
    ZVSyntaxTraceIndent += 2;
    // The number must be pushed before the frame: ResultNumber looks for it just below the frame,
    // and PopFrame would discard it if it lay inside.
    PushNumber(trace);
    PushFrame(trace, line, column);
}

void ZVTraceEndExpression(ZVSyntaxTrace &trace)
{
    ZVSyntaxTraceIndent -= 2;
    WriteLine(trace, "end expression");
    PopFrame(trace);
}

void ZVTracePushValue(ZVSyntaxTrace &trace, ZVValueRef value)
{
    uint32_t number = PushNumber(trace);
    ZVStringRef description;
    if (value == nullptr || !ZVValueCopyDescription(value, description))
    {
        WriteLine(trace, "%d: push value()", number);
        return;
    }
    WriteLine(trace, "%d: push value(%@)", number, description);
    ZVValueRelease(description);
}

void ZVTracePushInteger(ZVSyntaxTrace &trace, int32_t value)
{
    uint32_t number = PushNumber(trace);
    WriteLine(trace, "%d: push int(%d)", number, value);
}

void ZVTracePushUnsigned(ZVSyntaxTrace &trace, uint32_t value)
{
    uint32_t number = PushNumber(trace);
    WriteLine(trace, "%d: push uint(%u)", number, value);
}

void ZVTracePushDouble(ZVSyntaxTrace &trace, double value)
{
    uint32_t number = PushNumber(trace);
    // Large enough for any double: the longest has a sign, 309 digits, a point and 6 decimals, 317
    // characters in all.
    char digits[512];
    snprintf(digits, sizeof digits, "%lf", value);
    WriteLine(trace, "%d: push double(%s)", number, digits);
}

void ZVTracePushPoint(ZVSyntaxTrace &trace, int16_t x, int16_t y)
{
    uint32_t number = PushNumber(trace);
    WriteLine(trace, "%d: push point (%d, %d)", number, int32_t(x), int32_t(y));
}

void ZVTracePushRectangle(ZVSyntaxTrace &trace, int16_t left, int16_t top, uint16_t width, uint16_t height)
{
    uint32_t number = PushNumber(trace);
    WriteLine(trace, "%d: push rectangle (%d, %d, %u, %u)", number, int32_t(left), int32_t(top), uint32_t(width),
              uint32_t(height));
}

void ZVTracePushEnum(ZVSyntaxTrace &trace, const ZVExecEnumTypeInfo *type, int32_t value)
{
    uint32_t number = PushNumber(trace);
    WriteLine(trace, "%d: push enum %s(%d)", number, type != nullptr && type->name != nullptr ? type->name : "",
              value);
}

void ZVTracePushNil(ZVSyntaxTrace &trace)
{
    uint32_t number = PushNumber(trace);
    WriteLine(trace, "%d: push nil", number);
}

void ZVTracePushBoolean(ZVSyntaxTrace &trace, bool value)
{
    uint32_t number = PushNumber(trace);
    WriteLine(trace, "%d: push bool(%s)", number, value ? "true" : "false");
}

void ZVTracePushList(ZVSyntaxTrace &trace, uint32_t count)
{
    // Keeps the subtraction below from wrapping: asking for 5 values when 2 are on the stack lists
    // those 2 from place 0.
    if (count > trace.value_count)
        count = trace.value_count;
    ZVStringRef numbers;
    if (!JoinNumbers(trace, nullptr, count, trace.value_count - count, numbers))
        return;
    // Shows the next number without taking it, so the push that follows prints the same one.
    WriteLine(trace, "%d: push list(%@)", trace.next_value, numbers);
    ZVValueRelease(numbers);
}

void ZVTraceExecUnimplemented(ZVSyntaxTrace &trace) { WriteLine(trace, "-: exec unimplemented"); }

void ZVTraceExecMethod(ZVSyntaxTrace &trace, const ZVExecMethodInfo &method)
{
    ZVStringRef numbers;
    // Operands that are expressions have shrunk to one number each by now. If the first is 0 and
    // used 1 and 2 inside, the second is 3, and arity 2 prints "(0,3)".
    if (!JoinNumbers(trace, nullptr, Arity(method), FrameStart(trace), numbers))
        return;
    WriteLine(trace, "-: exec %s(%@)", method.name, numbers);
    ZVValueRelease(numbers);
}

void ZVTraceExecMethodWithArguments(ZVSyntaxTrace &trace, const ZVExecMethodInfo &method, const uint32_t *positions,
                                    uint32_t count)
{
    ZVStringRef numbers;
    if (!JoinNumbers(trace, positions, count, FrameStart(trace), numbers))
        return;
    WriteLine(trace, "-: exec %s(%@)", method.name, numbers);
    ZVValueRelease(numbers);
}

void ZVTraceEvalUnimplemented(ZVSyntaxTrace &trace) { WriteLine(trace, "%d: eval unimplemented", ResultNumber(trace)); }

void ZVTraceEvalMethod(ZVSyntaxTrace &trace, const ZVExecMethodInfo &method)
{
    uint32_t arity = Arity(method);
    ZVStringRef numbers;
    // The arity includes the result, so one less is listed. Arity 3 in expression 0 with operands
    // 1 and 2 prints "0: eval name(1,2)". The test keeps arity 0 from wrapping.
    if (!JoinNumbers(trace, nullptr, arity > 0 ? arity - 1 : 0, FrameStart(trace), numbers))
        return;
    WriteLine(trace, "%d: eval %s(%@)", ResultNumber(trace), method.name, numbers);
    ZVValueRelease(numbers);
}

void ZVTraceReturn(ZVSyntaxTrace &trace)
{
    // The top of the stack is the number of the expression that ended last in this statement; an
    // empty stack shows 0.
    uint32_t last = trace.value_count > 0 ? trace.values[trace.value_count - 1] : 0;
    WriteLine(trace, "%d: return %d", ResultNumber(trace), last);
}
