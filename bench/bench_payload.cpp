// Extracting a payload of about 200 MB of mixed files (text, incompressible noise, sparse
// binaries and many small files), made by Info-ZIP's zip at run time in a temporary folder,
// once by the archive reader (every member to its own file through the mapped archive) and
// once by unzip on the same archive.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "system/zip_archive.h"

namespace
{

// One instance, filled by ThePayload, serves all three benchmarks, so they work on the same
// archive and divide the same byte count by their times.
struct Payload
{
    std::string folder;
    std::string archive;
    uint64_t bytes = 0;  // uncompressed
};

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        abort();
    fclose(file);
}

// Made once, removed at exit.
const Payload &ThePayload()
{
    static Payload payload;
    // The archive path doubles as the "already made" mark: it stays empty until the source files
    // are written, and later calls return here.
    if (!payload.archive.empty())
        return payload;
    char folder[] = "/tmp/zv-bench-payload-XXXXXX";
    // mkdtemp writes the final name over the X's, so the template has to be a writable array and
    // not a string literal.
    if (mkdtemp(folder) == nullptr)
        abort();
    payload.folder = folder;
    std::string source = payload.folder + "/src";
    if (std::system(("mkdir -p '" + source + "/small' '" + payload.folder + "/ours/small' '" + payload.folder +
                     "/theirs'")
                        .c_str()) != 0)
        abort();

    // A fixed seed gives the same bytes in every run, as long as the blocks below keep drawing in
    // the same order.
    std::mt19937_64 random(42);
    auto add = [&](const std::string &name, const std::vector<uint8_t> &bytes) {
        WriteFile(source + "/" + name, bytes);
        payload.bytes += bytes.size();
    };
    static const char *const kWords[] = {"install", "payload", "member", "folder", "the", "of", "stack", "card"};
    for (int i = 0; i < 40; i++)  // 80 MB of text
    {
        std::vector<uint8_t> text;
        // The size is tested before a whole word and its separator go in, so a file can end up to
        // 7 bytes over 2 MB: 2,097,151 + 7 + 1 = 2,097,159.
        while (text.size() < (2u << 20))
        {
            const char *word = kWords[random() % 8];
            text.insert(text.end(), word, word + strlen(word));
            text.push_back(random() % 12 == 0 ? '\n' : ' ');
        }
        add("text" + std::to_string(i) + ".txt", text);
    }
    for (int i = 0; i < 20; i++)  // 60 MB of noise
    {
        std::vector<uint8_t> noise(3u << 20);
        for (uint8_t &b : noise)
            b = uint8_t(random());
        add("noise" + std::to_string(i) + ".bin", noise);
    }
    for (int i = 0; i < 10; i++)  // 40 MB of sparse binaries
    {
        std::vector<uint8_t> sparse(4u << 20, 0);
        // Steps of 1 to 64 bytes average 32.5, so about 129,000 of the 4,194,304 bytes are written
        // and the rest stay zero.
        for (size_t at = 0; at < sparse.size(); at += 1 + random() % 64)
            sparse[at] = uint8_t(random());
        add("sparse" + std::to_string(i) + ".so", sparse);
    }
    for (int i = 0; i < 2000; i++)  // 20 MB of small files
    {
        std::vector<uint8_t> small(10240);
        // Every third byte is random and the others follow a 17-letter cycle: offsets 0 to 4 give
        // random, 'b', 'c', random, 'e'.
        for (size_t at = 0; at < small.size(); at++)
            small[at] = uint8_t(at % 3 == 0 ? random() : 'a' + at % 17);
        add("small/file" + std::to_string(i) + ".dat", small);
    }
    payload.archive = payload.folder + "/payload.zip";
    // Zipping from inside the source folder keeps member names relative, such as small/file0.dat,
    // which both extractors append to their own target. The archive lies one level up, so it does
    // not take itself in.
    if (std::system(("cd '" + source + "' && zip -q -r ../payload.zip .").c_str()) != 0)
        abort();
    // Registered after the static payload was constructed, so at exit it runs before that object's
    // destructor and can still read the folder name.
    atexit([] { std::system(("rm -rf '" + ThePayload().folder + "'").c_str()); });
    return payload;
}

void BM_ExtractPayload(benchmark::State &state)
{
    // The first call builds the payload, which takes long; here it stays outside the timed loop.
    const Payload &payload = ThePayload();
    static bool initialized = ZVFoundationInitialize();
    const uint8_t *bytes;
    uint32_t size;
    ZVZipArchive *archive;
    if (!initialized || !ZVMapFileReadOnly(payload.archive.c_str(), bytes, size) ||
        !ZVZipArchiveOpen(bytes, size, archive))
    {
        state.SkipWithError("the payload cannot be opened");
        return;
    }
    // The callback below captures nothing, so its state travels through the void pointer. The
    // target ends in a slash because member names are appended directly.
    struct Context
    {
        ZVZipArchive *archive;
        std::string target;
        bool failed;
    } context = {archive, payload.folder + "/ours/", false};
    for (auto _ : state)
    {
        ZVZipArchiveListMembers(
            archive,
            [](void *c, ZVStringRef name) {
                Context &context = *static_cast<Context *>(c);
                uint32_t length = ZVStringGetLength(name);
                std::string text(length, '\0');
                ZVStringGetNativeChars(name, 0, length, reinterpret_cast<char_t *>(text.data()));
                if (text.empty() || text.back() == '/')
                    return true;  // folders are made beforehand
                if (!ZVZipArchiveExtractToFile(context.archive, name, (context.target + text).c_str(), nullptr, nullptr))
                    context.failed = true;
                return !context.failed;
            },
            &context);
        // SkipWithError does not leave the loop by itself, hence the break; the archive is still
        // closed and unmapped below.
        if (context.failed)
        {
            state.SkipWithError("a member failed to extract");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload.bytes));
    // The archive was opened over the mapped bytes, so it is closed before the mapping goes.
    ZVZipArchiveClose(archive);
    ZVUnmapFileReadOnly();
}

// The same members inflated and checked with nothing written, to tell the reader's own cost
// from the file system's.
void BM_InflatePayload(benchmark::State &state)
{
    const Payload &payload = ThePayload();
    static bool initialized = ZVFoundationInitialize();
    const uint8_t *bytes;
    uint32_t size;
    ZVZipArchive *archive;
    if (!initialized || !ZVMapFileReadOnly(payload.archive.c_str(), bytes, size) ||
        !ZVZipArchiveOpen(bytes, size, archive))
    {
        state.SkipWithError("the payload cannot be opened");
        return;
    }
    bool failed = false;
    // After a failure the flag stays set, so the remaining iterations do no work and the error is
    // reported once the loop has ended.
    for (auto _ : state)
        for (uint32_t i = 0; i < archive->member_count && !failed; i++)
            failed = !ZVZipArchiveExtractMember(
                archive, archive->members[i].name,
                [](void *, const uint8_t *, uint32_t, uint32_t, uint32_t) { return true; }, nullptr);
    if (failed)
        state.SkipWithError("a member failed to extract");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload.bytes));
    ZVZipArchiveClose(archive);
    ZVUnmapFileReadOnly();
}

void BM_Unzip(benchmark::State &state)
{
    const Payload &payload = ThePayload();
    // With -o unzip overwrites without asking; the second and third iterations find the files of
    // the first, and a prompt would stall the run.
    std::string command = "unzip -o -q '" + payload.archive + "' -d '" + payload.folder + "/theirs'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("unzip failed");
            break;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload.bytes));
}

// Wall time is needed for a fair comparison, since unzip works in a child process whose CPU time
// is not the benchmark thread's.
BENCHMARK(BM_ExtractPayload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_InflatePayload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
