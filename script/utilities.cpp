// Engine utilities: interpreter state, random numbers, the integer scanner and its wrappers,
// numeric helpers, rectangle and point-list arithmetic, the oval outline and range lists.
#include "script/utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <unistd.h>

#include "foundation/foundation.h"
#include "system/settings.h"
#include "script/error_list.h"
#include "script/handler_call.h"
#include "system/system_interface.h"
#include "script/name_constants.h"
#include "script/object_hosts.h"
#include "script/object_services.h"
#include "script/support.h"
#include "script/screen_host.h"
#include "script/stack_host.h"
#include "script/display_host.h"

// ---- Interpreter state ------------------------------------------------------------------------

bool ZVBusyCursor = false;
// While this is non-zero a full reset refreshes the shown cursor; the reset also sets it back to
// 0, unless the cursor is locked.
uint32_t ZVScriptCursor = 0;
ZVScriptObject *ZVErrorLockObject = nullptr;
// Cleared by both kinds of reset, and carried over nested runs by the save and restore pair below.
bool ZVInterrupt = false;
// A redraw of the selection that was put off; the next full reset carries it out and clears the
// flag.
bool ZVSelectionRedraw = false;

// Refreshes the cursor over a stack. A null stack stands for the top stack, or the default stack
// when there is no top one; with neither, nothing is drawn.
static void UpdateCursorOf(ZVStack *stack, bool force)
{
    if (stack == nullptr)
        stack = ZVTopStack != nullptr ? ZVTopStack : ZVDefaultStack;
    if (stack != nullptr)
        ZVTheStackHost.Get().UpdateCursor(stack, force);
}

// While ZVLockCursor is set the call does nothing at all: the flag keeps its value too, so the
// busy state is not caught up when the lock ends.
void ZVCursorSetBusy(ZVStack *stack, bool force)
{
    if (ZVLockCursor)
        return;
    ZVBusyCursor = true;
    UpdateCursorOf(stack, force);
}

// Counterpart of ZVCursorSetBusy, with the same rule: under ZVLockCursor neither the flag nor the
// shown cursor changes.
void ZVCursorClearBusy(ZVStack *stack, bool force)
{
    if (ZVLockCursor)
        return;
    ZVBusyCursor = false;
    UpdateCursorOf(stack, force);
}

// Puts the interpreter's globals back to their idle values. A full reset first settles what shows
// on screen (cursor, screen lock, menu bar, selection); the part after that block runs for both
// kinds and touches locks, counters and flags.
void ZVInterpreterResetState(bool full)
{
    if (full)
    {
        // The cursor is redrawn just when one of the two states was in force, so an idle reset
        // causes no refresh.
        if (ZVBusyCursor || ZVScriptCursor != 0)
        {
            // A locked cursor keeps the script's choice through the reset, while the busy flag is
            // dropped either way.
            if (!ZVLockCursor)
                ZVScriptCursor = 0;
            ZVBusyCursor = false;
            // Comes after both variables are settled, so that the refresh sees the new state. The
            // null stack lets UpdateCursorOf pick the top or default stack.
            UpdateCursorOf(nullptr, true);
        }
        ZVTheScreenHost.Get().ResetLockScreen();
        if (ZVLockMenus)
        {
            ZVTheDisplayHost.Get().UpdateMenubar(true);
            ZVLockMenus = false;
        }
        if (ZVSelectionRedraw)
        {
            // Cleared before the redraw, so a request raised while redrawing stays pending instead
            // of being wiped out afterwards.
            ZVSelectionRedraw = false;
            ZVTheSelectionHost.Get().RedrawSelection();
        }
    }
    ZVErrorSuppressionCount = 0;
    ZVLockRecent = false;
    ZVLockMessages = false;
    ZVLockErrorDialogs = false;
    ZVTheDisplayHost.Get().FreezeMessages(false);
    ZVErrorLockObject = nullptr;
    ZVInterrupt = false;
    ZVDragSpeed = 0;
    ZVDynamicPathCard = nullptr;
    ZVDynamicPathFlag = false;
    ZVExecAbort = false;
}

// Copies the interpreter's globals into r_state, to be handed back to ZVInterpreterRestoreState.
// Apart from the busy flag the globals set here keep their values, so a caller that wants a fresh
// state has to reset them itself.
void ZVInterpreterSaveState(ZVInterpreterState &r_state)
{
    r_state.busy_cursor = ZVBusyCursor;
    // The one global cleared while saving: what runs next starts without the busy cursor, and the
    // restore brings the old flag back.
    ZVBusyCursor = false;
    ZVTheScreenHost.Get().SaveLockScreen(r_state.lock_screen);
    r_state.error_suppression = ZVErrorSuppressionCount;
    r_state.error_lock_object = ZVErrorLockObject;
    r_state.lock_error_dialogs = ZVLockErrorDialogs;
    r_state.lock_messages = ZVLockMessages;
    r_state.messages_frozen = ZVTheDisplayHost.Get().MessagesFrozen();
    r_state.lock_recent = ZVLockRecent;
    r_state.interrupt = ZVInterrupt;
    r_state.drag_speed = ZVDragSpeed;
    r_state.dynamic_path_card = ZVDynamicPathCard;
    r_state.error_object = ZVErrorObject;
    r_state.abort = ZVExecAbort;
}

// Writes back what ZVInterpreterSaveState stored, so the argument must have been filled by it. The
// busy flag is set without a cursor refresh; the shown cursor follows at the next update.
void ZVInterpreterRestoreState(const ZVInterpreterState &state)
{
    ZVBusyCursor = state.busy_cursor;
    ZVTheScreenHost.Get().RestoreLockScreen(state.lock_screen);
    ZVErrorSuppressionCount = state.error_suppression;
    ZVErrorLockObject = state.error_lock_object;
    ZVLockErrorDialogs = state.lock_error_dialogs;
    ZVLockMessages = state.lock_messages;
    ZVTheDisplayHost.Get().FreezeMessages(state.messages_frozen);
    ZVLockRecent = state.lock_recent;
    ZVInterrupt = state.interrupt;
    ZVDragSpeed = state.drag_speed;
    ZVDynamicPathCard = state.dynamic_path_card;
    ZVErrorObject = state.error_object;
    ZVExecAbort = state.abort;
}

// ---- Random numbers ---------------------------------------------------------------------------

namespace
{

// The sine or cosine of an angle in [0, pi/2] by its series, summed in long double so that the
// double it rounds to is the maths library's: the table is the compiler's, and the start calls
// no maths routine for it.
constexpr double SeriesOf(double radians, bool cosine)
{
    long double x = radians, term = cosine ? 1.0L : x, sum = term;
    // Each term comes from the one before: the sine starts at x and goes on with -x^3/(2*3), the
    // cosine starts at 1 and goes on with -x^2/(1*2). For angles up to pi/2 the terms have shrunk
    // far below double precision when n reaches 40.
    for (int n = cosine ? 2 : 3; n < 40; n += 2)
    {
        term = -term * x * x / ((n - 1) * n);
        sum += term;
    }
    return double(sum);
}

// One entry per whole degree from 0 to 90, scaled to 32767: s is the sine and k is 32767 minus the
// cosine. At 0 degrees both are 0, at 90 degrees both are 32767, and at 30 degrees s is 16383.
// ZVOvalPoints uses s for distances across and k for distances from the top or bottom edge.
constexpr std::array<ZVSineEntry, 91> MakeSineTable()
{
    std::array<ZVSineEntry, 91> table{};
    for (int i = 0; i <= 90; i++)
    {
        double radians = i * M_PI / 180.0;
        // Both products are at least 0, so the conversions truncate toward zero.
        table[i].s = int16_t(int32_t(SeriesOf(radians, false) * 32767.0));
        table[i].k = int16_t(32767 - int32_t(SeriesOf(radians, true) * 32767.0));
    }
    return table;
}

} // namespace

constexpr std::array<ZVSineEntry, 91> ZVSineTable = MakeSineTable();

// The generator's 48-bit state in three 16-bit words, low first, with its multiplier and addend.
static uint16_t s_random_x[3] = {0x330E, 0xABCD, 0x1234};
// The multiplier is 0x0005DEECE66D, split into words low first like the state.
static uint16_t s_random_a[3] = {0xE66D, 0xDEEC, 0x0005};
static uint16_t s_random_c = 0x000B;

// Mixed into the start-up seed so that builds of the engine do not share sequences with other
// programs seeded from the same clock and process id.
static const uint32_t kRandomSeedConstant = 0x5A6F7661;

// Has to run before random numbers are drawn if runs are to differ: until then the generator works
// from the fixed words above. The sum is cut to 32 bits, which is all the seed holds.
void ZVEngineUtilitiesInitialize()
{
    ZVRandomSeed = uint32_t(uint64_t(time(nullptr)) + uint64_t(getpid()) + kRandomSeedConstant);
    ZVRandomReseed();
}

// Starts the sequence that belongs to ZVRandomSeed. The seed fills the upper 32 bits of the state
// and the low word is a fixed value, so the same seed gives the same numbers again. A change to
// ZVRandomSeed has no effect on the sequence until this is called.
void ZVRandomReseed()
{
    uint32_t seed = ZVRandomSeed;
    s_random_x[0] = 0x330E;
    s_random_x[1] = uint16_t(seed & 0xFFFF);
    s_random_x[2] = uint16_t(seed >> 16);
    s_random_a[0] = 0xE66D;
    s_random_a[1] = 0xDEEC;
    s_random_a[2] = 0x0005;
    s_random_c = 0x000B;
}

// Steps the state once and answers it divided by 2^48, a number from 0 up to but not including 1.
// The 48 bits fit a double's 53-bit mantissa, so the result is exact and cannot round up to 1.
double ZVRandomNext()
{
    // x <- (a * x + c) mod 2^48, in 16-bit limbs with carries.
    uint32_t accumulator = uint32_t(s_random_a[0]) * s_random_x[0] + s_random_c;
    // The first product plus the addend is at most 65535 * 65535 + 65535, which still fits 32
    // bits. Its low half is the new low word and its high half is the carry into the middle word.
    uint16_t y0 = uint16_t(accumulator);
    accumulator >>= 16;
    accumulator += uint32_t(s_random_a[0]) * s_random_x[1];
    // The middle word is the sum of two products, which together could pass 32 bits. The high half
    // of the first is therefore put aside before the second is added to the low half.
    uint32_t high = accumulator >> 16;
    accumulator = (accumulator & 0xFFFF) + uint32_t(s_random_a[1]) * s_random_x[0];
    high += accumulator >> 16;
    uint16_t y1 = uint16_t(accumulator);
    // Wrapping in 32 bits does no harm here, since the low 16 bits are what is kept and anything
    // above them is beyond 2^48.
    uint32_t y2 = high + uint32_t(s_random_a[0]) * s_random_x[2] + uint32_t(s_random_a[1]) * s_random_x[1] +
                  uint32_t(s_random_a[2]) * s_random_x[0];
    // Stored after all three words are computed, because the products above need the old state.
    s_random_x[0] = y0;
    s_random_x[1] = y1;
    s_random_x[2] = uint16_t(y2);
    long double result = ((s_random_x[0] * 0x1p-16L + s_random_x[1]) * 0x1p-16L + s_random_x[2]) * 0x1p-16L;
    return double(result);
}

// For a positive n, a whole number from 0 to n - 1: with n = 6 a draw of 0.5 gives 3. Zero gives
// 0, and a negative n gives numbers from n + 1 to 0, as the conversion truncates toward zero.
int32_t ZVRandomInteger(int32_t n)
{
    return ZVDoubleToInt32Saturated(ZVRandomNext() * n);
}

// ---- Integer scanning -------------------------------------------------------------------------

static inline bool IsBlank(char c)
{
    // The range from tab to carriage return takes in line feed, vertical tab and form feed, so
    // line ends count as blanks to the scanners.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

static inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Folds the ASCII letters and leaves other bytes as they are, independent of the locale. The
// caseless comparisons in this file rest on it.
static inline char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

static void SkipBlanks(const char *&x_cursor, uint32_t &x_length)
{
    while (x_length > 0 && IsBlank(*x_cursor))
        x_cursor++, x_length--;
}

// Reads one integer at sp and moves sp and l past it, past blanks around it and past one separator
// when it follows. Success is told by r_done alone, since 0 is both a value and the failure
// result. On failure sp and l may already have moved, so callers that want to try another reading
// keep their own copy. A separator of '\0' means there is none.
int32_t ZVScanInteger(const char *&sp, uint32_t &l, char separator, bool &r_done, bool rounding, bool octal)
{
    r_done = false;
    SkipBlanks(sp, l);
    // Empty or blank text is no number, and neither is a lone sign (tested again below).
    if (l == 0)
        return 0;
    bool negative = false;
    if (*sp == '-' || *sp == '+')
    {
        negative = *sp == '-';
        sp++, l--;
    }
    if (l == 0)
        return 0;
    // The length after the sign, before any prefix is taken off. It tells a bare "0x" from a
    // hexadecimal number and a lone "." from a number with a fraction.
    uint32_t n = l;
    uint32_t base = 10;
    if (*sp == '0')
    {
        // At least one character must follow the "x". A bare "0x" stays in base 10 or 8 and is
        // then refused at the "x".
        if (n > 2 && (sp[1] == 'x' || sp[1] == 'X'))
        {
            base = 16;
            sp += 2, l -= 2;
        }
        else if (octal)
        {
            base = 8;
            sp++, l--;
        }
    }
    // Bases 8 and 10 refuse values beyond the int32 range; base 16 wraps so that colours such
    // as 0xFFFFFFFF read as their bit patterns.
    uint32_t value = 0;
    while (l > 0)
    {
        char c = *sp;
        if (IsDigit(c))
        {
            uint32_t digit = uint32_t(c - '0');
            // Computed in 64 bits so that the test itself cannot overflow. It looks at the
            // magnitude before the sign is applied, so "-2147483648" is refused as well; the real
            // readers below then take such text through strtod.
            if (base != 16 && uint64_t(value) * base + digit > 2147483647u)
                return 0;
            value = value * base + digit;
            sp++, l--;
            continue;
        }
        if (IsBlank(c))
        {
            // A blank ends the number, but a separator may still follow it: "10 , 20" leaves sp at
            // the blank before "20", which the next scan skips.
            SkipBlanks(sp, l);
            if (l > 0 && separator != '\0' && *sp == separator)
                sp++, l--;
            break;
        }
        if (separator != '\0' && c == separator)
        {
            sp++, l--;
            break;
        }
        if (c == '.')
        {
            // A lone "." (with or without a sign) has no digits on either side and is refused;
            // "5." and ".5" go on.
            if (n <= 1)
                return 0;
            // With rounding the fraction is consumed and settles the value; without it a fraction
            // of zeros is accepted and any other is refused. So "2.0" reads as 2 either way, while
            // "2.5" gives 3 with rounding and fails without, which sends the real readers to
            // strtod.
            if (rounding)
            {
                // The first decimal alone decides: "2.49" gives 2 and "2.5" gives 3. The sign is
                // applied later, so halves move away from zero and "-2.5" gives -3.
                if (l > 1 && sp[1] > '4')
                {
                    // Rounding up the largest int32 would leave the range, so "2147483647.5" is
                    // refused.
                    if (base != 16 && value == 2147483647u)
                        return 0;
                    value += 1;
                }
                sp++, l--;
                while (l > 0 && IsDigit(*sp))
                    sp++, l--;
            }
            else
            {
                sp++, l--;
                while (l > 0 && *sp == '0')
                    sp++, l--;
            }
            if (l == 0)
                break;
            // After the fraction the text must end, or go on with the separator or a blank; "2.0x"
            // is refused.
            if ((separator != '\0' && *sp == separator) || IsBlank(*sp))
            {
                sp++, l--;
                break;
            }
            return 0;
        }
        // Reached by characters that are neither digit, blank, separator nor point: hexadecimal
        // letters go on, anything else makes the whole text no integer.
        c = Lower(c);
        if (base == 16 && c >= 'a' && c <= 'f')
        {
            value = value * 16 + uint32_t(c - 'a' + 10);
            sp++, l--;
            continue;
        }
        return 0;
    }
    // The bit pattern is taken over, so the hexadecimal 0xFFFFFFFF becomes -1. The negation below
    // is done unsigned to keep clear of signed overflow.
    int32_t result = int32_t(value);
    if (negative)
        result = int32_t(0u - value);
    // Trailing blanks go too, so callers can test for the end of the text with l == 0.
    SkipBlanks(sp, l);
    r_done = true;
    return result;
}

// The real reading after the integer scanner has refused the text: strtod over at most 383
// characters copied into a terminated buffer. Answers the characters consumed (blanks
// included), 0 when nothing was read.
static uint32_t ScanRealText(const char *chars, uint32_t length, double &r_double)
{
    // The blanks are counted apart because strtod works on the copy that starts after them; the
    // result adds them back so that it is an offset into chars.
    uint32_t blanks = 0;
    while (blanks < length && IsBlank(chars[blanks]))
        blanks++;
    const char *text = chars + blanks;
    uint32_t count = length - blanks;
    if (count > 383)
        count = 383;
    if (count == 0)
        return 0;
    // strtod reads "0x" with nothing usable after it as 0 and stops at the "x". Asking for a
    // hexadecimal digit in third place refuses such text instead.
    if (count >= 2 && (text[1] == 'x' || text[1] == 'X'))
    {
        if (count == 2)
            return 0;
        char third = Lower(text[2]);
        if (!IsDigit(third) && !(third >= 'a' && third <= 'f'))
            return 0;
    }
    // A sign in second place is refused here: strtod would read "5-3" as 5 and leave the rest.
    if (count >= 2 && (text[1] == '+' || text[1] == '-'))
        return 0;
    // The words strtod reads as infinity or NaN ("inf", "nan(...)") are not numbers to scripts.
    char first = Lower(text[0] == '+' || text[0] == '-' ? (count > 1 ? text[1] : '\0') : text[0]);
    if (first == 'i' || first == 'n')
        return 0;
    char buffer[384];
    // The text is a view without a terminator, which strtod needs. The limit of 383 leaves the
    // last byte of the buffer for it.
    memcpy(buffer, text, count);
    buffer[count] = '\0';
    char *end = nullptr;
    double x = strtod(buffer, &end);
    // strtod leaves end at the start when it found no number.
    if (end == buffer)
        return 0;
    r_double = x;
    return blanks + uint32_t(end - buffer);
}

// The whole text must be one number. The integer scanner goes first, as it knows octal and
// wrapping hexadecimal; what it refuses goes to strtod, for example "2.5", "1e5" or "3000000000".
// On false r_double is untouched.
bool ZVOldStringToReal(ZVOldString view, double &r_double, bool octal)
{
    const char *sp = view.chars;
    uint32_t l = view.length;
    bool done;
    int32_t integer = ZVScanInteger(sp, l, '\0', done, false, octal);
    if (done)
    {
        // An integer followed by more text, such as "1 2", is refused outright: strtod would stop
        // at the same place.
        if (l != 0)
            return false;
        r_double = integer;
        return true;
    }
    double x;
    uint32_t used = ScanRealText(view.chars, view.length, x);
    if (used == 0)
        return false;
    // Starts again from the view, because the failed integer scan has moved sp and l.
    sp = view.chars + used;
    l = view.length - used;
    SkipBlanks(sp, l);
    if (l != 0)
        return false;
    r_double = x;
    return true;
}

// Reads one number off the front of the view and moves the view past it and its separator, so
// repeated calls walk a list: "1.5,2" with ',' gives 1.5 and leaves "2". On failure it answers 0
// with r_done false and leaves the view where it was, because the work is done on copies.
double ZVOldStringScanReal(ZVOldString &x_view, char separator, bool &r_done, bool octal)
{
    const char *sp = x_view.chars;
    uint32_t l = x_view.length;
    int32_t integer = ZVScanInteger(sp, l, separator, r_done, false, octal);
    if (r_done)
    {
        x_view.chars = sp;
        x_view.length = l;
        return integer;
    }
    double x = 0;
    uint32_t used = ScanRealText(x_view.chars, x_view.length, x);
    if (used == 0)
        return 0;
    sp = x_view.chars + used;
    l = x_view.length - used;
    SkipBlanks(sp, l);
    if (l > 0 && separator != '\0' && *sp == separator)
        sp++, l--;
    x_view.chars = sp;
    x_view.length = l;
    // The integer scanner set this to false before the second reading, so it has to be raised
    // again here.
    r_done = true;
    return x;
}

// Takes whole numbers in base 10 or with a "0x" prefix, without rounding and without reading a
// leading zero as octal. "2.0" passes as 2, "2.5" does not.
bool ZVOldStringToInteger(ZVOldString view, int32_t &r_integer)
{
    const char *sp = view.chars;
    uint32_t l = view.length;
    bool done;
    int32_t integer = ZVScanInteger(sp, l, '\0', done, false, false);
    if (!done || l != 0)
        return false;
    r_integer = integer;
    return true;
}

// Reads count integers, rounded, separated by ","; text must remain after each but the last and
// nothing after the last.
static bool ScanIntegerList(const char *sp, uint32_t l, int32_t *r_numbers, int count)
{
    for (int i = 0; i < count; i++)
    {
        bool done;
        r_numbers[i] = ZVScanInteger(sp, l, i + 1 < count ? ',' : '\0', done, true, false);
        if (!done)
            return false;
        // After an inner number there must be text left, so "10," is refused for a pair. The last
        // number is scanned without a separator, so in "1,2,3" the scan of the second number stops
        // at the comma and fails.
        if (i + 1 < count ? l == 0 : l != 0)
            return false;
    }
    return true;
}

// The numbers are cut to 16 bits, not checked: "70000,5" gives 4464 and 5. The outputs are written
// after the whole list has been read, so a false result leaves them alone.
bool ZVOldStringToIntegerPair(ZVOldString view, int16_t &r_first, int16_t &r_second)
{
    int32_t numbers[2];
    if (!ScanIntegerList(view.chars, view.length, numbers, 2))
        return false;
    r_first = int16_t(numbers[0]);
    r_second = int16_t(numbers[1]);
    return true;
}

// Four numbers under the same rules as ZVOldStringToIntegerPair; they are handed over in the order
// of the text, with no check that they form a rectangle.
bool ZVOldStringToRectangle(ZVOldString view, int16_t &r_a, int16_t &r_b, int16_t &r_c, int16_t &r_d)
{
    int32_t numbers[4];
    if (!ScanIntegerList(view.chars, view.length, numbers, 4))
        return false;
    r_a = int16_t(numbers[0]);
    r_b = int16_t(numbers[1]);
    r_c = int16_t(numbers[2]);
    r_d = int16_t(numbers[3]);
    return true;
}

// Unlike the view version this keeps the full 32 bits. It works on the string's native characters
// and fails when those cannot be had.
bool ZVValueToIntegerPair(ZVStringRef value, int32_t &r_first, int32_t &r_second)
{
    const char *text = ZVStringGetNativeCString(value);
    if (text == nullptr)
        return false;
    int32_t numbers[2];
    if (!ScanIntegerList(text, uint32_t(strlen(text)), numbers, 2))
        return false;
    r_first = numbers[0];
    r_second = numbers[1];
    return true;
}

// The word must be given in lower case, since only the view's characters are folded.
static bool ViewIsCaseless(ZVOldString view, const char *word)
{
    uint32_t length = uint32_t(strlen(word));
    if (view.length != length)
        return false;
    for (uint32_t i = 0; i < length; i++)
        if (Lower(view.chars[i]) != word[i])
            return false;
    return true;
}

// Accepts "true" and "false" in either case, without blanks around them. Other text answers false
// and leaves r_boolean as it was.
bool ZVOldStringToBoolean(ZVOldString view, bool &r_boolean)
{
    if (ViewIsCaseless(view, "true"))
        r_boolean = true;
    else if (ViewIsCaseless(view, "false"))
        r_boolean = false;
    else
        return false;
    return true;
}

// Writes view.length bytes and no terminator, so the buffer needs room for that many and the
// caller must keep the length.
void ZVOldStringLowercaseCopy(char *r_buffer, ZVOldString view)
{
    for (uint32_t i = 0; i < view.length; i++)
        r_buffer[i] = Lower(view.chars[i]);
}

// Finds the first occurrence and gives its offset from 0. An empty needle is not found anywhere,
// and r_offset is set on success alone. Unless exact, ASCII case is ignored.
bool ZVOldStringFind(ZVOldString needle, ZVOldString haystack, uint32_t &r_offset, bool exact)
{
    if (needle.length == 0 || haystack.length == 0 || needle.length > haystack.length)
        return false;
    for (uint32_t offset = 0; offset + needle.length <= haystack.length; offset++)
    {
        uint32_t i = 0;
        while (i < needle.length &&
               (exact ? haystack.chars[offset + i] == needle.chars[i]
                      : Lower(haystack.chars[offset + i]) == Lower(needle.chars[i])))
            i++;
        if (i == needle.length)
        {
            r_offset = offset;
            return true;
        }
    }
    return false;
}

static bool CharsEqualCaseless(const char *a, const char *b, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

static const char *TypeWordOf(uint32_t object_type)
{
    static const struct
    {
        uint32_t type;
        const char *word;
    } kTypeWords[] = {
        {41, "stack"},   {42, "audioclip"}, {43, "videoclip"}, {44, "background"}, {45, "card"},
        {47, "group"},   {49, "button"},    {52, "scrollbar"}, {53, "image"},      {54, "graphic"},
        {55, "EPS"},     {56, "magnifier"}, {57, "colorPalette"}, {58, "field"},
    };
    for (const auto &row : kTypeWords)
        if (row.type == object_type)
            return row.word;
    // A type without a row gets an empty word, which ZVNameMatchesObjectName then finds at the
    // front of any candidate.
    return "";
}

// Accepts the bare name, or a type word and the name in quotes, both without regard to case. For a
// button (49) named OK, the candidate button "OK" has its quote at 7 with 3 characters after it,
// the name and the closing quote, and the 6 letters of the word fit before the quote.
bool ZVNameMatchesObjectName(ZVOldString candidate, uint32_t object_type, ZVOldString object_name)
{
    if (candidate.length == 0 || object_name.length == 0)
        return false;
    if (candidate.length == object_name.length &&
        CharsEqualCaseless(candidate.chars, object_name.chars, candidate.length))
        return true;
    const char *quote = static_cast<const char *>(memchr(candidate.chars, '"', candidate.length));
    if (quote == nullptr)
        return false;
    uint32_t q = uint32_t(quote - candidate.chars);
    uint32_t rest = candidate.length - q - 1;
    // The length test comes first, so the comparison and the look at the closing quote stay inside
    // the candidate. Text after the closing quote is not looked at.
    if (rest < object_name.length + 1 || !CharsEqualCaseless(quote + 1, object_name.chars, object_name.length) ||
        quote[1 + object_name.length] != '"')
        return false;
    const char *word = TypeWordOf(object_type);
    uint32_t word_length = uint32_t(strlen(word));
    // The word must stand at the very start, and what lies between it and the quote is not
    // examined.
    return word_length <= q && CharsEqualCaseless(candidate.chars, word, word_length);
}

// Tests the form alone: a letter, then letters, digits, "+", "." or "-" up to a colon, and
// something after it.
bool ZVOldStringIsUrl(ZVOldString view)
{
    if (view.length == 0 || Lower(view.chars[0]) < 'a' || Lower(view.chars[0]) > 'z')
        return false;
    uint32_t i = 1;
    while (i < view.length && view.chars[i] != ':')
    {
        char c = Lower(view.chars[i]);
        if (!((c >= 'a' && c <= 'z') || IsDigit(c) || c == '+' || c == '.' || c == '-'))
            return false;
        i++;
    }
    // The scheme needs at least two characters, so "C:/x" does not count as a URL; "ab:c" does,
    // while "http:" with nothing after the colon does not.
    return i < view.length && i >= 2 && i + 1 < view.length;
}

// ---- Numeric routines -------------------------------------------------------------------------

double ZVMathWrap(double a, double b)
{
    // Wraps into 1 to |b| rather than 0 to |b| - 1, which is why 1 is taken off before fmod and
    // added after. With b = 5, 7 gives 2, 5 stays 5 and 0 stays 0. Negative values mirror the
    // positive ones, so -7 gives -2; b = 0 gives NaN.
    double m = std::fabs(b);
    if (a >= 0)
        return std::fmod(a - 1, m) + 1;
    return -(std::fmod(-a - 1, m) + 1);
}

void ZVStatisticAccumulate(const char *function, uint32_t index, double &x_accumulator, double value,
                           double mean_or_count, double *x_values)
{
    static const struct
    {
        const char *name;
        int step;
    } kSteps[] = {
        {"average", 0}, {"arithmeticmean", 0}, {"avg", 0}, {"mean", 0}, {"sum", 0},
        {"averagedeviation", 1}, {"avgdev", 1},
        {"geometricmean", 2},
        {"harmonicmean", 3},
        {"max", 4},
        {"min", 5},
        {"median", 6},
        {"popstddev", 7}, {"populationstandarddeviation", 7}, {"popvariance", 7}, {"populationvariance", 7},
        {"stddev", 7}, {"standarddeviation", 7}, {"samplestandarddeviation", 7}, {"sampstddev", 7},
        {"variance", 7}, {"samplevariance", 7}, {"sampvariance", 7},
    };
    // An unknown function name leaves this at -1, and the switch then changes nothing.
    int step = -1;
    for (const auto &row : kSteps)
        if (strcasecmp(row.name, function) == 0)
        {
            step = row.step;
            break;
        }
    // Takes in one value of the statistic. Steps 0, 1, 3 and 7 add to what the caller put in the
    // accumulator, which must start at 0; steps 2, 4 and 5 set it themselves at index 0, so values
    // must come with index 0 first. Dividing by the count or taking a root at the end is not done
    // here.
    switch (step)
    {
    case 0:
        x_accumulator += value;
        break;
    case 1:
        // Here and in step 7 mean_or_count is the mean, which the caller must have found in an
        // earlier pass.
        x_accumulator += std::fabs(value - mean_or_count);
        break;
    case 2:
        if (index == 0)
            x_accumulator = 1;
        // Here mean_or_count is the number of values. Multiplying the roots keeps the product
        // small: 2 and 8 give sqrt(2) * sqrt(8) = 4.
        x_accumulator *= std::pow(value, 1.0 / mean_or_count);
        break;
    case 3:
        x_accumulator += 1.0 / value;
        break;
    case 4:
        if (index == 0 || value > x_accumulator)
            x_accumulator = value;
        break;
    case 5:
        if (index == 0 || value < x_accumulator)
            x_accumulator = value;
        break;
    case 6:
        // The median needs all values at once, so they are merely collected; x_values must have
        // room for this index.
        if (x_values != nullptr)
            x_values[index] = value;
        break;
    case 7:
        x_accumulator += (value - mean_or_count) * (value - mean_or_count);
        break;
    default:
        break;
    }
}

double ZVFixedToReal(int32_t fixed)
{
    // The scale is 65535, not 65536, so 65535 stands for exactly 1.0. ZVRealToFixed uses the same
    // factor, and the two must change together.
    return fixed / 65535.0;
}

// Truncates toward zero. NaN and values outside the int32 range are caught first, because
// converting them directly is undefined in C++.
int32_t ZVDoubleToInt32Saturated(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483647.0)
        return INT32_MAX;
    if (x <= -2147483648.0)
        return INT32_MIN;
    return int32_t(x);
}

// Truncates, but first pulls a value that misses a whole number by rounding error onto it:
// 2.9999999999 gives 3, while 2.7 gives 2. Without this a product such as the one in ZVRealToFixed
// could land one too low.
int32_t ZVDoubleToStoredInt32(double x)
{
    double whole = std::nearbyint(x);
    // A few units in the last place of the value: far below any fraction a script gives.
    double tolerance = std::max(1e-9, std::fabs(x) * 1e-12);
    // False for NaN and the infinities, which go on unchanged to the saturating conversion.
    if (std::fabs(x - whole) <= tolerance)
        x = whole;
    return ZVDoubleToInt32Saturated(x);
}

int32_t ZVRealToFixed(double x)
{
    return ZVDoubleToStoredInt32(x * 65535.0);
}

// Reads an 80-bit extended number stored high byte first: a sign bit, 15 bits of exponent and a
// 64-bit mantissa whose top bit is the whole part.
double ZVExtendedToDouble(const uint8_t bytes[10])
{
    bool negative = (bytes[0] & 0x80) != 0;
    int32_t exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    uint32_t hi = (uint32_t(bytes[2]) << 24) | (uint32_t(bytes[3]) << 16) | (uint32_t(bytes[4]) << 8) | bytes[5];
    uint32_t lo = (uint32_t(bytes[6]) << 24) | (uint32_t(bytes[7]) << 16) | (uint32_t(bytes[8]) << 8) | bytes[9];
    double result;
    // The largest exponent gives infinity whatever the mantissa holds. Otherwise both mantissa
    // halves are scaled and added: for 1.0 the exponent is 16383 and hi is 0x80000000, so 2^31 *
    // 2^-31 = 1.
    if (exponent == 0 && hi == 0 && lo == 0)
        result = 0;
    else if (exponent == 0x7FFF)
        result = HUGE_VAL;
    else
        result = std::ldexp(double(hi), exponent - 16383 - 31) + std::ldexp(double(lo), exponent - 16383 - 63);
    return negative ? -result : result;
}

// Finds the lowest run of set bits: 0x00FF00 gives shift 8 and width 8. Bits above a gap are not
// counted, so 0xF0F gives 0 and 4.
void ZVMaskShiftAndWidth(uint32_t mask, uint16_t &r_shift, int16_t &r_width)
{
    // An empty mask has no lowest bit, and the search below would run past bit 31; it is answered
    // as shift 32 and width 0.
    if (mask == 0)
    {
        r_shift = 32;
        r_width = 0;
        return;
    }
    uint16_t shift = 0;
    while ((mask & (1u << shift)) == 0)
        shift++;
    int16_t width = 0;
    while (shift + width < 32 && (mask & (1u << (shift + width))) != 0)
        width++;
    r_shift = shift;
    r_width = width;
}

// ---- Geometry ---------------------------------------------------------------------------------

ZVRectangle ZVRectangleMake(int16_t x, int16_t y, uint16_t width, uint16_t height)
{
    ZVRectangle r;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    return r;
}

// Stores 32-bit results into the 16-bit fields by truncation.
static ZVRectangle Pack(int64_t x, int64_t y, int64_t width, int64_t height)
{
    // Values that do not fit wrap rather than stop at the limit: an x of 40000 becomes -25536.
    return ZVRectangleMake(int16_t(x), int16_t(y), uint16_t(width), uint16_t(height));
}

static inline bool IsEmpty(ZVRectangle r)
{
    return r.width == 0 || r.height == 0;
}

// The left and top edges belong to the rectangle, the right and bottom ones do not: x = 10 with
// width 5 holds 10 to 14. An empty rectangle contains no point. The sums are made in 32 bits
// because x plus width can pass the 16-bit range.
bool ZVRectangleContainsPoint(ZVRectangle r, int32_t x, int32_t y)
{
    return r.x <= x && x < int32_t(r.x) + r.width && r.y <= y && y < int32_t(r.y) + r.height;
}

// True when a lies in b; shared edges are allowed, so a rectangle is within itself.
bool ZVRectangleWithin(ZVRectangle a, ZVRectangle b)
{
    return a.x >= b.x && int32_t(a.x) + a.width <= int32_t(b.x) + b.width && a.y >= b.y &&
           int32_t(a.y) + a.height <= int32_t(b.y) + b.height;
}

// Both points belong to the result, in whatever order they come: (2,3) and (5,3) give width 4 and
// height 1.
ZVRectangle ZVRectangleFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return Pack(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, std::abs(x1 - x2) + 1, std::abs(y1 - y2) + 1);
}

// Halves rounded toward minus infinity.
static inline int32_t FloorHalf(int32_t v)
{
    // The shift, unlike division, takes -3 to -2. This matters in ZVRectangleCenter when the inner
    // rectangle is the larger one and the difference is negative.
    return v >> 1;
}

ZVRectangle ZVRectangleCenter(ZVRectangle outer, ZVRectangle inner)
{
    return Pack(outer.x + FloorHalf(int32_t(outer.width) - inner.width),
                outer.y + FloorHalf(int32_t(outer.height) - inner.height), inner.width, inner.height);
}

// Moves without resizing. The right and bottom edges are pulled in first and the left and top ones
// last, so a rectangle too large for the area ends at its left and top: in 0 to 100, x = 90 with
// width 20 moves to 80, and with width 120 it ends at 0.
ZVRectangle ZVRectangleMoveInside(ZVRectangle r, int32_t x32, int32_t y32, int32_t w32, int32_t h32)
{
    int64_t left = r.x, top = r.y, x = x32, y = y32, w = w32, h = h32;
    if (left + r.width > x + w)
        left = x + w - r.width;
    if (left < x)
        left = x;
    if (top + r.height > y + h)
        top = y + h - r.height;
    if (top < y)
        top = y;
    return Pack(left, top, r.width, r.height);
}

// Cuts off what lies outside the area. At x = -5 a width of 20 clipped to an area from 0 becomes x
// = 0 and width 15. A rectangle wholly outside gets width or height 0, never a negative size that
// would wrap in the unsigned fields.
ZVRectangle ZVRectangleClipTo(ZVRectangle r, int32_t x32, int32_t y32, int32_t w32, int32_t h32)
{
    int64_t left = r.x, top = r.y, width = r.width, height = r.height, x = x32, y = y32, w = w32, h = h32;
    if (left < x)
    {
        width = width > x - left ? width - (x - left) : 0;
        left = x;
    }
    if (left + width > x + w)
        width = left > x + w ? 0 : x + w - left;
    if (top < y)
    {
        height = height > y - top ? height - (y - top) : 0;
        top = y;
    }
    if (top + height > y + h)
        height = top > y + h ? 0 : y + h - top;
    return Pack(left, top, width, height);
}

// An empty argument is handed back with its own position. Rectangles that do not meet give a size
// of 0 instead of a negative difference.
ZVRectangle ZVRectangleIntersect(ZVRectangle a, ZVRectangle b)
{
    if (IsEmpty(a))
        return a;
    if (IsEmpty(b))
        return b;
    int32_t left = a.x > b.x ? a.x : b.x;
    int32_t top = a.y > b.y ? a.y : b.y;
    int32_t right = std::min(int32_t(a.x) + a.width, int32_t(b.x) + b.width);
    int32_t bottom = std::min(int32_t(a.y) + a.height, int32_t(b.y) + b.height);
    return Pack(left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0);
}

// Empty rectangles are left out, so one with no size at (0,0) does not stretch the result to the
// origin.
ZVRectangle ZVRectangleUnion(ZVRectangle a, ZVRectangle b)
{
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    int32_t left = a.x < b.x ? a.x : b.x;
    int32_t top = a.y < b.y ? a.y : b.y;
    int32_t right = std::max(int32_t(a.x) + a.width, int32_t(b.x) + b.width);
    int32_t bottom = std::max(int32_t(a.y) + a.height, int32_t(b.y) + b.height);
    return Pack(left, top, right - left, bottom - top);
}

// Sizes and factors come from scripts, so the arithmetic is done in 64 bits (no signed
// overflow) before the fields are truncated to 16 bits.
ZVRectangle ZVRectangleInset(ZVRectangle r, int32_t n)
{
    // A negative n makes the rectangle larger. When the inset is more than half the size, the size
    // stops at 0 but the corner still moves by n: width 10 with n = 6 gives width 0 at x + 6.
    int64_t width = int64_t(r.width) - 2 * int64_t(n);
    int64_t height = int64_t(r.height) - 2 * int64_t(n);
    return Pack(int32_t(int64_t(r.x) + n), int32_t(int64_t(r.y) + n), width < 0 ? 0 : int32_t(width),
                height < 0 ? 0 : int32_t(height));
}

ZVRectangle ZVRectangleScale(ZVRectangle r, int32_t n)
{
    // A factor from 0 up multiplies, a negative one divides by its magnitude: 2 doubles and -2
    // halves. Division truncates toward zero, so an x of -5 becomes -2.
    if (n >= 0)
        return Pack(int32_t(int64_t(r.x) * n), int32_t(int64_t(r.y) * n), int32_t(int64_t(r.width) * n),
                    int32_t(int64_t(r.height) * n));
    // Negated in 64 bits, since the lowest int32 has no positive counterpart in 32.
    int64_t d = -int64_t(n);
    return Pack(int32_t(r.x / d), int32_t(r.y / d), int32_t(r.width / d), int32_t(r.height / d));
}

ZVRectangle ZVRectangleOffset(ZVRectangle r, int32_t dx, int32_t dy)
{
    return Pack(int64_t(r.x) + dx, int64_t(r.y) + dy, r.width, r.height);
}

ZVRectangle ZVRectangleToGlobal(ZVStack *stack, ZVRectangle r) { return ZVTheStackHost.Get().RectToGlobal(stack, r); }

void ZVGridSnap(int16_t &x_coordinate)
{
    if (!ZVGrid || ZVGridSize == 0)
        return;
    int32_t g = ZVGridSize;
    // Adding half the grid first makes the division round: with a grid of 10, 14 gives 10 and 15
    // gives 20.
    x_coordinate = int16_t(g * ((x_coordinate + g / 2) / g));
}

static inline bool IsSeparator(ZVPoint p)
{
    // An x of -32768 marks a break between polylines in a point list; y is not tested.
    // ZVPointsParse writes such entries.
    return p.x == -32768;
}

// Breaks are left as they are, since a moved one would turn into an ordinary point.
void ZVPointsOffset(ZVPoint *points, uint32_t count, int32_t dx, int32_t dy)
{
    for (uint32_t i = 0; i < count; i++)
        if (!IsSeparator(points[i]))
        {
            points[i].x = int16_t(points[i].x + dx);
            points[i].y = int16_t(points[i].y + dy);
        }
}

// Projects the point onto the line and holds the foot to the segment: t at or below 0 means the
// first end, 1 or more the second. For (0,0) to (10,0) and the point (5,4), t is 0.5, the foot
// (5,0) and the result 16.
double ZVPointSegmentDistanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py)
{
    long double dx = (long double)x2 - x1, dy = (long double)y2 - y1;
    long double qx = x1, qy = y1;
    // A segment without length would divide by zero; its distance is taken from its one point.
    if (dx != 0 || dy != 0)
    {
        long double t = (((long double)px - x1) * dx + ((long double)py - y1) * dy) / (dx * dx + dy * dy);
        if (t >= 1)
            qx = x2, qy = y2;
        else if (t > 0)
        {
            // The foot is cut to whole coordinates, so distances are measured between whole
            // points.
            qx = std::trunc(x1 + t * dx);
            qy = std::trunc(y1 + t * dy);
        }
    }
    long double ex = (long double)px - qx, ey = (long double)py - qy;
    return double(ex * ex + ey * ey);
}

bool ZVPointsHitPolyline(const ZVPoint *points, uint32_t count, int32_t x, int32_t y, uint32_t width)
{
    if (count < 2)
        return false;
    uint32_t half = width / 2;
    // Compared with squared distances. A line of width 1 has half 0 and tolerance 16, so points
    // nearer than 4 hit it; width 10 gives 25 + 16 = 41.
    double tolerance = double(uint16_t(half * half)) + 16;
    for (uint32_t i = 0; i + 1 < count; i++)
        if (ZVPointSegmentDistanceSquared(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, x, y) <
            tolerance)
            return true;
    return false;
}

// Even-odd test: counts the edges crossed by a ray going right from the point. The edge from the
// last point to the first is not added, so a closed outline must repeat its first point. In the
// square from 0 to 10, the point (5,5) crosses the right edge alone: one crossing, inside.
bool ZVPointsContain(ZVPoint *points, uint32_t count, int32_t x, int32_t y)
{
    if (count < 2)
        return false;
    // Tested in place, moved to the point and back, in 32 bits so that the move cannot wrap.
    uint32_t crossings = 0;
    for (uint32_t i = 0; i + 1 < count; i++)
    {
        int64_t px = int64_t(points[i].x) - x, py = int64_t(points[i].y) - y;
        int64_t qx = int64_t(points[i + 1].x) - x, qy = int64_t(points[i + 1].y) - y;
        // An edge counts when its ends lie on different sides of the ray, with 0 taken as one
        // fixed side. A corner exactly on the ray is thus not counted twice, and the division
        // below cannot meet a zero qy - py.
        if ((py >= 0) == (qy >= 0))
            continue;
        // Ends both to the right settle it without division; ends to the left are dropped below;
        // the rest need the place where the edge meets the ray.
        if (px >= 1 && qx >= 1)
            crossings++;
        else if (px <= 0 && qx < 0)
            continue;
        else if (px - ((qx - px) * py) / (qy - py) >= 1)
            crossings++;
    }
    return (crossings & 1) != 0;
}

static bool AppendPoint(ZVPoint *&x_points, uint32_t &x_capacity, uint32_t &x_count, int16_t px, int16_t py)
{
    // The array is resized just when it is full. A failure leaves the count and the points so far
    // as they are.
    if (x_count == x_capacity && !ZVMemoryResizeArray(x_count + 1, x_points, x_capacity))
        return false;
    x_points[x_count].x = px;
    x_points[x_count].y = py;
    x_count++;
    return true;
}

// Reads "x,y" pairs separated by blanks or lines into x_points, reusing the array; on entry
// x_count must be the number of points it has room for. The result is true only when every pair
// was read and no break was added, so a list with several polylines answers false although its
// points are all there.
bool ZVPointsParse(ZVPoint *&x_points, uint32_t &x_count, ZVStringRef text)
{
    uint32_t capacity = x_count;
    uint32_t count = 0;
    bool all_read = true;
    const char *chars = ZVStringGetNativeCString(text);
    if (chars == nullptr)
    {
        x_count = 0;
        return false;
    }
    const char *sp = chars;
    uint32_t l = uint32_t(strlen(chars));
    while (l > 0)
    {
        bool done_x, done_y = false;
        int32_t px = ZVScanInteger(sp, l, ',', done_x, true, false);
        // The second scan is skipped when the first failed, since sp then stands in the middle of
        // something unreadable.
        int32_t py = done_x ? ZVScanInteger(sp, l, ',', done_y, true, false) : 0;
        bool appended;
        if (done_x && done_y)
            appended = AppendPoint(x_points, capacity, count, int16_t(px), int16_t(py));
        else
        {
            // A pair that cannot be read leaves a break in its place, so its neighbours are not
            // joined by a line.
            appended = AppendPoint(x_points, capacity, count, -32768, -32768);
            all_read = false;
        }
        if (!appended)
        {
            all_read = false;
            break;
        }
        const char *skipped = sp;
        // Moves on to the next character that can begin a number.
        while (l > 0 && !IsDigit(*sp) && *sp != '-' && *sp != '+')
            sp++, l--;
        // A blank line between pairs ends the polyline. The scanner has already passed the
        // blanks after the pair, so the characters before the next pair are looked at whole.
        if (sp - chars > 2 && sp[-1] == '\n' && sp[-2] == '\n' && l > 0)
        {
            if (!AppendPoint(x_points, capacity, count, -32768, -32768))
            {
                all_read = false;
                break;
            }
            all_read = false;
        }
        // A failed pair that stopped on a character it cannot read must not stall the loop.
        if (!(done_x && done_y) && sp == skipped && l > 0)
            sp++, l--;
    }
    // Set on all ways out of the loop, so after a failed allocation the points read until then
    // stay usable.
    x_count = count;
    return all_read;
}

// Builds the outline of an oval or, when the radius is less than half the size, of a rectangle
// with rounded corners. It goes one degree at a time from the middle of the right side over the
// top, the left and the bottom. The start and arc pick a part of it; an arc of 0 means the whole.
bool ZVOvalPoints(ZVPoint *&x_points, uint32_t &r_count, ZVRectangle bounds, uint32_t radius, uint32_t start,
                  uint32_t arc, uint32_t flags)
{
    ZVPoint *points;
    // Allocated before the old array is freed, so a failure leaves the caller's points in place.
    // The loop stores at most 360 points, within the 361.
    if (!ZVMemoryNewArray(361, points))
        return false;
    ZVMemoryDeallocate(x_points);
    x_points = points;
    int32_t x = bounds.x, y = bounds.y, w = bounds.width, h = bounds.height;
    // Limited to half the size so that opposite corners do not overlap. With 16-bit sizes this is
    // at most 32767, so the products with the table values below fit 32 bits.
    int32_t rx = int32_t(std::min<int64_t>(radius, (w - 1) / 2));
    int32_t ry = int32_t(std::min<int64_t>(radius, (h - 1) / 2));
    // Above 0 when the arc runs past 360 degrees and wraps. Start 300 with arc 120 gives 60, and
    // degrees between 60 and 300 are outside. Start 30 with arc 60 gives -270, and degrees below
    // 30 or above 90 are outside.
    int32_t o = int32_t(start) + int32_t(arc) - 360;
    uint32_t count = 0;
    for (int32_t i = 0; i < 360; i++)
    {
        bool outside = false;
        if (arc != 0)
        {
            if (o > 0)
                outside = o < i && i < int32_t(start);
            else if (o < 0)
                outside = i < int32_t(start) || i > int32_t(start + arc);
        }
        int32_t px, py;
        if (outside)
        {
            // Without this flag bit the outside degrees are left out. With it they become the
            // centre of the top left corner arc, which is the oval's middle when the radius fills
            // the bounds, so the outline closes as a wedge.
            if ((flags & 0x40) == 0)
                continue;
            px = x + rx;
            py = y + ry;
        }
        else
        {
            // Table indexes for rising and falling quarters: v runs from 90 down to 1, u from 1 up
            // to 90. At i = 0, v is 90 and the point is the right edge at y + ry; at i = 179, u is
            // 90 and the point is the left edge at the same height.
            int32_t u = 1 + i % 90, v = 90 - i % 90;
            switch (i / 90)
            {
            case 0:
                px = x + w - 1 - rx + rx * ZVSineTable[v].s / 32767;
                py = y + ry * ZVSineTable[v].k / 32767;
                break;
            case 1:
                px = x + rx - rx * ZVSineTable[u].s / 32767;
                py = y + ry * ZVSineTable[u].k / 32767;
                break;
            case 2:
                px = x + rx - rx * ZVSineTable[v].s / 32767;
                py = y + h - 1 - ry * ZVSineTable[v].k / 32767;
                break;
            default:
                px = x + w - 1 - rx + rx * ZVSineTable[u].s / 32767;
                py = y + h - 1 - ry * ZVSineTable[u].k / 32767;
                break;
            }
        }
        ZVPoint p = {int16_t(px), int16_t(py)};
        // Small radii put several degrees on one point, and the outside degrees share the centre;
        // runs of equal points are stored once.
        if (count > 0 && points[count - 1].x == p.x && points[count - 1].y == p.y)
            continue;
        points[count++] = p;
    }
    r_count = count;
    return true;
}

// ---- Language tables and encodings ------------------------------------------------------------

static const struct
{
    ZVNameRef *name;
    uint8_t code;
} kLanguages[] = {
    {&ZVNameAnsi, 0},        {&ZVNameArabic, 5},      {&ZVNameBulgarian, 9},  {&ZVNameChinese, 3},
    {&ZVNameEnglish, 0},     {&ZVNameGreek, 12},      {&ZVNameHebrew, 6},     {&ZVNameJapanese, 2},
    {&ZVNameKorean, 4},      {&ZVNameLithuanian, 16}, {&ZVNamePolish, 11},    {&ZVNameRoman, 1},
    {&ZVNameRussian, 7},     {&ZVNameSimpleChinese, 13}, {&ZVNameThai, 14},   {&ZVNameTurkish, 8},
    {&ZVNameUkrainian, 10},  {&ZVNameUnicode, 17},    {&ZVNameUtf8, 18},      {&ZVNameVietnamese, 15},
    {&ZVNameW, 17},          {&ZVNameAsterisk, 0},
};

// Pairs of a charset and its language code; several charsets can share a language.
static const uint8_t kCharsetLanguages[][2] = {
    {0, 0},   {1, 0},    {128, 2},  {136, 3},  {178, 5},  {179, 5},  {180, 5},
    {177, 6}, {181, 6},  {161, 12}, {129, 4},  {222, 14}, {204, 7},  {134, 13},
};

// Takes the first row with the code, so the table's order decides where codes repeat: 0 gives
// ZVNameAnsi and 17 gives ZVNameUnicode. Rows whose name is not yet set are passed over.
ZVNameRef ZVLanguageName(uint8_t code)
{
    for (const auto &row : kLanguages)
        if (row.code == code && *row.name != nullptr)
            return *row.name;
    return ZVEmptyName;
}

// An unknown or null name gives 0, the same code that the ANSI and English rows carry, so callers
// cannot tell the two cases apart.
uint8_t ZVLanguageFromName(ZVNameRef name)
{
    if (name == nullptr)
        return 0;
    for (const auto &row : kLanguages)
        if (*row.name != nullptr && ZVNameIsEqualToCaseless(*row.name, name))
            return row.code;
    return 0;
}

uint8_t ZVLanguageFromCharset(uint8_t charset)
{
    for (const auto &row : kCharsetLanguages)
        if (row[0] == charset)
            return row[1];
    return 0;
}

// A string is turned into a name for the lookup and that name is released again; values that are
// neither name nor string give 0.
uint8_t ZVLanguageFromValue(ZVValueRef value)
{
    switch (ZVValueGetTypeCode(value))
    {
    case kZVValueTypeCodeName:
        return ZVLanguageFromName(reinterpret_cast<ZVNameRef>(value));
    case kZVValueTypeCodeString:
    {
        ZVNameRef name;
        if (!ZVNameCreate(reinterpret_cast<ZVStringRef>(value), name))
            return 0;
        uint8_t code = ZVLanguageFromName(name);
        ZVValueRelease(name);
        return code;
    }
    default:
        return 0;
    }
}

// UTF-8 is converted here and works without a system object; other languages need one and
// otherwise give a count of 0. The counts and the capacity are in bytes, also for the UTF-16 side,
// as ConvertData relies on when it allocates.
void ZVTextDecodeLanguage(const void *bytes, uint32_t byte_count, unichar_t *r_units, uint32_t capacity,
                          uint32_t &r_count, uint8_t language)
{
    if (language == kZVLanguageUtf8)
        r_count = ZVUtf8ToUtf16(static_cast<const uint8_t *>(bytes), byte_count, r_units, capacity);
    else
        r_count = ZVSystemObject != nullptr ? ZVSystemObject->TextConvert(bytes, byte_count, r_units, capacity,
                                                                          language, kZVLanguageUnicode)
                                            : 0;
}

// The other direction under the same rules: byte_count is the size of the units in bytes, not
// their number.
void ZVTextEncodeLanguage(const unichar_t *units, uint32_t byte_count, void *r_bytes, uint32_t capacity,
                          uint32_t &r_count, uint8_t language)
{
    if (language == kZVLanguageUtf8)
        r_count = ZVUtf16ToUtf8(units, byte_count, static_cast<uint8_t *>(r_bytes), capacity);
    else
        r_count = ZVSystemObject != nullptr ? ZVSystemObject->TextConvert(units, byte_count, r_bytes, capacity,
                                                                          kZVLanguageUnicode, language)
                                            : 0;
}

// Measures, makes a buffer of that size and converts into it.
static bool ConvertData(ZVDataRef data, uint8_t language, bool decode, ZVDataRef &r_data)
{
    // The first pass has no output buffer and a capacity of 0, and is there for the size it
    // reports.
    const uint8_t *bytes = ZVDataGetBytePointer(data);
    uint32_t count = ZVDataGetByteCount(data);
    uint32_t needed = 0;
    if (decode)
        ZVTextDecodeLanguage(bytes, count, nullptr, 0, needed, language);
    else
        ZVTextEncodeLanguage(reinterpret_cast<const unichar_t *>(bytes), count, nullptr, 0, needed, language);
    uint8_t *buffer;
    if (!ZVMemoryAllocate(needed, buffer))
        return false;
    uint32_t made = 0;
    // When nothing is needed the second pass is skipped and made stays 0, so the result is an
    // empty data value.
    if (needed > 0)
    {
        // UTF-16 input is read unit by unit, so a data value's bytes are copied to aligned
        // storage first.
        if (decode)
            ZVTextDecodeLanguage(bytes, count, reinterpret_cast<unichar_t *>(buffer), needed, made, language);
        else
        {
            unichar_t *units;
            if (!ZVMemoryAllocate(size_t(count) + 2, units))
            {
                ZVMemoryDeallocate(buffer);
                return false;
            }
            memcpy(units, bytes, count);
            ZVTextEncodeLanguage(units, count, buffer, needed, made, language);
            ZVMemoryDeallocate(units);
        }
    }
    // On failure the buffer still belongs to this function and is freed here; on success it has
    // passed to the new data value.
    if (!ZVDataCreateWithBytesAndRelease(buffer, made, r_data))
    {
        ZVMemoryDeallocate(buffer);
        return false;
    }
    return true;
}

bool ZVDataDecodeLanguage(ZVDataRef data, uint8_t language, ZVDataRef &r_data)
{
    return ConvertData(data, language, true, r_data);
}

bool ZVDataEncodeLanguage(ZVDataRef data, uint8_t language, ZVDataRef &r_data)
{
    return ConvertData(data, language, false, r_data);
}

// ---- Range lists ------------------------------------------------------------------------------

bool ZVRangeListInclude(ZVRange32 *&x_ranges, uint32_t &x_count, int32_t first, int32_t last)
{
    // The list is kept sorted, with no two ranges overlapping or touching, and first must not
    // exceed last. Adding 4-5 to 1-3 and 7-9 gives 1-5 and 7-9; adding 4-6 gives 1-9. One more
    // slot than before is enough, since an insertion adds at most one range. A failed allocation
    // leaves the old list as it was.
    ZVRange32 *ranges;
    if (!ZVMemoryNewArray(x_count + 1, ranges))
        return false;
    uint32_t i = 0, n = 0;
    // Ranges wholly before the new one, not adjacent to it.
    while (i < x_count && int64_t(x_ranges[i].last) + 1 < first)
        ranges[n++] = x_ranges[i++];
    // This range ends at or beyond first - 1. If it also starts earlier it touches the new one,
    // and the merged range begins where it begins.
    if (i < x_count && x_ranges[i].first < first)
        first = x_ranges[i].first;
    // Swallows the ranges that overlap or touch the new one, while last grows with them. The
    // 64-bit steps here and above keep the ends of the int32 range from overflowing.
    while (i < x_count && int64_t(x_ranges[i].first) - 1 <= last)
    {
        if (x_ranges[i].last > last)
            last = x_ranges[i].last;
        i++;
    }
    ranges[n].first = first;
    ranges[n].last = last;
    n++;
    while (i < x_count)
        ranges[n++] = x_ranges[i++];
    ZVMemoryDeallocate(x_ranges);
    x_ranges = ranges;
    x_count = n;
    return true;
}

// A binary search, which relies on the order and separation that ZVRangeListInclude keeps. An
// empty list contains nothing.
bool ZVRangeListContains(const ZVRange32 *ranges, uint32_t count, int32_t value)
{
    uint32_t low = 0, high = count;
    while (low < high)
    {
        uint32_t middle = low + (high - low) / 2;
        if (value < ranges[middle].first)
            high = middle;
        else if (value > ranges[middle].last)
            low = middle + 1;
        else
            return true;
    }
    return false;
}

// ---- Allocation -------------------------------------------------------------------------------

void *ZVGlobalNew(size_t size)
{
    // Answers null when memory runs out, where the language's own new would throw, so callers have
    // to test the result.
    return malloc(size);
}

void *ZVGlobalNewArray(size_t size)
{
    return malloc(size);
}

// Takes memory from ZVGlobalNew; null is allowed, as free ignores it.
void ZVGlobalDelete(void *pointer)
{
    free(pointer);
}

void ZVGlobalDeleteArray(void *pointer)
{
    free(pointer);
}
