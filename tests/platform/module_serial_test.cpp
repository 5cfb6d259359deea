// Modules, judged by the system's own maths library, and serial ports, judged through a
// pseudo-terminal, whose far side plays the device.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/module.h"
#include "platform/serial.h"
#include "scratch.h"

using ModuleTest = ScratchFolder;

TEST_F(ModuleTest, LoadsByNameAndPathAndFindsSymbols)
{
    ZVPlatformModule *module = nullptr;
    ASSERT_TRUE(ZVPlatformModuleLoad("libm.so.6", module));
    void *address = nullptr;
    ASSERT_TRUE(ZVPlatformModuleFindSymbol(module, "cos", address));
    EXPECT_EQ(reinterpret_cast<double (*)(double)>(address)(0.0), 1.0);
    EXPECT_FALSE(ZVPlatformModuleFindSymbol(module, "zv_no_such_symbol", address));
    EXPECT_EQ(errno, ENOENT);
    ZVPlatformModuleUnload(module);

    EXPECT_FALSE(ZVPlatformModuleLoad(Path("missing.so").c_str(), module));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(ZVPlatformModuleLoad("libzv-no-such-module.so", module));
    EXPECT_EQ(errno, ENOENT);
    WriteWholeFile(Path("text.so"), "not a module");
    EXPECT_FALSE(ZVPlatformModuleLoad(Path("text.so").c_str(), module));
    EXPECT_EQ(errno, ENOEXEC);
}

// A pseudo-terminal: the test holds the device's far side, the port opens the near one.
class SerialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        far_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(far_, 0);
        ASSERT_EQ(grantpt(far_), 0);
        ASSERT_EQ(unlockpt(far_), 0);
        near_ = ptsname(far_);
        // The far side echoes nothing and changes nothing.
        struct termios raw;
        ASSERT_EQ(tcgetattr(far_, &raw), 0);
        cfmakeraw(&raw);
        ASSERT_EQ(tcsetattr(far_, TCSANOW, &raw), 0);
    }
    void TearDown() override { close(far_); }
    int far_ = -1;
    std::string near_;
};

TEST_F(SerialTest, SettingsRoundTripAndReadsReturnAtOnce)
{
    ZVPlatformHandle port, second;
    ASSERT_TRUE(ZVPlatformSerialOpen(near_.c_str(), port));
    EXPECT_FALSE(ZVPlatformSerialOpen(near_.c_str(), second));
    EXPECT_EQ(errno, EBUSY);

    // A pseudo-terminal carries any rate and stop bits but always 8 data bits without parity:
    // it refuses the rest as a real port refuses what it cannot do, and keeps what it had.
    struct Case { ZVPlatformSerialSettings settings; bool taken; };
    static const Case kCases[] = {
        {{9600, 'N', 8, 1}, true},
        {{115200, 'N', 8, 2}, true},
        {{300, 'N', 8, 1}, true},
        {{19200, 'E', 7, 1}, false},
        {{4800, 'O', 8, 2}, false},
        {{4800, 'M', 8, 1}, false},
        {{4800, 'N', 5, 1}, false},
        {{12345, 'N', 8, 1}, false},
        {{9600, 'X', 8, 1}, false},
        {{9600, 'N', 9, 1}, false},
        {{9600, 'N', 8, 3}, false},
    };
    ZVPlatformSerialSettings last = {};
    for (const Case &c : kCases)
    {
        const ZVPlatformSerialSettings &s = c.settings;
        EXPECT_EQ(ZVPlatformSerialSetSettings(port, s), c.taken) << s.baud << s.parity;
        ZVPlatformSerialSettings got;
        ASSERT_TRUE(ZVPlatformSerialGetSettings(port, got));
        const ZVPlatformSerialSettings &want = c.taken ? s : last;
        EXPECT_EQ(got.baud, want.baud);
        EXPECT_EQ(got.parity, want.parity);
        EXPECT_EQ(got.data_bits, want.data_bits);
        EXPECT_EQ(got.stop_bits, want.stop_bits);
        if (c.taken)
            last = s;
        else
            EXPECT_EQ(errno, EINVAL);
    }
    ASSERT_TRUE(ZVPlatformSerialSetSettings(port, {9600, 'N', 8, 1}));

    // Nothing has arrived: the read returns at once with nothing.
    char buffer[16];
    uint64_t got = 99;
    ASSERT_TRUE(ZVPlatformFileRead(port, buffer, sizeof buffer, got));
    EXPECT_EQ(got, 0u);
    // Bytes pass unchanged both ways (raw: no line-end translation).
    ASSERT_EQ(write(far_, "a\r\nb\x03", 5), 5);
    ASSERT_TRUE(ZVPlatformFileRead(port, buffer, sizeof buffer, got));
    EXPECT_EQ(std::string(buffer, got), "a\r\nb\x03");
    uint64_t written;
    ASSERT_TRUE(ZVPlatformFileWrite(port, "x\n", 2, written));
    EXPECT_TRUE(ZVPlatformFileFlush(port));
    ASSERT_EQ(read(far_, buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "x\n");
    ZVPlatformFileClose(port);

    EXPECT_FALSE(ZVPlatformSerialOpen("/dev/null", port));
    EXPECT_EQ(errno, ENOTTY);
}
