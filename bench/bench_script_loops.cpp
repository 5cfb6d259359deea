// The loop suite: script loops run by the engine's interpreter beside the same loops written in
// Tcl and run under tclsh in the same run, so that each row shows the engine's time, Tcl's time
// and their ratio. The loops: counting with add, building a text with put after, walking it with
// "repeat for each line", word 3 of line i over a shorter text (Tcl splits its text once and
// indexes the list, as Tcl code is written), array inserts and look-ups, a two-parameter function
// called in a loop, sorting lines numerically, and splitting a text into an array by lines and
// combining it back. Every loop runs at three sizes (x0.1, x1, x10 of its base size); setups run
// outside the timing on both sides, and each side runs a loop once to warm up, then three times,
// and keeps the median time. Each engine loop is one handler that reads its size from gN
// and leaves a check value in gOut; the Tcl loops print their times and check values, which must
// agree with the engine's. Both sides run on the processor the program starts on.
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
#include "script/conversions.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/handler.h"
#include "script/handler_call.h"
#include "script/handler_list.h"
#include "script/object_services.h"
#include "script/variable.h"

namespace
{

// The engine's loops. Each handler reads its size from gN and leaves a check value in gOut.
const char *const kScript = R"(global gN, gOut, gText, gShortText, gNumbers, gSplitText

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
foreach {p base setup} {countWithAdd 1000000 {} buildText 100000 {} eachLine 100000 buildText
                        wordOfLine 10000 makeShortText arrayKeys 100000 {} functionCall 100000 {}
                        sortNumeric 100000 makeNumbers splitCombine 100000 makeSplitText} {
  set n [size $base]
  if {$setup ne ""} { $setup $n }
  set r [$p $n]
  set times {}
  for {set k 0} {$k < 3} {incr k} {
    set start [clock microseconds]
    set r [$p $n]
    lappend times [expr {[clock microseconds] - $start}]
  }
  puts "$p [lindex [lsort -integer $times] 1] $r"
}
)";

// One loop of the suite: the handler (and the Tcl proc) of that name, the handler that makes its
// input, and its size at scale 1.
struct Loop
{
    const char *name;
    const char *handler;
    const char *setup;
    long long base;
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
    return std::to_string(n);
}

ZVHandlerlist *s_list = nullptr;
ZVHandlerlist s_handlers;
ZVExecContext s_ctxt;

ZVObject *TheObject() { return reinterpret_cast<ZVObject *>(&s_list); }

ZVHandler *Lookup(uint32_t kind, ZVNameRef name)
{
    ZVHandler *handler = nullptr;
    if (s_list == nullptr || ZVHandlerlistFind(s_list, ZVHandlerKind(kind), name, handler) != kZVParseStatusNormal)
        return nullptr;
    return handler;
}

ZVHandler *FindHandler(ZVObject *object, uint32_t kind, ZVNameRef name) { return Lookup(kind, name); }

ZVExecStatus ExecuteHandler(ZVObject *object, ZVHandler *handler, ZVParameter *parameters, ZVParentScriptUse *use)
{
    ZVExecContext ctxt;
    ZVExecContextInit(ctxt, object, s_list, handler);
    ZVExecStatus status = ZVHandlerExec(handler, ctxt, parameters);
    ZVExecContextDestroy(ctxt);
    return status;
}

ZVExecStatus HandleMessage(ZVObject *object, uint32_t kind, ZVNameRef message, ZVParameter *parameters,
                           ZVObject *pass_from)
{
    ZVHandler *handler = Lookup(kind, message);
    if (handler != nullptr)
        return ExecuteHandler(object, handler, parameters, nullptr);
    return kZVExecStatusNotHandled;
}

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
    ZVEngineInstallBaseServices();
    ZVVariable *variable;
    if (!ZVVariableEnsureGlobal(ZVNameLookupCString("ZVresult"), variable))
        return false;
    // As in the engine, the result is reached through its variable rather than by name.
    ZVresult = variable;
    if (!ZVVariableEnsureGlobal(ZVNameLookupCString("msg"), variable))
        return false;
    s_list = &s_handlers;
    static ZVObjectServices services = {};
    services.find_handler = FindHandler;
    services.execute_handler = ExecuteHandler;
    services.handle_message = HandleMessage;
    ZVObjectServicesInstall(&services);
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
    // Like the Tcl side, each loop runs once untimed, then three times, and the median time counts;
    // callgrind counts the first timed run only.
    double seconds = 0;
    for (auto _ : state)
    {
        if (!RunHandler(loop.handler, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        double times[3];
        for (int k = 0; k < 3; k++)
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
        std::sort(times, times + 3);
        seconds = times[1];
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
