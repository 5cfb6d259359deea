// UUIDs: the record, its 36-character text form, the network byte order used for hashing,
// random (version 4) and name-based (version 3 MD5, version 5 SHA-1) UUIDs; and the list of
// the machine's network adapter addresses.
#pragma once

#include <cstdint>

#include "foundation/types.h"

// Fields in host byte order.
struct ZVUuid
{
    uint32_t time_low;
    uint16_t time_mid;
    uint16_t time_hi_and_version;
    uint8_t clock_seq_hi_and_reserved;
    uint8_t clock_seq_low;
    uint8_t node[6];
};

// Lower-case text, NUL-terminated, in a buffer of 37 bytes.
void ZVUuidFormat(const ZVUuid &uuid, char r_text[37]);
bool ZVUuidParse(const char *text, ZVUuid &r_uuid);
void ZVUuidToBytes(const ZVUuid &uuid, uint8_t r_bytes[16]);
void ZVUuidFromBytes(const uint8_t bytes[16], ZVUuid &r_uuid);
// False when the system's random source fails.
bool ZVUuidGenerateRandom(ZVUuid &r_uuid);
void ZVUuidGenerateMD5(const ZVUuid &name_space, const uint8_t *name, uint32_t name_length, ZVUuid &r_uuid);
void ZVUuidGenerateSHA1(const ZVUuid &name_space, const uint8_t *name, uint32_t name_length, ZVUuid &r_uuid);

// Every IPv4 and IPv6 address of every adapter, one a line, in the system's order.
bool ZVNetworkListAdapterAddresses(ZVStringRef &r_list);
