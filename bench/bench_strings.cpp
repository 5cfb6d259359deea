// Search and replace over a 1 MB text in native and UTF-16 storage, and insertion and lookup of
// 1,000,000 keys in an array.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/foundation.h"

namespace
{

// The length is counted in UTF-16 units, 1,048,576 of them. The three text benchmarks report their
// rate from this number for either storage, so the native and UTF-16 rows compare characters
// handled rather than memory read.
constexpr uint32_t kTextLength = 1 << 20;
constexpr uint32_t kKeyCount = 1000000;

// About 1 MB of lower-case words separated by spaces, with "needle" near the end.
std::u16string MakeText()
{
    // The fixed seed gives the same text on every run, so timings of different runs can be
    // compared. Taking remainders of the raw output keeps this true across standard libraries,
    // whose distribution classes may differ.
    std::mt19937 random(42);
    std::u16string text;
    // A pass adds at most 8 letters and a space, and the last one starts at 17 or more below the
    // limit, so the text ends at least 8 short of kTextLength. The 6 letters of "needle" therefore
    // fit, and the resize only pads with 2 to 10 dots and never cuts the word off.
    while (text.size() < kTextLength - 16)
    {
        int length = 2 + random() % 7;
        for (int i = 0; i < length; i++)
            text.push_back(char16_t('a' + random() % 26));
        text.push_back(u' ');
    }
    text += u"needle";
    text.resize(kTextLength, u'.');
    return text;
}

// Returns a string that the caller must release. The text is plain ASCII, so the UTF-16 form is
// built by appending to a string created as Unicode; ZVStringCopyAndRelease then gives up that
// mutable string, and only the frozen one is left to release.
ZVStringRef MakeString(const std::u16string &text, bool unicode)
{
    ZVStringRef string = nullptr;
    if (!unicode)
    {
        ZVStringCreateWithChars(reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size()), string);
        return string;
    }
    ZVStringCreateMutableUnicode(0, string);
    ZVStringAppendChars(string, reinterpret_cast<const unichar_t *>(text.data()), uint32_t(text.size()));
    ZVStringRef frozen = nullptr;
    ZVStringCopyAndRelease(string, frozen);
    return frozen;
}

ZVStringRef Literal(const char *text)
{
    ZVStringRef string = nullptr;
    ZVStringCreateWithCString(text, string);
    return string;
}

// Arguments: storage (0 native, 1 UTF-16), comparison options.
void BM_Find(benchmark::State &state)
{
    ZVStringRef text = MakeString(MakeText(), state.range(0) != 0);
    // The needle is in upper case and the text in lower case, so the options decide whether it
    // matches. A search that respects case reads to the end without a hit; one that ignores it can
    // match the planted word, which starts 8 to 16 characters before the end. Both cover nearly
    // the whole text, which the byte count below relies on.
    ZVStringRef needle = Literal("NEEDLE");
    ZVStringCompareOptions options = ZVStringCompareOptions(state.range(1));
    for (auto _ : state)
    {
        ZVRange found;
        bool hit = ZVStringFind(text, 0, UINT32_MAX, needle, options, found);
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTextLength);
    ZVValueRelease(needle);
    ZVValueRelease(text);
}
BENCHMARK(BM_Find)->Args({0, 0})->Args({0, 3})->Args({1, 0})->Args({1, 3})->Args({1, 2})->Unit(benchmark::kMillisecond);

// Takes the same two arguments as BM_Find. "ab" turns up by chance inside the random words, about
// a thousand times (some 700,000 letter pairs, one in 676 matching), so handling hits is part of
// the cost here.
void BM_CountOccurrences(benchmark::State &state)
{
    ZVStringRef text = MakeString(MakeText(), state.range(0) != 0);
    ZVStringRef pattern = Literal("ab");
    ZVStringCompareOptions options = ZVStringCompareOptions(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(ZVStringCountOccurrences(text, 0, UINT32_MAX, pattern, options));
    state.SetBytesProcessed(int64_t(state.iterations()) * kTextLength);
    ZVValueRelease(pattern);
    ZVValueRelease(text);
}
BENCHMARK(BM_CountOccurrences)->Args({0, 0})->Args({0, 3})->Args({1, 0})->Args({1, 3})->Unit(benchmark::kMillisecond);

// Replaces every "ab" by "XYZ" in a fresh mutable copy of the text.
void BM_FindAndReplace(benchmark::State &state)
{
    ZVStringRef text = MakeString(MakeText(), state.range(0) != 0);
    ZVStringRef pattern = Literal("ab"), replacement = Literal("XYZ");
    ZVStringCompareOptions options = ZVStringCompareOptions(state.range(1));
    for (auto _ : state)
    {
        // The replacement changes the string in place and leaves no "ab" behind, so a second pass
        // over the same copy would find nothing to do. Making and releasing each copy stays
        // outside the timing. Each hit makes the text one character longer, so moving text is
        // measured too.
        state.PauseTiming();
        ZVStringRef copy = nullptr;
        ZVStringMutableCopySubstring(text, 0, UINT32_MAX, copy);
        state.ResumeTiming();
        ZVStringFindAndReplace(copy, pattern, replacement, options);
        state.PauseTiming();
        ZVValueRelease(copy);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kTextLength);
    ZVValueRelease(pattern);
    ZVValueRelease(replacement);
    ZVValueRelease(text);
}
BENCHMARK(BM_FindAndReplace)->Args({0, 0})->Args({0, 3})->Args({1, 0})->Args({1, 3})->Unit(benchmark::kMillisecond);

// Builds the names "key0" to "key999999" on the first call and hands out the same vector
// afterwards. The vector owns one reference to each name until main releases them. Both array
// benchmarks call this before their timed loops, so creating names is not measured.
std::vector<ZVNameRef> &Keys()
{
    static std::vector<ZVNameRef> keys;
    if (keys.empty())
    {
        keys.reserve(kKeyCount);
        for (uint32_t i = 0; i < kKeyCount; i++)
        {
            std::string text = "key" + std::to_string(i);
            ZVNameRef name = nullptr;
            ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>(text.data()), uint32_t(text.size()), name);
            keys.push_back(name);
        }
    }
    return keys;
}

// Each pass starts from an empty array, so the time includes its growth to a million elements.
// Releasing the full array is left out.
void BM_ArrayInsert(benchmark::State &state)
{
    std::vector<ZVNameRef> &keys = Keys();
    for (auto _ : state)
    {
        ZVArrayRef array = nullptr;
        ZVArrayCreateMutable(array);
        for (ZVNameRef key : keys)
            ZVArrayStoreElement(array, false, key, ZVTrue);
        state.PauseTiming();
        ZVValueRelease(array);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kKeyCount);
}
BENCHMARK(BM_ArrayInsert)->Unit(benchmark::kMillisecond);

// Argument: case-sensitive lookups.
void BM_ArrayLookup(benchmark::State &state)
{
    std::vector<ZVNameRef> &keys = Keys();
    ZVArrayRef array = nullptr;
    ZVArrayCreateMutable(array);
    for (ZVNameRef key : keys)
        ZVArrayStoreElement(array, false, key, ZVTrue);
    // The array is filled once, before the timing, and every key looked up was stored in it, so
    // only successful look-ups are measured.
    bool case_sensitive = state.range(0) != 0;
    for (auto _ : state)
    {
        uint32_t found = 0;
        for (ZVNameRef key : keys)
        {
            ZVValueRef value;
            found += ZVArrayFetchElement(array, case_sensitive, key, value);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kKeyCount);
    ZVValueRelease(array);
}
BENCHMARK(BM_ArrayLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

// The library must run before any benchmark creates a value. The names are released before it is
// finalized, and Keys() must not be used after that loop, since the vector still holds the old
// pointers.
int main(int argc, char **argv)
{
    if (!ZVFoundationInitialize())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (ZVNameRef key : Keys())
        ZVValueRelease(key);
    ZVFoundationFinalize();
    return 0;
}
