// Builds deployment capsules for the capsule and project tests: sections with big-endian
// headers and zero padding, deflated raw with a chosen number of zero bytes after the stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <zlib.h>

#include "system/digest.h"

typedef std::vector<uint8_t> Bytes;

inline Bytes BytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

inline void PutBigEndian(Bytes &bytes, uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(word >> shift));
}

// The inflated form of a capsule, section by section.
struct CapsuleBuilder
{
    Bytes inflated;

    // The header alone, short or extended as the type and length need (or as forced).
    CapsuleBuilder &Header(uint32_t type, uint32_t length, bool extended = false)
    {
        if (!extended && type <= 0x7F && length <= 0xFFFFFF)
            PutBigEndian(inflated, type << 24 | length);
        else
        {
            PutBigEndian(inflated, 0x80000000u | (type & 0x7F) << 24 | (length & 0xFFFFFF));
            PutBigEndian(inflated, (type >> 7) << 8 | length >> 24);
        }
        return *this;
    }

    CapsuleBuilder &Section(uint32_t type, const Bytes &data, bool extended = false)
    {
        Header(type, uint32_t(data.size()), extended);
        inflated.insert(inflated.end(), data.begin(), data.end());
        inflated.resize(inflated.size() + (4 - data.size() % 4) % 4, 0);
        return *this;
    }

    CapsuleBuilder &Section(uint32_t type, const std::string &text) { return Section(type, BytesOf(text)); }

    // A digest section over everything so far, optionally spoiled.
    CapsuleBuilder &Digest(bool spoiled = false)
    {
        Bytes digest(16);
        ZVMD5Digest(inflated.data(), inflated.size(), digest.data());
        if (spoiled)
            digest[7] ^= 1;
        return Section(2, digest);
    }

    CapsuleBuilder &Raw(const Bytes &bytes)
    {
        inflated.insert(inflated.end(), bytes.begin(), bytes.end());
        return *this;
    }

    // Raw deflate followed by zeros: by default 4 to 7, so the whole is in 4-byte units.
    Bytes Deflated(int zeros = -1) const
    {
        z_stream z = {};
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        Bytes out(deflateBound(&z, uLong(inflated.size())) + 16);
        z.next_in = const_cast<Bytef *>(inflated.data());
        z.avail_in = uInt(inflated.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        if (zeros < 0)
            zeros = int(4 + (4 - (out.size() + 4) % 4) % 4);
        out.resize(out.size() + size_t(zeros), 0);
        return out;
    }
};

// Bytes that do not compress, so a section's size shows in the input too.
inline Bytes NoiseBytes(size_t count, uint32_t seed)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; i++)
    {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = uint8_t(seed >> 16);
    }
    return bytes;
}

inline bool WriteBytes(const std::string &path, const Bytes &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

inline bool ReadBytes(const std::string &path, Bytes &r_bytes)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    r_bytes.clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        r_bytes.insert(r_bytes.end(), buffer, buffer + got);
    fclose(file);
    return true;
}

// A fresh temporary folder, removed by the caller's fixture.
inline std::string MakeTemporaryFolder()
{
    char pattern[] = "/tmp/zv-capsule-test-XXXXXX";
    const char *made = mkdtemp(pattern);
    return made != nullptr ? made : "";
}

inline void RemoveFolder(const std::string &folder)
{
    if (!folder.empty())
        std::system(("rm -rf '" + folder + "'").c_str());
}

// Runs a shell command; true when it exits with 0.
inline bool RunCommand(const std::string &command) { return std::system(command.c_str()) == 0; }
