// UUIDs and the adapter address list (getifaddrs).
#include "system/uuid.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>

#include "foundation/foundation.h"
#include "system/digest.h"

// Converts UUIDs between a record of host-order integers, 36-character text and 16 big-endian
// bytes, and makes new ones from random bytes or from a hashed name. The name-based generators
// turn the namespace into bytes, hash it followed by the name, read the digest back through the
// byte conversion and finally stamp the version and variant bits. The functions keep no state
// between calls. The adapter listing at the end is independent of the UUID code.
void ZVUuidFormat(const ZVUuid &uuid, char r_text[37])
{
    snprintf(r_text, 37, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", (unsigned long)uuid.time_low,
             uuid.time_mid, uuid.time_hi_and_version, uuid.clock_seq_hi_and_reserved, uuid.clock_seq_low,
             uuid.node[0], uuid.node[1], uuid.node[2], uuid.node[3], uuid.node[4], uuid.node[5]);
}

// Expects characters already checked as hex digits, and at most eight of them, so the value fits
// 32 bits. OR-ing 0x20 lowers a letter's case: "1F" gives 1, then 1 * 16 + 15 = 31.
static uint32_t HexAt(const char *text, uint32_t start, uint32_t digits)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < digits; i++)
    {
        char c = text[start + i];
        value = value * 16 + uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

// Accepts either letter case but no braces or surrounding spaces. The record is written only after
// the whole text has passed, so a failed parse leaves it unchanged.
bool ZVUuidParse(const char *text, ZVUuid &r_uuid)
{
    if (text == nullptr || strlen(text) != 36)
        return false;
    for (uint32_t i = 0; i < 36; i++)
    {
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !isxdigit((unsigned char)text[i]))
            return false;
    }
    r_uuid.time_low = HexAt(text, 0, 8);
    r_uuid.time_mid = uint16_t(HexAt(text, 9, 4));
    r_uuid.time_hi_and_version = uint16_t(HexAt(text, 14, 4));
    // The fourth group covers two one-byte fields: "8a3f" gives 0x8a for the first and 0x3f for
    // the second.
    uint32_t clock = HexAt(text, 19, 4);
    r_uuid.clock_seq_hi_and_reserved = uint8_t(clock >> 8);
    r_uuid.clock_seq_low = uint8_t(clock);
    for (uint32_t i = 0; i < 6; i++)
        r_uuid.node[i] = uint8_t(HexAt(text, 24 + 2 * i, 2));
    return true;
}

// Shifts rather than a plain copy of the record put the high byte first whatever the host's byte
// order, so a name hashes to the same UUID on every machine.
void ZVUuidToBytes(const ZVUuid &uuid, uint8_t r_bytes[16])
{
    r_bytes[0] = uint8_t(uuid.time_low >> 24);
    r_bytes[1] = uint8_t(uuid.time_low >> 16);
    r_bytes[2] = uint8_t(uuid.time_low >> 8);
    r_bytes[3] = uint8_t(uuid.time_low);
    r_bytes[4] = uint8_t(uuid.time_mid >> 8);
    r_bytes[5] = uint8_t(uuid.time_mid);
    r_bytes[6] = uint8_t(uuid.time_hi_and_version >> 8);
    r_bytes[7] = uint8_t(uuid.time_hi_and_version);
    r_bytes[8] = uuid.clock_seq_hi_and_reserved;
    r_bytes[9] = uuid.clock_seq_low;
    memcpy(r_bytes + 10, uuid.node, 6);
}

void ZVUuidFromBytes(const uint8_t bytes[16], ZVUuid &r_uuid)
{
    r_uuid.time_low = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    r_uuid.time_mid = uint16_t(bytes[4] << 8 | bytes[5]);
    r_uuid.time_hi_and_version = uint16_t(bytes[6] << 8 | bytes[7]);
    r_uuid.clock_seq_hi_and_reserved = bytes[8];
    r_uuid.clock_seq_low = bytes[9];
    memcpy(r_uuid.node, bytes + 10, 6);
}

// Overwrites the top four bits with the version and the top two clock bits with binary 10. For
// version 4, 0xABCD becomes 0x4BCD, and a clock byte of 0xFF becomes 0xBF.
static void SetVersion(ZVUuid &x_uuid, uint16_t version)
{
    x_uuid.time_hi_and_version = uint16_t((x_uuid.time_hi_and_version & 0x0FFF) | (version << 12));
    x_uuid.clock_seq_hi_and_reserved = uint8_t((x_uuid.clock_seq_hi_and_reserved & 0x3F) | 0x80);
}

bool ZVUuidGenerateRandom(ZVUuid &r_uuid)
{
    uint8_t bytes[16];
    size_t got = 0;
    while (got < sizeof bytes)
    {
        // The call may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what it has got.
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    // The bytes go into the record as they come; their order does not matter for randomness.
    memcpy(&r_uuid, bytes, sizeof bytes);
    SetVersion(r_uuid, 4);
    return true;
}

void ZVUuidGenerateMD5(const ZVUuid &name_space, const uint8_t *name, uint32_t name_length, ZVUuid &r_uuid)
{
    uint8_t space[16], digest[kZVMD5DigestLength];
    ZVUuidToBytes(name_space, space);
    ZVMD5Context context;
    ZVMD5Init(&context);
    ZVMD5Update(&context, space, 16);
    // The digest takes signed lengths; a long name goes in pieces.
    while (name_length > 0)
    {
        // A length of 0x90000000 is hashed as two pieces of 0x40000000 and one of 0x10000000.
        uint32_t piece = name_length > 0x40000000 ? 0x40000000 : name_length;
        ZVMD5Update(&context, name, int32_t(piece));
        name += piece;
        name_length -= piece;
    }
    ZVMD5Final(&context, digest);
    // An MD5 digest is exactly 16 bytes, so all of it is used before the version bits replace six
    // of them.
    ZVUuidFromBytes(digest, r_uuid);
    SetVersion(r_uuid, 3);
}

void ZVUuidGenerateSHA1(const ZVUuid &name_space, const uint8_t *name, uint32_t name_length, ZVUuid &r_uuid)
{
    uint8_t space[16], digest[kZVSHA1DigestLength];
    ZVUuidToBytes(name_space, space);
    ZVSHA1Context context;
    ZVSHA1Init(&context);
    ZVSHA1Update(&context, space, 16);
    ZVSHA1Update(&context, name, name_length);
    ZVSHA1Final(&context, digest);
    // SHA-1 yields 20 bytes; the conversion reads the first 16 and the last four are dropped.
    ZVUuidFromBytes(digest, r_uuid);
    SetVersion(r_uuid, 5);
}

bool ZVNetworkListAdapterAddresses(ZVStringRef &r_list)
{
    ZVListRef list;
    if (!ZVListCreateMutable('\n', list))
        return false;
    bool added = true;
    struct ifaddrs *addresses = nullptr;
    // Without an answer from the system there are no adapters to list.
    if (getifaddrs(&addresses) == 0)
    {
        // A failed append ends the loop through its condition, not by a return, so the system's
        // list is still freed below.
        for (struct ifaddrs *entry = addresses; added && entry != nullptr; entry = entry->ifa_next)
        {
            // An interface without an address has a null pointer here, which must be skipped
            // before the family is read.
            if (entry->ifa_addr == nullptr)
                continue;
            char text[INET6_ADDRSTRLEN];
            const void *address;
            int family = entry->ifa_addr->sa_family;
            if (family == AF_INET)
                address = &reinterpret_cast<struct sockaddr_in *>(entry->ifa_addr)->sin_addr;
            else if (family == AF_INET6)
                address = &reinterpret_cast<struct sockaddr_in6 *>(entry->ifa_addr)->sin6_addr;
            else
                continue;
            // The buffer size fits the longest IPv6 text and therefore IPv4 too. Only the bare
            // address is passed, so no IPv6 scope suffix appears.
            if (inet_ntop(family, address, text, sizeof text) == nullptr)
                continue;
            added = ZVListAppendFormat(list, "%s", text);
        }
        freeifaddrs(addresses);
    }
    if (!added)
    {
        ZVValueRelease(list);
        return false;
    }
    return ZVListCopyAsStringAndRelease(list, r_list);
}
