// Benchmarks of the value library's hot paths: creating and releasing values (through the free
// lists), strings from C text, and parsing and printing numbers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "foundation/foundation.h"

namespace {

// The library runs for the whole program.
struct Library
{
    Library()
    {
        if (!ZVFoundationInitialize())
            abort();
    }
    ~Library() { ZVFoundationFinalize(); }
};
// Constructed before main and destroyed after it, so the library is up for every benchmark
// although BENCHMARK_MAIN leaves no room for set-up code of its own.
static Library s_library;

// Only one number is alive at a time, so each release can hand its storage to the next creation;
// the batch benchmark below is the contrast.
void BM_NumberCreateRelease(benchmark::State &state)
{
    int32_t i = 0;
    for (auto _ : state)
    {
        ZVNumberRef n;
        if (!ZVNumberCreateWithInteger(i++, n))
            abort();
        ZVValueRelease(n);
    }
}
BENCHMARK(BM_NumberCreateRelease);

// Many values alive at once: more than a free list holds.
void BM_NumberCreateReleaseBatch(benchmark::State &state)
{
    const int64_t batch = state.range(0);
    std::vector<ZVNumberRef> numbers(size_t(batch), nullptr);
    for (auto _ : state)
    {
        // The whole batch is created before the first release, so up to 1024 numbers are alive
        // together. The item count makes the rates for 16 and 1024 comparable per value.
        for (int64_t i = 0; i < batch; i++)
            if (!ZVNumberCreateWithReal(double(i), numbers[size_t(i)]))
                abort();
        for (ZVNumberRef n : numbers)
            ZVValueRelease(n);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_NumberCreateReleaseBatch)->Arg(16)->Arg(1024);

void BM_DataCreateRelease(benchmark::State &state)
{
    // All 32 bytes are passed; the 29 after the listed three are zero.
    static const uint8_t kBytes[32] = {1, 2, 3};
    for (auto _ : state)
    {
        ZVDataRef d;
        if (!ZVDataCreateWithBytes(kBytes, sizeof kBytes, d))
            abort();
        ZVValueRelease(d);
    }
}
BENCHMARK(BM_DataCreateRelease);

void BM_StringCreateWithCString(benchmark::State &state)
{
    // The argument is an index into this table, so the DenseRange below must change with it. The
    // texts are 1, 11 and 56 characters long.
    static const char *kTexts[] = {"x", "hello world", "The quick brown fox jumps over the lazy dog, twice over."};
    const char *text = kTexts[state.range(0)];
    for (auto _ : state)
    {
        ZVStringRef s;
        if (!ZVStringCreateWithCString(text, s))
            abort();
        ZVValueRelease(s);
    }
}
BENCHMARK(BM_StringCreateWithCString)->DenseRange(0, 2);

void BM_NumberParse(benchmark::State &state)
{
    // One text for each form of number: a short integer, the lowest 32-bit integer, a decimal
    // fraction, an exponent and hexadecimal. The DenseRange below must cover exactly these
    // indexes. The string is made once, so only parsing and releasing the result are timed.
    static const char *kTexts[] = {"12345", "-2147483648", "3.14159265358979", "6.02214076e23", "0x1F2E3D"};
    const char *text = kTexts[state.range(0)];
    ZVStringRef s;
    if (!ZVStringCreateWithCString(text, s))
        abort();
    for (auto _ : state)
    {
        ZVNumberRef n;
        if (!ZVNumberParseString(s, n))
            abort();
        ZVValueRelease(n);
    }
    ZVValueRelease(s);
    state.SetLabel(text);
}
BENCHMARK(BM_NumberParse)->DenseRange(0, 4);

void BM_NumberFormat(benchmark::State &state)
{
    ZVNumberRef n;
    // Argument 0 prints an integer and 1 a real, to time the two kinds of number separately.
    bool made = state.range(0) == 0 ? ZVNumberCreateWithInteger(-123456, n) : ZVNumberCreateWithReal(3.14159265358979, n);
    if (!made)
        abort();
    for (auto _ : state)
    {
        ZVStringRef d;
        if (!ZVNumberCopyDescription(n, d))
            abort();
        ZVValueRelease(d);
    }
    ZVValueRelease(n);
    state.SetLabel(state.range(0) == 0 ? "integer" : "real");
}
BENCHMARK(BM_NumberFormat)->Arg(0)->Arg(1);

void BM_ValueInter(benchmark::State &state)
{
    ZVStringRef s;
    if (!ZVStringCreateWithCString("an interned text", s))
        abort();
    // This first result is held until the loop ends, so each pass asks for a value that is already
    // there. Without it, releasing u could drop the last reference, and the passes would time
    // making the entry again.
    ZVValueRef kept;
    if (!ZVValueInter(reinterpret_cast<ZVValueRef>(s), kept))
        abort();
    for (auto _ : state)
    {
        ZVValueRef u;
        if (!ZVValueInter(reinterpret_cast<ZVValueRef>(s), u))
            abort();
        ZVValueRelease(u);
    }
    ZVValueRelease(kept);
    ZVValueRelease(s);
}
BENCHMARK(BM_ValueInter);

} // namespace

BENCHMARK_MAIN();
