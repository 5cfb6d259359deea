// The loop suite: script loops run by the engine's interpreter beside the same loops written in
// Tcl and run under tclsh in the same run, so that each row shows the engine's time, Tcl's time
// and their ratio. The loops: counting with add, building a text with put after, walking it with
// "repeat for each line", word 3 of line i over a shorter text (Tcl splits its text once and
// indexes the list, as Tcl code is written), array inserts and look-ups, a two-parameter function
// called in a loop, sorting lines numerically, and splitting a text into an array by lines and
// combining it back. Every loop runs at three sizes (x0.1, x1, x10 of its base size); setups run
// outside the timing on both sides, and each side runs a loop once to warm up, then three times
// (the loops of a few milliseconds 21 times), and keeps the median time.
// Loops at their own size only (x1): item 3 of line i over 10,000 lines, line i read from the
// last line back, and word i of a text of 10,000 words (Tcl splits once, as above); a "repeat while" loop whose condition compares, and
// fib(25) by recursion; 200 times "delete the last char" and 200 times "char -9 to -2" on a text
// of 1 MB (Tcl: "string range 0 end-1" and "string range end-8 end-1"); and case-insensitive
// searches in a text of 1.4 MB, each done ten times: "replace" (Tcl: "string map -nocase"),
// "offset" (Tcl: "string first" of the lower-cased needle in the text lower-cased on each call)
// and "itemOffset" (Tcl: "lsearch -exact -nocase" in the text split by commas on each call).
// Peak memory (of the 1 MB case, as a whole process) is in bench_processes.
// Each engine loop is one handler that reads its size from gN and leaves a check value in gOut;
// the Tcl loops print their times and check values, which must agree with the engine's. Both
// sides run on the processor the program starts on.
//   build/plain/bench/bench_script_loops [--benchmark_filter=/x1$] [--benchmark_repetitions=3]
// Under callgrind only the first timed run of each loop is counted with --collect-atstart=no:
//   valgrind --tool=callgrind --collect-atstart=no build/release/bench/bench_script_loops \
//     --benchmark_filter='array_insert_lookup/x1/'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "engine/wiring.h"
#include "objects/object.h"
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/object_services.h"
#include "script/variable.h"
#include "support/script_object_double.h"

namespace
{

// The engine's loops. Each handler reads its size from gN and leaves a check value in gOut.
const char *const kScript = R"(global gN, gOut, gText, gShortText, gNumbers, gSplitText
global gItemText, gMegaText, gSearchText, gWordText

on countWithAdd
  put 0 into x
  repeat gN times
    add 1 to x
  end repeat
  put x into gOut
end countWithAdd

on buildText
  put empty into t
  repeat with i = 1 to gN
    put "line" && i & return after t
  end repeat
  put t into gText
  put the number of lines of t into gOut
end buildText

on eachLine
  put 0 into n
  repeat for each line l in gText
    put n + 1 into n
  end repeat
  put n into gOut
end eachLine

on makeShortText
  put empty into t
  repeat with i = 1 to gN
    put "a b" && i && "d" & return after t
  end repeat
  put t into gShortText
end makeShortText

on wordOfLine
  put 0 into s
  repeat with i = 1 to gN
    put s + word 3 of line i of gShortText into s
  end repeat
  put s into gOut
end wordOfLine

on arrayKeys
  repeat with i = 1 to gN
    put i into a[i]
  end repeat
  put 0 into s
  repeat with i = 1 to gN
    put s + a[i] into s
  end repeat
  put s into gOut
end arrayKeys

function addTwo a, b
  return a + b
end addTwo

on functionCall
  put 0 into s
  repeat with i = 1 to gN
    put addTwo(s, i) into s
  end repeat
  put s into gOut
end functionCall

on makeNumbers
  put empty into t
  repeat with i = 1 to gN - 1
    put (i * 7919) mod gN & return after t
  end repeat
  put (gN * 7919) mod gN after t
  put t into gNumbers
end makeNumbers

on sortNumeric
  put gNumbers into t
  sort lines of t numeric
  put line 11 of t & "-" & line -1 of t into gOut
end sortNumeric

on makeSplitText
  put empty into t
  repeat with i = 1 to gN - 1
    put "item" && i & return after t
  end repeat
  put "item" && gN after t
  put t into gSplitText
end makeSplitText

on splitCombine
  put gSplitText into a
  split a by return
  combine a by return
  put the length of a & "-" & word 2 of line 2 of a into gOut
end splitCombine

on makeItemText
  put empty into t
  repeat with i = 1 to gN
    put "a,b," & i & ",d" & return after t
  end repeat
  put t into gItemText
end makeItemText

on itemOfLine
  put 0 into s
  repeat with i = 1 to gN
    put s + item 3 of line i of gItemText into s
  end repeat
  put s into gOut
end itemOfLine

on lineReverse
  put 0 into s
  repeat with i = gN down to 1
    put s + the length of line i of gItemText into s
  end repeat
  put s into gOut
end lineReverse

on makeWordText
  put empty into t
  repeat with i = 1 to gN
    put i & space after t
  end repeat
  put t into gWordText
end makeWordText

on wordWalk
  put 0 into s
  repeat with i = 1 to gN
    put s + word i of gWordText into s
  end repeat
  put s into gOut
end wordWalk

on whileCompare
  put 1 into i
  repeat while i <= gN
    add 1 to i
  end repeat
  put i into gOut
end whileCompare

function fib n
  if n < 2 then return n
  return fib(n - 1) + fib(n - 2)
end fib

on fibCall
  put fib(gN) into gOut
end fibCall

-- 16 characters doubled 16 times: 1 MB, the last character a return.
on makeMegaText
  put "abcdefghijklmno" & return into t
  repeat 16 times
    put t after t
  end repeat
  put t into gMegaText
end makeMegaText

on deleteLast
  put gMegaText into t
  repeat gN times
    delete the last char of t
  end repeat
  put the length of t into gOut
end deleteLast

on charNegative
  repeat gN times
    put char -9 to -2 of gMegaText into c
  end repeat
  put c into gOut
end charNegative

on makeSearchText
  put empty into t
  repeat with i = 1 to gN - 1
    put "Item" & i & comma after t
  end repeat
  put "Item" & gN after t
  put t into gSearchText
end makeSearchText

on replaceNoCase
  repeat 10 times
    put gSearchText into t
    replace "item13" with "X" in t
  end repeat
  put the length of t into gOut
end replaceNoCase

on offsetNoCase
  repeat 10 times
    put offset("iTEM136999", gSearchText) into o
  end repeat
  put o into gOut
end offsetNoCase

on itemOffsetNoCase
  repeat 10 times
    put itemOffset("iTEM136999", gSearchText) into o
  end repeat
  put o into gOut
end itemOffsetNoCase
)";

// The same loops in Tcl, each in a proc so that tclsh compiles it. Run as "tclsh file scale";
// each loop prints its name, its time in microseconds and its check value.
const char *const kTclScript = R"(
set scale [lindex $argv 0]
proc size {base} { return [expr {int($base * $::scale)}] }
proc countWithAdd {n} { set x 0; for {set i 0} {$i < $n} {incr i} { incr x }; return $x }
proc buildText {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "line $i\n" }
  set ::gText $t
  return [expr {[llength [split $t \n]] - 1}]
}
proc eachLine {n} { set c 0; foreach l [split [string trimright $::gText \n] \n] { incr c }; return $c }
proc makeShortText {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "a b $i d\n" }
  set ::gShortText $t
}
proc wordOfLine {n} {
  set lines [split $::gShortText \n]
  set s 0
  for {set i 1} {$i <= $n} {incr i} { incr s [lindex [lindex $lines [expr {$i - 1}]] 2] }
  return $s
}
proc arrayKeys {n} {
  for {set i 1} {$i <= $n} {incr i} { set a($i) $i }
  set s 0
  for {set i 1} {$i <= $n} {incr i} { incr s $a($i) }
  return $s
}
proc addTwo {a b} { return [expr {$a + $b}] }
proc functionCall {n} {
  set s 0
  for {set i 1} {$i <= $n} {incr i} { set s [addTwo $s $i] }
  return $s
}
proc makeNumbers {n} {
  set t ""
  for {set i 1} {$i < $n} {incr i} { append t [expr {($i * 7919) % $n}] "\n" }
  append t [expr {($n * 7919) % $n}]
  set ::gNumbers $t
}
proc sortNumeric {n} {
  set t [join [lsort -integer [split $::gNumbers \n]] \n]
  set lines [split $t \n]
  return "[lindex $lines 10]-[lindex $lines end]"
}
proc makeSplitText {n} {
  set t ""
  for {set i 1} {$i < $n} {incr i} { append t "item $i\n" }
  append t "item $n"
  set ::gSplitText $t
}
proc splitCombine {n} {
  set i 0
  foreach l [split $::gSplitText \n] { set a([incr i]) $l }
  # combine orders the keys by their text, so key 10 comes before key 2
  set parts {}
  foreach k [lsort [array names a]] { lappend parts $a($k) }
  set r [join $parts \n]
  return "[string length $r]-[lindex [lindex [split $r \n] 1] 1]"
}
proc makeItemText {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "a,b,$i,d\n" }
  set ::gItemText $t
}
proc itemOfLine {n} {
  set lines [split $::gItemText \n]
  set s 0
  for {set i 1} {$i <= $n} {incr i} { incr s [lindex [split [lindex $lines [expr {$i - 1}]] ,] 2] }
  return $s
}
proc lineReverse {n} {
  set lines [split $::gItemText \n]
  set s 0
  for {set i $n} {$i >= 1} {incr i -1} { incr s [string length [lindex $lines [expr {$i - 1}]]] }
  return $s
}
proc makeWordText {n} {
  set t ""
  for {set i 1} {$i <= $n} {incr i} { append t "$i " }
  set ::gWordText $t
}
proc wordWalk {n} {
  set words [split [string trimright $::gWordText] " "]
  set s 0
  for {set i 1} {$i <= $n} {incr i} { incr s [lindex $words [expr {$i - 1}]] }
  return $s
}
proc whileCompare {n} { set i 1; while {$i <= $n} { incr i }; return $i }
proc fib {n} { if {$n < 2} { return $n }; return [expr {[fib [expr {$n - 1}]] + [fib [expr {$n - 2}]]}] }
proc fibCall {n} { return [fib $n] }
proc makeMegaText {n} {
  set t "abcdefghijklmno\n"
  for {set k 0} {$k < 16} {incr k} { append t $t }
  set ::gMegaText $t
}
proc deleteLast {n} {
  set t $::gMegaText
  for {set k 0} {$k < $n} {incr k} { set t [string range $t 0 end-1] }
  return [string length $t]
}
proc charNegative {n} {
  for {set k 0} {$k < $n} {incr k} { set c [string range $::gMegaText end-8 end-1] }
  return $c
}
proc makeSearchText {n} {
  set t ""
  for {set i 1} {$i < $n} {incr i} { append t "Item$i," }
  append t "Item$n"
  set ::gSearchText $t
}
proc replaceNoCase {n} {
  for {set k 0} {$k < 10} {incr k} { set t [string map -nocase {item13 X} $::gSearchText] }
  return [string length $t]
}
proc offsetNoCase {n} {
  for {set k 0} {$k < 10} {incr k} {
    set o [expr {[string first [string tolower iTEM136999] [string tolower $::gSearchText]] + 1}]
  }
  return $o
}
proc itemOffsetNoCase {n} {
  for {set k 0} {$k < 10} {incr k} {
    set o [expr {[lsearch -exact -nocase [split $::gSearchText ,] iTEM136999] + 1}]
  }
  return $o
}
# The last field: whether the loop runs at every scale or at scale 1 only. The loops of a few
# milliseconds are timed more often (the same count as on the engine's side), and the median kept.
array set runs {lineReverse 21 wordWalk 21}
foreach {p base setup scaled} {countWithAdd 1000000 {} 1 buildText 100000 {} 1 eachLine 100000 buildText 1
                               wordOfLine 10000 makeShortText 1 arrayKeys 100000 {} 1 functionCall 100000 {} 1
                               sortNumeric 100000 makeNumbers 1 splitCombine 100000 makeSplitText 1
                               itemOfLine 10000 makeItemText 0 lineReverse 10000 makeItemText 0
                               wordWalk 10000 makeWordText 0
                               whileCompare 1000000 {} 0 fibCall 25 {} 0
                               deleteLast 200 makeMegaText 0 charNegative 200 makeMegaText 0
                               replaceNoCase 137000 makeSearchText 0 offsetNoCase 137000 makeSearchText 0
                               itemOffsetNoCase 137000 makeSearchText 0} {
  if {!$scaled && $scale != 1} continue
  set n [size $base]
  if {$setup ne ""} { $setup $n }
  set r [$p $n]
  set count [expr {[info exists runs($p)] ? $runs($p) : 3}]
  set times {}
  for {set k 0} {$k < $count} {incr k} {
    set start [clock microseconds]
    set r [$p $n]
    lappend times [expr {[clock microseconds] - $start}]
  }
  puts "$p [lindex [lsort -integer $times] [expr {$count / 2}]] $r"
}
)";

// One loop of the suite: the handler (and the Tcl proc) of that name, the handler that makes its
// input, its size at scale 1, and whether it runs at the other scales too.
struct Loop
{
    const char *name;
    const char *handler;
    const char *setup;
    long long base;
    bool scaled = true;
    // Timed runs, of which the median counts (as many on the Tcl side).
    int runs = 3;
};

const Loop kLoops[] = {
    {"count_with_add", "countWithAdd", nullptr, 1000000},
    {"build_text_put_after", "buildText", nullptr, 100000},
    {"repeat_for_each_line", "eachLine", "buildText", 100000},
    {"word_3_of_line_i", "wordOfLine", "makeShortText", 10000},
    {"array_insert_lookup", "arrayKeys", nullptr, 100000},
    {"function_call", "functionCall", nullptr, 100000},
    {"sort_lines_numeric", "sortNumeric", "makeNumbers", 100000},
    {"split_combine", "splitCombine", "makeSplitText", 100000},
    // Nested chunks over 10,000 lines, forward and from the last line back; Tcl indexes a list.
    {"item_3_of_line_i", "itemOfLine", "makeItemText", 10000, false},
    // These two take a few milliseconds: timed 21 times, as on the Tcl side.
    {"line_i_in_reverse", "lineReverse", "makeItemText", 10000, false, 21},
    // Word i of a text of 10,000 words; Tcl splits once.
    {"word_i_of_text", "wordWalk", "makeWordText", 10000, false, 21},
    // A comparison on each pass of a million, and recursive calls; Tcl's while and proc.
    {"repeat_while_compare", "whileCompare", nullptr, 1000000, false},
    {"fib_25_recursive", "fibCall", nullptr, 25, false},
    // Negative chunk indexes on 1 MB, 200 times each; Tcl's string range with end-offsets.
    {"delete_last_char_1mb", "deleteLast", "makeMegaText", 200, false},
    {"char_minus_9_to_minus_2_1mb", "charNegative", "makeMegaText", 200, false},
    // Case-insensitive searches in 1.4 MB, 10 times each; Tcl's -nocase forms or lower-casing.
    {"replace_nocase_1_4mb", "replaceNoCase", "makeSearchText", 137000, false},
    {"offset_nocase_1_4mb", "offsetNoCase", "makeSearchText", 137000, false},
    {"item_offset_nocase_1_4mb", "itemOffsetNoCase", "makeSearchText", 137000, false},
};

const double kScales[] = {0.1, 1, 10};

// The check value each loop must leave at size n (the same on both sides).
std::string Expected(const std::string &handler, long long n)
{
    if (handler == "wordOfLine" || handler == "arrayKeys" || handler == "functionCall")
        return std::to_string(n * (n + 1) / 2);
    if (handler == "sortNumeric")
        return "10-" + std::to_string(n - 1);
    if (handler == "splitCombine")
    {
        // "item 1" to "item n", joined by returns, in the order of their keys' text.
        long long length = n - 1;
        for (long long i = 1; i <= n; i++)
            length += 5 + (long long)std::to_string(i).size();
        // Line 2 of the combined text: combine orders the keys by their text.
        return std::to_string(length) + "-" + (n >= 10 ? "10" : "2");
    }
    if (handler == "itemOfLine" || handler == "wordWalk")
        return std::to_string(n * (n + 1) / 2);
    if (handler == "lineReverse")
    {
        // "a,b," i ",d" on every line.
        long long length = 0;
        for (long long i = 1; i <= n; i++)
            length += 6 + (long long)std::to_string(i).size();
        return std::to_string(length);
    }
    if (handler == "whileCompare")
        return std::to_string(n + 1);
    if (handler == "fibCall")
    {
        long long a = 0, b = 1;
        for (long long i = 0; i < n; i++)
            b = a + b, a = b - a;
        return std::to_string(a);
    }
    if (handler == "deleteLast")
        return std::to_string((16 << 16) - n);
    if (handler == "charNegative")
        return "hijklmno";
    if (handler == "replaceNoCase" || handler == "offsetNoCase" || handler == "itemOffsetNoCase")
    {
        // "Item1" to "Itemn" joined by commas; "item13" is found at the start of every item whose
        // number starts with 13, and "item136999" is item 136999 alone.
        std::string text;
        for (long long i = 1; i <= n; i++)
            text += "item" + std::to_string(i) + (i < n ? "," : "");
        if (handler == "offsetNoCase")
            return std::to_string(text.find("item136999") + 1);
        if (handler == "itemOffsetNoCase")
            return "136999";
        long long found = 0;
        for (size_t at = text.find("item13"); at != std::string::npos; at = text.find("item13", at + 6))
            found++;
        return std::to_string((long long)text.size() - 5 * found);
    }
    return std::to_string(n);
}

ZVHandlerlist *s_list = nullptr;
ZVHandlerlist s_handlers;
ZVExecContext s_ctxt;

// The one object the loops run in: its script is the handler list, and its handlers take what
// reaches it. Made once the value library runs; it lives as long as the program.
ZVTestHandlerListObject *s_object = nullptr;
ZVScriptObject *TheObject() { return s_object; }

// Sets the interpreter up once: the value library, the error lists, the globals and the script.
bool SetUpEngine()
{
    static int state = 0;
    if (state != 0)
        return state == 1;
    state = 2;
    if (!ZVFoundationInitialize() || !ZVErrorListsInitialize())
        return false;
    // The syntax factories, as the engine installs them first.
    ZVEngineWire();
    ZVVariable *variable;
    if (!ZVVariableEnsureGlobal(ZVNameLookupCString("ZVresult"), variable))
        return false;
    // As in the engine, the result is reached through its variable rather than by name.
    ZVresult = variable;
    if (!ZVVariableEnsureGlobal(ZVNameLookupCString("msg"), variable))
        return false;
    s_list = &s_handlers;
    s_object = new ZVTestHandlerListObject(s_list);
    ZVExecContextInit(s_ctxt, TheObject(), &s_handlers, nullptr);
    ZVStringRef text;
    if (!ZVStringCreateWithCString(kScript, text))
        return false;
    bool parsed = ZVHandlerlistParse(&s_handlers, TheObject(), text);
    ZVValueRelease(text);
    if (!parsed)
    {
        fprintf(stderr, "the benchmark script does not parse\n");
        return false;
    }
    state = 1;
    return true;
}

std::string GlobalText(const char *name)
{
    ZVVariable *variable = ZVVariableLookupGlobalWithCString(name);
    ZVValueRef value = variable != nullptr ? ZVVariableGetValue(variable) : nullptr;
    ZVStringRef string = nullptr;
    if (value == nullptr || !ZVExecContextConvertToString(s_ctxt, value, string))
        return "";
    char *bytes = nullptr;
    uint32_t count = 0;
    std::string result;
    if (ZVStringConvertToUTF8(string, bytes, count))
    {
        result.assign(bytes, count);
        ZVMemoryDeallocate(bytes);
    }
    ZVValueRelease(string);
    return result;
}

// Runs one handler of the script; false (with the first error line) when it fails.
bool RunHandler(const char *name, std::string &r_error)
{
    ZVErrorListClear(ZVExecutionErrorList);
    ZVHandler *handler = nullptr;
    s_ctxt.status = kZVExecStatusNormal;
    ZVExecCallHandler(s_ctxt, false, handler, nullptr, ZVNameLookupCString(name), 1, 1, false, false);
    if (!ZVExecStatusIsError(s_ctxt.status))
        return true;
    ZVStringRef text = nullptr;
    r_error = "failed";
    if (ZVErrorListCopyText(ZVExecutionErrorList, text))
    {
        char *bytes = nullptr;
        uint32_t count = 0;
        if (ZVStringConvertToUTF8(text, bytes, count))
        {
            r_error = "failed: " + std::string(bytes, count);
            ZVMemoryDeallocate(bytes);
        }
        ZVValueRelease(text);
    }
    return false;
}

// Sets gN, the size the handlers read.
bool SetSize(long long n)
{
    ZVVariable *variable;
    ZVNumberRef number;
    if (!ZVVariableEnsureGlobal(ZVNameLookupCString("gN"), variable) ||
        !ZVNumberCreateWithReal(double(n), number))
        return false;
    bool ok = ZVVariableSetValue(variable, number);
    ZVValueRelease(number);
    return ok;
}

struct TclTime
{
    double seconds;
    std::string result;
};

// Runs the Tcl loops once per scale under tclsh and keeps each loop's median time; empty when
// tclsh is missing.
const std::map<std::string, TclTime> &TclTimes(double scale)
{
    static std::map<double, std::map<std::string, TclTime>> all;
    auto known = all.find(scale);
    if (known != all.end())
        return known->second;
    std::map<std::string, TclTime> &times = all[scale];
    char path[] = "/tmp/zv-bench-loops-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return times;
    FILE *file = fdopen(fd, "w");
    fputs(kTclScript, file);
    fclose(file);
    char command[128];
    snprintf(command, sizeof command, "tclsh %s %g", path, scale);
    FILE *pipe = popen(command, "r");
    if (pipe != nullptr)
    {
        char name[64], result[64];
        long long microseconds;
        while (fscanf(pipe, "%63s %lld %63s", name, &microseconds, result) == 3)
            times[name] = TclTime{double(microseconds) / 1e6, result};
        pclose(pipe);
    }
    unlink(path);
    return times;
}

// One loop at one scale: the engine's time is the benchmark's own; the Tcl time of the same run
// and the ratio engine / Tcl are counters beside it.
void RunLoop(benchmark::State &state, const Loop &loop, double scale)
{
    if (!SetUpEngine())
    {
        state.SkipWithError("the interpreter could not be set up");
        return;
    }
    long long n = (long long)(double(loop.base) * scale + 0.5);
    std::string expected = Expected(loop.handler, n);
    const std::map<std::string, TclTime> &tcl = TclTimes(scale);
    auto found = tcl.find(loop.handler);
    if (found == tcl.end())
    {
        state.SkipWithError("tclsh did not run the loop");
        return;
    }
    if (found->second.result != expected)
    {
        state.SkipWithError(("Tcl answered " + found->second.result + ", not " + expected).c_str());
        return;
    }
    std::string error;
    if (!SetSize(n) || (loop.setup != nullptr && !RunHandler(loop.setup, error)))
    {
        state.SkipWithError((std::string("setup ") + error).c_str());
        return;
    }
    // Like the Tcl side, each loop runs once untimed, then three times (or its own count), and the
    // median time counts; callgrind counts the first timed run only.
    double seconds = 0;
    for (auto _ : state)
    {
        if (!RunHandler(loop.handler, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<double> times(size_t(loop.runs));
        for (int k = 0; k < loop.runs; k++)
        {
            auto start = std::chrono::steady_clock::now();
            if (k == 0)
                CALLGRIND_TOGGLE_COLLECT;
            bool ran = RunHandler(loop.handler, error);
            if (k == 0)
                CALLGRIND_TOGGLE_COLLECT;
            times[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!ran)
            {
                state.SkipWithError(error.c_str());
                return;
            }
        }
        std::sort(times.begin(), times.end());
        seconds = times[times.size() / 2];
        state.SetIterationTime(seconds);
    }
    std::string out = GlobalText("gOut");
    if (out != expected)
    {
        state.SkipWithError(("the engine answered " + out + ", not " + expected).c_str());
        return;
    }
    state.counters["tcl_ms"] = found->second.seconds * 1e3;
    state.counters["ratio"] = seconds / found->second.seconds;
    state.SetLabel(out);
}

} // namespace

int main(int argc, char **argv)
{
    // Both sides run on one processor (tclsh inherits the mask): moved between processors, a
    // loop of a few milliseconds here sometimes ran at half speed where its Tcl run did not.
    cpu_set_t one;
    CPU_ZERO(&one);
    int cpu = sched_getcpu();
    CPU_SET(cpu >= 0 ? cpu : 0, &one);
    sched_setaffinity(0, sizeof one, &one);
    for (const Loop &loop : kLoops)
        for (double scale : kScales)
        {
            if (!loop.scaled && scale != 1)
                continue;
            char name[96];
            snprintf(name, sizeof name, "%s/x%g", loop.name, scale);
            benchmark::RegisterBenchmark(name, [&loop, scale](benchmark::State &state) { RunLoop(state, loop, scale); })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
