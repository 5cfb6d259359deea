// A sound named by URL, played by a script in the built engine: the engine loads the URL through
// its URL routines (here a "getURL" handler that fetches it over a socket from Python's HTTP
// server) and plays what it gives; sox says the output holds the served file's samples. A URL
// that gives nothing plays nothing and says so in the result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/process.h"
#include "net/peer.h"
#include "support/python_judge.h"

namespace
{
const char kServer[] = "import functools, http.server\n"
                       "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
                       "    def log_message(self, *args): pass\n"
                       "handler = functools.partial(Quiet, directory=sys.argv[1])\n"
                       "server = http.server.HTTPServer(('127.0.0.1', 0), handler)\n"
                       "report(server.server_address[1])\n"
                       "server.serve_forever()\n";

// The handler answers the body of a reply with status 200, else nothing.
const char kScript[] =
    "on startUp\n"
    "  play \"http://127.0.0.1:@PORT@/missing.wav\"\n"
    "  put \"missing:\" & the result\n"
    "  play \"http://127.0.0.1:@PORT@/tone.wav\"\n"
    "  put \"tone:\" & the result\n"
    "end startUp\n"
    "on getURL pUrl\n"
    "  put numToChar(13) & numToChar(10) into tEnd\n"
    "  set the itemDelimiter to \"/\"\n"
    "  put item 3 of pUrl into tHost\n"
    "  open socket to tHost\n"
    "  write \"GET /\" & (item 4 to -1 of pUrl) && \"HTTP/1.0\" & tEnd & tEnd to socket tHost\n"
    "  read from socket tHost for 10000000\n"
    "  put it into tReply\n"
    "  close socket tHost\n"
    "  if word 2 of tReply is not \"200\" then return empty with url empty\n"
    "  return empty with url (char offset(tEnd & tEnd, tReply) + 4 to -1 of tReply)\n"
    "end getURL\n"
    "on playStopped pName\n"
    "  put \"stopped\" && pName\n"
    "  quit 0\n"
    "end playStopped\n";

const char kJudge[] = R"PY(
import subprocess, sys
def info(path): return [subprocess.run(['soxi', f, path], capture_output=True, text=True).stdout.strip() for f in ('-r', '-c', '-s')]
def samples(path): return subprocess.run(['sox', path, '-t', 's16', '-'], capture_output=True).stdout
print(info(sys.argv[1]) == info(sys.argv[2]), samples(sys.argv[1]) == samples(sys.argv[2]), len(samples(sys.argv[2])))
)PY";

TEST(SoundUrlTest, ASoundNamedByUrlIsLoadedAndPlayed)
{
    char name[] = "/tmp/zv-sound-url-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    // Every byte value appears in the samples of the noise, so a byte the loading lost shows.
    ASSERT_EQ(system(("sox -n -r 8000 -c 1 -b 16 " + folder + "/tone.wav synth 0.3 whitenoise vol 0.9").c_str()), 0);
    Peer server(kServer, {folder});
    std::string port = server.Line();
    ASSERT_FALSE(port.empty());
    std::string script = kScript;
    for (size_t at; (at = script.find("@PORT@")) != std::string::npos;)
        script.replace(at, 6, port);
    std::string program = PackScriptProject(folder, script, "");
    Outcome outcome = RunProgram(program, {"-ui"}, folder,
                                 {.seconds = 30,
                                  .extra_env = {"ZOVALIN_SOUND_SINK=wavenc ! filesink location=" + folder +
                                                "/played.wav"}});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "missing:no data in audioClip\ntone:\nstopped tone.wav\n") << outcome.err;
    std::vector<std::string> judged = RunPython(kJudge, {folder + "/tone.wav", folder + "/played.wav"});
    EXPECT_EQ(judged, std::vector<std::string>{"True True 4800"});
    RemoveTree(folder);
}
} // namespace
