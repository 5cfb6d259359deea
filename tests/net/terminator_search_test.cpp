// The search for a read's terminator as bytes arrive in pieces: it goes on where it stopped, so
// bytes already searched are never searched again. After each arrival that does not complete
// the read, every byte no terminator can still start in is overwritten with copies of the
// terminator; a search that went back to the start would find those and end the read early.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/socket.h"

namespace
{
struct SearchCase
{
    const char *name;
    std::string terminator;
    uint32_t occurrences;
    std::vector<std::string> arrivals;
};

const SearchCase kSearchCases[] = {
    {"SplitPair", "\r\n", 1, {"abc", "def\r", "\nrest"}},
    {"SecondOccurrence", "END", 2, {"xxEN", "Dyy", "E", "NDzz"}},
    {"ThirdLineFeed", "\n", 3, {"a\nb", "c", "d\n", "\ne"}},
    {"LongTerminatorOverThreeArrivals", "<<>>", 1, {"a<", "<", ">", ">b"}},
    {"NearMissesFirst", "abab", 1, {"abx", "aba", "xab", "abab"}},
    {"NeverComes", "\r\n", 1, {"aaaa", "bbbb\r", "cccc"}},
};

// Where the read of the whole stream ends: after the occurrence-th terminator; 0 when it never does.
uint32_t Expected(const SearchCase &test)
{
    std::string stream;
    for (const std::string &arrival : test.arrivals)
        stream += arrival;
    size_t start = 0;
    for (uint32_t seen = 0; seen < test.occurrences; seen++)
    {
        size_t found = stream.find(test.terminator, start);
        if (found == std::string::npos)
            return 0;
        start = found + test.terminator.size();
    }
    return uint32_t(start);
}

TEST(TerminatorSearch, BytesAlreadySearchedAreNotSearchedAgain)
{
    for (const SearchCase &test : kSearchCases)
    {
        SCOPED_TRACE(test.name);
        std::string terminator = test.terminator;
        ZVSocketReadRequest request;
        request.terminator = terminator.data();
        request.terminator_length = uint32_t(terminator.size());
        request.occurrences = test.occurrences;
        std::vector<uint8_t> bytes(256);
        ZVSocket socket;
        socket.handle = 0; // open: the end of what has come is not the end of the stream
        socket.buffer = bytes.data();
        socket.capacity = uint32_t(bytes.size());
        socket.reads = &request;
        bool complete = false;
        for (const std::string &arrival : test.arrivals)
        {
            ASSERT_FALSE(complete) << "ended before every arrival";
            memcpy(socket.buffer + socket.length, arrival.data(), arrival.size());
            socket.length += uint32_t(arrival.size());
            complete = ZVSocketFirstReadIsComplete(&socket);
            // A terminator can still start only in its length less one of the last bytes.
            uint32_t searched = socket.length + 1 > terminator.size() ? socket.length + 1 - uint32_t(terminator.size()) : 0;
            for (uint32_t i = 0; !complete && i < searched; i++)
                socket.buffer[i] = uint8_t(terminator[i % terminator.size()]);
        }
        uint32_t expected = Expected(test);
        EXPECT_EQ(complete, expected != 0);
        if (complete)
            EXPECT_EQ(request.count, expected);
        socket.reads = nullptr;
        socket.buffer = nullptr;
        socket.handle = kZVPlatformNoHandle;
    }
}
} // namespace
