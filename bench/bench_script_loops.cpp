// Script loops run by the engine's interpreter, and the same loops written in Tcl run under
// tclsh, so the two sets of times can be read side by side: counting to 1,000,000 with add,
// building a 100,000-line text with put after, walking it with "repeat for each line", taking
// word 3 of line n over a 10,000-line text, and inserting and looking up 100,000 array keys.
// Each engine loop is one handler of a small script; each Tcl loop is timed inside tclsh with
// its own clock and reported here as manual time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "foundation/foundation.h"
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

// The engine's loops: each handler leaves a check value in the global gOut.
const char *const kScript = R"(global gOut, gText, gShortText

on countWithAdd
  put 0 into x
  repeat 1000000 times
    add 1 to x
  end repeat
  put x into gOut
end countWithAdd

on countWithPut
  put 0 into x
  repeat 1000000 times
    put x + 1 into x
  end repeat
  put x into gOut
end countWithPut

on buildText
  put empty into t
  repeat with i = 1 to 100000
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
  repeat with i = 1 to 10000
    put "a b" && i && "d" & return after t
  end repeat
  put t into gShortText
end makeShortText

on wordOfLine
  put 0 into s
  repeat with i = 1 to 10000
    put s + word 3 of line i of gShortText into s
  end repeat
  put s into gOut
end wordOfLine

on arrayKeys
  repeat with i = 1 to 100000
    put i into a[i]
  end repeat
  put 0 into s
  repeat with i = 1 to 100000
    put s + a[i] into s
  end repeat
  put s into gOut
end arrayKeys
)";

// The same loops in Tcl, each in a proc so that tclsh compiles it; each prints its name, its
// time in microseconds and its check value.
const char *const kTclScript = R"(
proc countWithAdd {} { set x 0; for {set i 0} {$i < 1000000} {incr i} { incr x }; return $x }
proc buildText {} {
  set t ""
  for {set i 1} {$i <= 100000} {incr i} { append t "line $i\n" }
  set ::gText $t
  return [expr {[llength [split $t \n]] - 1}]
}
proc eachLine {} { set n 0; foreach l [split [string trimright $::gText \n] \n] { incr n }; return $n }
proc makeShortText {} {
  set t ""
  for {set i 1} {$i <= 10000} {incr i} { append t "a b $i d\n" }
  set ::gShortText $t
}
# Tcl reaches line n of a text through its list of lines, split once.
proc wordOfLine {} {
  set lines [split $::gShortText \n]
  set s 0
  for {set i 1} {$i <= 10000} {incr i} { incr s [lindex [lindex $lines [expr {$i - 1}]] 2] }
  return $s
}
makeShortText
proc arrayKeys {} {
  for {set i 1} {$i <= 100000} {incr i} { set a($i) $i }
  set s 0
  for {set i 1} {$i <= 100000} {incr i} { incr s $a($i) }
  return $s
}
foreach p {countWithAdd buildText eachLine wordOfLine arrayKeys} {
  set start [clock microseconds]
  set r [$p]
  puts "$p [expr {[clock microseconds] - $start}] $r"
}
)";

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
    ZVVariable *variable;
    if (!ZVVariableEnsureGlobal(ZVNameLookupCString("ZVresult"), variable) ||
        !ZVVariableEnsureGlobal(ZVNameLookupCString("msg"), variable))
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

void EngineLoop(benchmark::State &state, const char *handler, const char *setup, const char *expected)
{
    if (!SetUpEngine())
    {
        state.SkipWithError("the interpreter could not be set up");
        return;
    }
    std::string error;
    if (setup != nullptr && !RunHandler(setup, error))
    {
        state.SkipWithError((std::string(setup) + " " + error).c_str());
        return;
    }
    for (auto _ : state)
    {
        if (!RunHandler(handler, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    std::string out = GlobalText("gOut");
    if (out != expected)
        state.SkipWithError(("unexpected result " + out).c_str());
    state.SetLabel("gOut=" + out);
}

struct TclTime
{
    double seconds;
    std::string result;
};

// Runs the Tcl loops once under tclsh and keeps each loop's time; empty when tclsh is missing.
const std::map<std::string, TclTime> &TclTimes()
{
    static std::map<std::string, TclTime> times;
    static bool ran = false;
    if (ran)
        return times;
    ran = true;
    char path[] = "/tmp/zv-bench-loops-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return times;
    FILE *file = fdopen(fd, "w");
    fputs(kTclScript, file);
    fclose(file);
    std::string command = std::string("tclsh ") + path;
    FILE *pipe = popen(command.c_str(), "r");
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

void TclLoop(benchmark::State &state, const char *name, const char *expected)
{
    const std::map<std::string, TclTime> &times = TclTimes();
    auto found = times.find(name);
    if (found == times.end())
    {
        state.SkipWithError("tclsh did not run the loop");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(found->second.seconds);
    if (found->second.result != expected)
        state.SkipWithError(("unexpected result " + found->second.result).c_str());
    state.SetLabel("result=" + found->second.result);
}

// 1 + 2 + ... + 10000 and 1 + ... + 100000.
constexpr const char *kWordSum = "50005000";
constexpr const char *kKeySum = "5000050000";

} // namespace

BENCHMARK_CAPTURE(EngineLoop, count_with_add, "countWithAdd", nullptr, "1000000")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EngineLoop, count_with_put, "countWithPut", nullptr, "1000000")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EngineLoop, build_text_put_after, "buildText", nullptr, "100000")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EngineLoop, repeat_for_each_line, "eachLine", "buildText", "100000")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EngineLoop, word_3_of_line_n, "wordOfLine", "makeShortText", kWordSum)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EngineLoop, array_insert_lookup, "arrayKeys", nullptr, kKeySum)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(TclLoop, count_with_add, "countWithAdd", "1000000")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TclLoop, build_text_put_after, "buildText", "100000")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TclLoop, repeat_for_each_line, "eachLine", "100000")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TclLoop, word_3_of_line_n, "wordOfLine", kWordSum)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TclLoop, array_insert_lookup, "arrayKeys", kKeySum)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
