// Serial ports over termios: raw mode, reads that return at once with what has arrived, and
// the line settings as rate, parity, data bits and stop bits.
#include "platform/serial.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Turns plain serial settings into termios flags and back, on a descriptor that open hands to the
// caller. Opening locks the device before touching its line, then makes it raw, but leaves the
// rate it had; the caller picks that with the set method afterwards. Setting builds on the port's
// current state, applies the result, and reads it back through the get method to learn what the
// driver really took. Both directions share one rate table, and failures are told through errno.
struct BaudRate
{
    uint32_t baud;
    speed_t speed;
};

// The B constants are codes, not numbers to calculate with, so a rate needs a row here to be set
// or reported. Rates and codes are each listed once, which lets the table be searched from either
// side.
static const BaudRate kBaudRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// Exact match only: 9601 gives false and leaves r_speed unwritten, so callers must test the result
// before using it.
static bool SpeedFor(uint32_t baud, speed_t &r_speed)
{
    for (const BaudRate &rate : kBaudRates)
        if (rate.baud == baud)
        {
            r_speed = rate.speed;
            return true;
        }
    return false;
}

// 0 means the port runs at a rate outside the table. SpeedFor refuses 0, so such a reading cannot
// be passed back as a setting.
static uint32_t BaudFor(speed_t speed)
{
    for (const BaudRate &rate : kBaudRates)
        if (rate.speed == speed)
            return rate.baud;
    return 0;
}

bool ZVPlatformSerialOpen(const char *path, ZVPlatformHandle &r_handle)
{
    // Without O_NONBLOCK the open could wait for a carrier that never comes.
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int cause = 0;
    struct termios settings;
    // The lock comes before any change, so a port in use by another holder keeps its line
    // settings. LOCK_NB makes a held lock fail at once with EWOULDBLOCK, told to the caller as
    // EBUSY.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        cause = errno == EWOULDBLOCK ? EBUSY : errno;
    else if (tcgetattr(fd, &settings) != 0)
        cause = errno;
    else
    {
        cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        // With both at 0 a read returns what is there, or 0 bytes when nothing is. That makes
        // O_NONBLOCK needless after the open; it is cleared below, so an empty read is not an
        // EAGAIN failure and writes can wait for room.
        settings.c_cc[VMIN] = 0;
        settings.c_cc[VTIME] = 0;
        int status = fcntl(fd, F_GETFL);
        if (tcsetattr(fd, TCSANOW, &settings) != 0 || status < 0 ||
            fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
            cause = errno;
    }
    if (cause != 0)
    {
        // Closing also drops the lock. It may change errno, hence the saved cause is put back
        // after it.
        close(fd);
        errno = cause;
        return false;
    }
    // Other openers of the device (without this layer) are kept out too, where the driver
    // allows it.
    ioctl(fd, TIOCEXCL);
    r_handle = fd;
    return true;
}

bool ZVPlatformSerialGetSettings(ZVPlatformHandle handle, ZVPlatformSerialSettings &r_settings)
{
    struct termios settings;
    if (tcgetattr(handle, &settings) != 0)
        return false;
    r_settings.baud = BaudFor(cfgetospeed(&settings));
    // PARODD and CMSPAR count only while PARENB is set. PARENB with PARODD reads as 'O'; adding
    // CMSPAR makes the same pair 'M'.
    if ((settings.c_cflag & PARENB) == 0)
        r_settings.parity = 'N';
    else if (settings.c_cflag & CMSPAR)
        r_settings.parity = (settings.c_cflag & PARODD) ? 'M' : 'S';
    else
        r_settings.parity = (settings.c_cflag & PARODD) ? 'O' : 'E';
    switch (settings.c_cflag & CSIZE)
    {
    case CS5: r_settings.data_bits = 5; break;
    case CS6: r_settings.data_bits = 6; break;
    case CS7: r_settings.data_bits = 7; break;
    default: r_settings.data_bits = 8; break;
    }
    r_settings.stop_bits = (settings.c_cflag & CSTOPB) ? 2 : 1;
    return true;
}

bool ZVPlatformSerialSetSettings(ZVPlatformHandle handle, const ZVPlatformSerialSettings &settings)
{
    speed_t speed;
    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // All fields are checked before the port is touched, and the data bits also because they index
    // kSizes below.
    if (!SpeedFor(settings.baud, speed) || settings.data_bits < 5 || settings.data_bits > 8 ||
        (settings.stop_bits != 1 && settings.stop_bits != 2))
    {
        errno = EINVAL;
        return false;
    }
    tcflag_t parity;
    switch (settings.parity)
    {
    case 'N': parity = 0; break;
    case 'E': parity = PARENB; break;
    case 'O': parity = PARENB | PARODD; break;
    case 'M': parity = PARENB | PARODD | CMSPAR; break;
    case 'S': parity = PARENB | CMSPAR; break;
    default: errno = EINVAL; return false;
    }
    struct termios line, before;
    if (tcgetattr(handle, &line) != 0)
        return false;
    before = line;
    // Old bits must go first, since the size is a field of several bits: CS7 put over a leftover
    // CS6 would read as CS8.
    line.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    // For 7 data bits, 'E' and 2 stop bits this adds kSizes[2], which is CS7, then PARENB and
    // CSTOPB.
    line.c_cflag |= kSizes[settings.data_bits - 5] | parity | (settings.stop_bits == 2 ? CSTOPB : 0);
    // Parity is checked on input whenever the line carries it.
    if (parity != 0)
        line.c_iflag |= INPCK;
    else
        line.c_iflag &= ~tcflag_t(INPCK);
    if (cfsetispeed(&line, speed) != 0 || cfsetospeed(&line, speed) != 0)
        return false;
    // tcsetattr succeeds when any part was taken; the port must have taken all of it, or it
    // goes back to what it had.
    ZVPlatformSerialSettings taken;
    if (tcsetattr(handle, TCSANOW, &line) == 0 && ZVPlatformSerialGetSettings(handle, taken) &&
        taken.baud == settings.baud && taken.parity == settings.parity &&
        taken.data_bits == settings.data_bits && taken.stop_bits == settings.stop_bits)
        return true;
    // The old settings are put back before errno is set, because this call may change errno
    // itself.
    tcsetattr(handle, TCSANOW, &before);
    errno = EINVAL;
    return false;
}
