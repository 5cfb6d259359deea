// Whole processes side by side: the built engine, packed with a script-only stack whose startUp
// does the work and quits, run with "-ui" as a child process, beside a peer program run the same
// way in the same run. Each row shows the engine's wall time and largest resident size, the
// peer's, and the ratios engine / peer. Every side runs once to warm up, then three times, and
// keeps the median time and the median of its max RSS (as GNU time gives it: the largest of the
// process and the children it waited for; of a run of several commands, the largest). Both sides
// run on the processor the program starts on; all files are made at run time in a scratch folder
// under /var/tmp, removed at exit.
//   build/release/bench/bench_processes [--benchmark_filter=patch]
// Under callgrind, one profile per process, the engine's runs among them (cmd: the packed program):
//   valgrind --tool=callgrind --trace-children=yes --trace-children-skip='*/sh,*/tclsh,*/zv-*' \
//     --callgrind-out-file=$PWD/callgrind.out.%p build/release/bench/bench_processes \
//     --benchmark_filter=startup
// The cases:
// - start-up: a startUp that only quits, against tclsh running an empty script;
// - windowed start-up: the main stack's window opened on the display and quit as it opens, against
//   wish opening its main window and exiting (only with DISPLAY set);
// - arrays: 100,000 inserts into a global array and 100,000 look-ups, then quit, so the array's
//   teardown at exit counts, against the same in Tcl with a global array;
// - negative chunk indexes on 1 MB: 200 times "char -9 to -2" and 200 times "delete the last char",
//   against "string range end-8 end-1" and "string range 0 end-1" in Tcl; the figures to read here
//   are the resident sizes;
// - a bsdiff patch of a 64 MB file applied by the binary patch routine (this program run again
//   with --apply-patch: reads base and patch, writes the new file), and by "payload patch" from a
//   script with both members stored in a payload file, against bspatch, which also decompresses
//   bzip2, alone and followed by an fsync of the new file and its folder as the engine does;
// - a payload of 20 members (96 MB made by Info-ZIP's zip) extracted from a script by "payload
//   extract" into a folder of the scratch folder (its file system is in the label), which fsyncs
//   every file and the folder, against bsdtar -xf, bsdtar -xf followed by the same fsyncs, and
//   unzip.
// Engine rows include its start-up, which the start-up row gives alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <random>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "foundation/foundation.h"
#include "system/binary_patch.h"

namespace
{

std::string s_folder;

// In one read of the file's size, so that the patch routine's child holds no more than the file.
bool ReadWhole(const std::string &path, std::string &r_bytes)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0)
        return false;
    r_bytes.resize(size_t(info.st_size));
    bool read_all = read(fd, r_bytes.data(), r_bytes.size()) == ssize_t(r_bytes.size());
    close(fd);
    return read_all;
}

bool WriteWhole(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

bool Shell(const std::string &command)
{
    if (std::system(command.c_str()) == 0)
        return true;
    fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
}

std::string Quoted(const std::string &text) { return "'" + text + "'"; }

const std::string &Folder()
{
    if (s_folder.empty())
    {
        char name[] = "/var/tmp/zv-bench-processes-XXXXXX";
        if (mkdtemp(name) == nullptr)
            abort();
        s_folder = name;
        atexit([] { std::system(("rm -rf " + Quoted(s_folder)).c_str()); });
    }
    return s_folder;
}

std::string FileSystemName(const std::string &path)
{
    struct statfs info;
    if (statfs(path.c_str(), &info) != 0)
        return "unknown";
    switch ((unsigned long)info.f_type)
    {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlayfs";
    }
    char hex[32];
    snprintf(hex, sizeof hex, "fs 0x%lx", (unsigned long)info.f_type);
    return hex;
}

// Packs a script-only main stack into a copy of the engine; the program's path.
std::string Pack(const std::string &name, const std::string &script)
{
    std::string stack = Folder() + "/" + name + ".zv", capsule = Folder() + "/" + name + ".capsule";
    std::string program = Folder() + "/" + name;
    if (!WriteWhole(stack, "script \"Bench\"\n" + script) ||
        !Shell(Quoted(ZV_TOOLS_DIR "/zv-capsule") + " " + Quoted(capsule) + " prologue main " + Quoted(stack) +
               " digest end && " + Quoted(ZV_TOOLS_DIR "/zv-pack") + " " + Quoted(ZV_ZOVALIN) + " " +
               Quoted(program) + " --project " + Quoted(capsule)))
        abort();
    return program;
}

std::string TclFile(const std::string &name, const std::string &script)
{
    std::string path = Folder() + "/" + name + ".tcl";
    if (!WriteWhole(path, script))
        abort();
    return path;
}

using Command = std::vector<std::string>;

// One side of a row: commands run one after the other as one run; what is made ready before each
// run, outside the timing; the standard output the run must give (all commands together), or a
// check made after the runs.
struct Side
{
    std::vector<Command> commands;
    std::function<bool()> prepare;
    std::string expected_out;
    std::function<bool()> check;
};

struct Measure
{
    double seconds = 0;
    double resident_mb = 0;
    std::string error;
};

// Runs one command as a child with its output in files of the scratch folder; adds its wall time
// and keeps the larger max RSS. A forked child's max RSS starts at its parent's resident size, so
// the command runs under GNU time (about 1 MB) and its figure is the one kept, not this program's.
bool RunChild(const Command &command, double &r_seconds, long &r_max_kb, std::string &r_out, std::string &r_error)
{
    std::string out_path = Folder() + "/child.out", err_path = Folder() + "/child.err";
    std::string rss_path = Folder() + "/child.rss";
    Command timed = {"/usr/bin/time", "-f", "%M", "-o", rss_path};
    timed.insert(timed.end(), command.begin(), command.end());
    std::vector<char *> args;
    for (const std::string &arg : timed)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0)
    {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(Folder().c_str()) == 0)
            execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
    {
        r_error = "could not run " + command[0];
        return false;
    }
    r_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string out, err, rss;
    ReadWhole(out_path, out);
    ReadWhole(err_path, err);
    // The figure is the last line: GNU time puts a line on a failed status before it.
    ReadWhole(rss_path, rss);
    size_t line = rss.find_last_of('\n', rss.size() >= 2 ? rss.size() - 2 : 0);
    r_max_kb = std::max(r_max_kb, atol(rss.c_str() + (line == std::string::npos ? 0 : line + 1)));
    r_out += out;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    r_error = command[0] + " failed: " + err.substr(0, 200);
    return false;
}

// A warm-up run, then three; the medians.
Measure Run(const Side &side)
{
    Measure measure;
    double times[3], sizes[3];
    for (int k = -1; k < 3; k++)
    {
        if (side.prepare && !side.prepare())
        {
            measure.error = "could not prepare the run";
            return measure;
        }
        double seconds = 0;
        long max_kb = 0;
        std::string out;
        for (const Command &command : side.commands)
            if (!RunChild(command, seconds, max_kb, out, measure.error))
                return measure;
        if (out != side.expected_out)
        {
            measure.error = "printed \"" + out.substr(0, 100) + "\", not \"" + side.expected_out + "\"";
            return measure;
        }
        if (k >= 0)
            times[k] = seconds, sizes[k] = double(max_kb) / 1024;
    }
    if (side.check && !side.check())
        measure.error = "the result is wrong";
    std::sort(times, times + 3);
    std::sort(sizes, sizes + 3);
    measure.seconds = times[1];
    measure.resident_mb = sizes[1];
    return measure;
}

// ---- the sides -------------------------------------------------------------------------------

const char *const kArrayScript = R"(on startUp
  global gA
  repeat with i = 1 to 100000
    put i into gA[i]
  end repeat
  put 0 into s
  repeat with i = 1 to 100000
    put s + gA[i] into s
  end repeat
  put s
  quit
end startUp
)";

const char *const kArrayTcl = R"(proc arrayKeys {n} {
  for {set i 1} {$i <= $n} {incr i} { set ::a($i) $i }
  set s 0
  for {set i 1} {$i <= $n} {incr i} { incr s $::a($i) }
  return $s
}
puts [arrayKeys 100000]
)";

const char *const kNegativeScript = R"(on startUp
  put "abcdefghijklmno" & return into t
  repeat 16 times
    put t after t
  end repeat
  repeat 200 times
    put char -9 to -2 of t into c
  end repeat
  repeat 200 times
    delete the last char of t
  end repeat
  put the length of t && c
  quit
end startUp
)";

const char *const kNegativeTcl = R"(proc negative {} {
  set t "abcdefghijklmno\n"
  for {set k 0} {$k < 16} {incr k} { append t $t }
  for {set k 0} {$k < 200} {incr k} { set c [string range $t end-8 end-1] }
  for {set k 0} {$k < 200} {incr k} { set t [string range $t 0 end-1] }
  return "[string length $t] $c"
}
puts [negative]
)";

std::string SelfPath()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : "";
}

// A base of 64 MB of noise and a new file with one byte in 4,096 changed and 64 bytes inserted
// after every MB; the bsdiff patch between them, the engine's plain form of it, and a payload
// with the base and the plain patch stored.
struct PatchFiles
{
    std::string base, updated, bsdiff, plain, payload;
};

const PatchFiles &ThePatchFiles()
{
    static PatchFiles files;
    if (!files.base.empty())
        return files;
    std::string folder = Folder() + "/patch";
    if (!Shell("mkdir -p " + Quoted(folder)))
        abort();
    files = {folder + "/base", folder + "/new", folder + "/patch.bsdiff", folder + "/patch", folder + "/payload.zip"};
    std::mt19937_64 random(7);
    std::string base(64u << 20, '\0'), updated;
    for (char &c : base)
        c = char(random());
    for (size_t at = 0; at < base.size(); at += 1u << 20)
    {
        std::string block = base.substr(at, 1u << 20);
        for (size_t k = 0; k < block.size(); k += 4096)
            block[k] = char(block[k] + 1);
        updated += block;
        for (int k = 0; k < 64; k++)
            updated += char(random());
    }
    if (!WriteWhole(files.base, base) || !WriteWhole(files.updated, updated) ||
        !Shell("bsdiff " + Quoted(files.base) + " " + Quoted(files.updated) + " " + Quoted(files.bsdiff) +
               " && python3 " + Quoted(ZV_SOURCE_DIR "/tests/system/bsdiff_to_patch.py") + " " +
               Quoted(files.bsdiff) + " " + Quoted(files.plain) + " && cd " + Quoted(folder) +
               " && zip -q -0 payload.zip base patch"))
        abort();
    return files;
}

// Twenty members of 96 MB in all: text, noise and sparse binaries.
struct Payload
{
    std::string archive, target;
    std::vector<std::string> members;
};

const Payload &ThePayload()
{
    static Payload payload;
    if (!payload.archive.empty())
        return payload;
    std::string source = Folder() + "/members";
    payload.archive = Folder() + "/payload.zip";
    payload.target = Folder() + "/extracted";
    if (!Shell("mkdir -p " + Quoted(source)))
        abort();
    std::mt19937_64 random(42);
    static const char *const kWords[] = {"install", "payload", "member", "folder", "the", "of", "stack", "card"};
    for (int i = 0; i < 20; i++)
    {
        std::string bytes, name;
        if (i < 8)
        {
            name = "text" + std::to_string(i) + ".txt";
            while (bytes.size() < (6u << 20))
                bytes += std::string(kWords[random() % 8]) + (random() % 12 == 0 ? '\n' : ' ');
        }
        else if (i < 14)
        {
            name = "noise" + std::to_string(i) + ".bin";
            bytes.resize(4u << 20);
            for (char &c : bytes)
                c = char(random());
        }
        else
        {
            name = "sparse" + std::to_string(i) + ".so";
            bytes.assign(4u << 20, '\0');
            for (size_t at = 0; at < bytes.size(); at += 1 + random() % 64)
                bytes[at] = char(random());
        }
        if (!WriteWhole(source + "/" + name, bytes))
            abort();
        payload.members.push_back(name);
    }
    if (!Shell("cd " + Quoted(source) + " && zip -q ../payload.zip *"))
        abort();
    return payload;
}

// An empty target folder, with the writes of the run before on disk.
bool EmptyTarget()
{
    const Payload &payload = ThePayload();
    return Shell("rm -rf " + Quoted(payload.target) + " && mkdir " + Quoted(payload.target) + " && sync -f " +
                 Quoted(Folder()));
}

// Every member extracted, byte for byte.
bool CheckExtracted()
{
    const Payload &payload = ThePayload();
    for (const std::string &member : payload.members)
        if (!Shell("cmp -s " + Quoted(Folder() + "/members/" + member) + " " + Quoted(payload.target + "/" + member)))
            return false;
    return true;
}

std::string PatchTarget() { return Folder() + "/patched"; }

bool RemovePatchTarget() { return unlink(PatchTarget().c_str()) == 0 || errno == ENOENT; }

bool CheckPatched() { return Shell("cmp -s " + Quoted(ThePatchFiles().updated) + " " + Quoted(PatchTarget())); }

Command SyncFiles(const std::vector<std::string> &files, const std::string &folder)
{
    Command command = {"sync"};
    command.insert(command.end(), files.begin(), files.end());
    command.push_back(folder);
    return command;
}

// The sides by name, each made when a row first needs it.
Side MakeSide(const std::string &name)
{
    if (name == "engine_startup")
        return {{{Pack("startup", "on startUp\n  quit\nend startUp\n"), "-ui"}}};
    if (name == "tclsh_empty")
        return {{{"tclsh", TclFile("empty", "")}}};
    // The main stack's window opened on the display, then quit as it opens.
    if (name == "engine_window")
        return {{{Pack("window", "on openStack\n  quit\nend openStack\n")}}};
    if (name == "wish_window")
        return {{{"wish", TclFile("window", "update\nexit\n")}}};
    if (name == "engine_arrays")
        return {{{Pack("arrays", kArrayScript), "-ui"}}, nullptr, "5000050000\n"};
    if (name == "tclsh_arrays")
        return {{{"tclsh", TclFile("arrays", kArrayTcl)}}, nullptr, "5000050000\n"};
    if (name == "engine_negative")
        return {{{Pack("negative", kNegativeScript), "-ui"}}, nullptr, "1048376 hijklmno\n"};
    if (name == "tclsh_negative")
        return {{{"tclsh", TclFile("negative", kNegativeTcl)}}, nullptr, "1048376 hijklmno\n"};

    if (name == "engine_patch_routine")
    {
        const PatchFiles &files = ThePatchFiles();
        return {{{SelfPath(), "--apply-patch", files.base, files.plain, PatchTarget()}}, RemovePatchTarget, "",
                CheckPatched};
    }
    if (name == "engine_payload_patch")
    {
        std::string script = "on startUp\n  _internal payload open \"" + ThePatchFiles().payload +
                             "\"\n  _internal payload patch \"patch\" to \"base\" into \"" + PatchTarget() +
                             "\"\n  put \"patched\" & the result\n  quit\nend startUp\n";
        return {{{Pack("payload_patch", script), "-ui"}}, RemovePatchTarget, "patched\n", CheckPatched};
    }
    if (name == "bspatch" || name == "bspatch_fsync")
    {
        const PatchFiles &files = ThePatchFiles();
        Side side = {{{"bspatch", files.base, PatchTarget(), files.bsdiff}}, RemovePatchTarget, "", CheckPatched};
        if (name == "bspatch_fsync")
            side.commands.push_back(SyncFiles({PatchTarget()}, Folder()));
        return side;
    }

    const Payload &payload = ThePayload();
    if (name == "engine_extract")
    {
        std::string script = "on startUp\n  _internal payload open \"" + payload.archive +
                             "\"\n  _internal payload list\n  put it into tNames\n"
                             "  set the itemDelimiter to numToChar(4)\n"
                             "  repeat for each item m in tNames\n"
                             "    _internal payload extract m to \"" + payload.target + "/\" & m\n"
                             "    if the result is not empty then put the result\n"
                             "  end repeat\n  _internal payload close\n"
                             "  put the number of items of tNames\n  quit\nend startUp\n";
        return {{{Pack("extract", script), "-ui"}}, EmptyTarget, "20\n", CheckExtracted};
    }
    if (name == "bsdtar" || name == "bsdtar_fsync")
    {
        Side side = {{{"bsdtar", "-xf", payload.archive, "-C", payload.target}}, EmptyTarget, "", CheckExtracted};
        std::vector<std::string> files;
        for (const std::string &member : payload.members)
            files.push_back(payload.target + "/" + member);
        if (name == "bsdtar_fsync")
            side.commands.push_back(SyncFiles(files, payload.target));
        return side;
    }
    if (name == "unzip")
        return {{{"unzip", "-q", "-o", payload.archive, "-d", payload.target}}, EmptyTarget, "", CheckExtracted};
    abort();
}

const Measure &Measured(const std::string &name)
{
    static std::map<std::string, Measure> measured;
    auto found = measured.find(name);
    if (found == measured.end())
        found = measured.emplace(name, Run(MakeSide(name))).first;
    return found->second;
}

struct Row
{
    const char *name;
    const char *engine;
    const char *peer;
};

const Row kRows[] = {
    // Start-up to quit under -ui, against tclsh reading an empty script.
    {"startup_quit/vs_tclsh_empty", "engine_startup", "tclsh_empty"},
    // Start-up with the main stack's window on the display (DISPLAY) to quit, against wish showing
    // its main window and exiting.
    {"window_startup_quit/vs_wish", "engine_window", "wish_window"},
    // 100,000 inserts and look-ups in a global array, and the exit that frees it; Tcl the same.
    {"array_100k_with_exit/vs_tclsh", "engine_arrays", "tclsh_arrays"},
    // char -9 to -2 and delete the last char of 1 MB: time and peak memory; Tcl's string range.
    {"negative_chunks_1mb/vs_tclsh", "engine_negative", "tclsh_negative"},
    // The patch routine on 64 MB files, against bspatch (unsynced, then with the engine's fsyncs).
    {"patch_64mb_routine/vs_bspatch", "engine_patch_routine", "bspatch"},
    {"patch_64mb_routine/vs_bspatch_fsync", "engine_patch_routine", "bspatch_fsync"},
    // The same patch by "payload patch" from a script, base and patch read from a payload.
    {"patch_64mb_payload_script/vs_bspatch", "engine_payload_patch", "bspatch"},
    {"patch_64mb_payload_script/vs_bspatch_fsync", "engine_payload_patch", "bspatch_fsync"},
    // 20 members by "payload extract", every file synced, against bsdtar (unsynced, synced), unzip.
    {"extract_20_members/vs_bsdtar", "engine_extract", "bsdtar"},
    {"extract_20_members/vs_bsdtar_fsync", "engine_extract", "bsdtar_fsync"},
    {"extract_20_members/vs_unzip", "engine_extract", "unzip"},
};

void RunRow(benchmark::State &state, const Row &row)
{
    if (std::string(row.engine) == "engine_window" && getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no display: set DISPLAY (an Xvfb's will do)");
        return;
    }
    const Measure &engine = Measured(row.engine);
    const Measure &peer = Measured(row.peer);
    for (auto _ : state)
        state.SetIterationTime(engine.seconds);
    if (!engine.error.empty() || !peer.error.empty())
    {
        std::string error = engine.error.empty() ? row.peer + (": " + peer.error) : row.engine + (": " + engine.error);
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["peer_ms"] = peer.seconds * 1e3;
    state.counters["ratio"] = engine.seconds / peer.seconds;
    state.counters["engine_MB"] = engine.resident_mb;
    state.counters["peer_MB"] = peer.resident_mb;
    state.counters["MB_ratio"] = engine.resident_mb / peer.resident_mb;
    std::string label = row.peer;
    if (std::string(row.engine) == "engine_extract")
        label += " on " + FileSystemName(ThePayload().target);
    state.SetLabel(label);
}

// The patch routine alone, as a child: the base and the patch read whole, the new file written
// through the routine's file output.
int ApplyPatch(const char *base_path, const char *patch_path, const char *target)
{
    std::string base, patch;
    if (!ZVFoundationInitialize() || !ReadWhole(base_path, base) || !ReadWhole(patch_path, patch))
        return 1;
    ZVBinaryPatchMemoryInput base_input(reinterpret_cast<const uint8_t *>(base.data()), uint32_t(base.size()));
    ZVBinaryPatchMemoryInput patch_input(reinterpret_cast<const uint8_t *>(patch.data()), uint32_t(patch.size()));
    ZVBinaryPatchFileOutput output(target);
    return ZVBinaryPatchApply(patch_input, base_input, output) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::string(argv[1]) == "--apply-patch")
        return ApplyPatch(argv[2], argv[3], argv[4]);
    // As in the loop suite, everything runs on one processor; the children inherit the mask.
    cpu_set_t one;
    CPU_ZERO(&one);
    int cpu = sched_getcpu();
    CPU_SET(cpu >= 0 ? cpu : 0, &one);
    sched_setaffinity(0, sizeof one, &one);
    for (const Row &row : kRows)
        benchmark::RegisterBenchmark(row.name, [&row](benchmark::State &state) { RunRow(state, row); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
