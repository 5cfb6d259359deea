// zv-capsule: writes a deployment capsule, the form the embedded project takes (and the
// "<executable>.dat" side file holds). Sections are given in order on the command line:
//
//   zv-capsule OUTPUT SECTION...
//     prologue              a one-byte prologue section
//     main FILE             the main stack (type 3)
//     aux FILE              an auxiliary stack (type 6)
//     script FILE           the startup script (type 8), the file's text followed by a NUL
//     section TYPE FILE     a section of any type holding the file's bytes
//     digest                the MD5 digest of everything written before this section
//     end                   the end section
//
// Headers are big-endian, in the extended form when the type passes 127 or the length 16 MB;
// each section is padded with zeros to 4 bytes. The whole is one raw deflate stream followed by
// 4 to 7 zero bytes, so the output is a whole number of 4-byte units.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "system/digest.h"

static bool ReadFile(const char *path, std::vector<uint8_t> &r_bytes)
{
    FILE *file = fopen(path, "rb");
    if (file == nullptr)
        return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        r_bytes.insert(r_bytes.end(), buffer, buffer + got);
    bool failed = ferror(file) != 0;
    fclose(file);
    return !failed;
}

static void PutBigEndian32(std::vector<uint8_t> &bytes, uint32_t word)
{
    uint8_t b[4] = {uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)};
    bytes.insert(bytes.end(), b, b + 4);
}

static bool AddSection(std::vector<uint8_t> &capsule, uint32_t type, const std::vector<uint8_t> &data)
{
    if (data.size() > UINT32_MAX || type > 0x7FFFFFFFu)
        return false;
    uint32_t length = uint32_t(data.size());
    if (type <= 0x7F && length <= 0xFFFFFF)
        PutBigEndian32(capsule, type << 24 | length);
    else
    {
        PutBigEndian32(capsule, 0x80000000u | (type & 0x7F) << 24 | (length & 0xFFFFFF));
        PutBigEndian32(capsule, (type >> 7) << 8 | length >> 24);
    }
    capsule.insert(capsule.end(), data.begin(), data.end());
    capsule.resize(capsule.size() + (4 - length % 4) % 4, 0);
    return true;
}

static bool Deflate(const std::vector<uint8_t> &input, std::vector<uint8_t> &r_output)
{
    z_stream z = {};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    r_output.resize(deflateBound(&z, uLong(input.size())) + 16);
    z.next_in = const_cast<Bytef *>(input.data());
    z.avail_in = uInt(input.size());
    z.next_out = r_output.data();
    z.avail_out = uInt(r_output.size());
    int status = deflate(&z, Z_FINISH);
    r_output.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        return false;
    // At least 4 zero bytes follow the stream, up to a whole number of 4-byte units.
    size_t zeros = 4 + (4 - (r_output.size() + 4) % 4) % 4;
    r_output.resize(r_output.size() + zeros, 0);
    return true;
}

static int Usage()
{
    fprintf(stderr, "usage: zv-capsule OUTPUT [prologue | main FILE | aux FILE | script FILE |\n"
                    "                          section TYPE FILE | digest | end]...\n");
    return 2;
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return Usage();
    std::vector<uint8_t> capsule;
    for (int i = 2; i < argc; i++)
    {
        std::string word = argv[i];
        uint32_t type;
        std::vector<uint8_t> data;
        if (word == "prologue")
        {
            type = 1;
            data.push_back(0);
        }
        else if (word == "digest")
        {
            type = 2;
            data.resize(16);
            ZVMD5Digest(capsule.data(), capsule.size(), data.data());
        }
        else if (word == "end")
            type = 0;
        else if (word == "main" || word == "aux" || word == "script" || word == "section")
        {
            if (word == "section")
            {
                if (i + 1 >= argc)
                    return Usage();
                char *end;
                errno = 0;
                unsigned long value = strtoul(argv[++i], &end, 0);
                if (*end != '\0' || errno != 0 || value > 0x7FFFFFFFul)
                    return Usage();
                type = uint32_t(value);
            }
            else
                type = word == "main" ? 3 : word == "aux" ? 6 : 8;
            if (i + 1 >= argc)
                return Usage();
            const char *path = argv[++i];
            if (!ReadFile(path, data))
            {
                fprintf(stderr, "zv-capsule: cannot read %s: %s\n", path, strerror(errno));
                return 1;
            }
            if (word == "script")
                data.push_back(0);
        }
        else
            return Usage();
        if (!AddSection(capsule, type, data))
        {
            fprintf(stderr, "zv-capsule: section too large\n");
            return 1;
        }
    }

    std::vector<uint8_t> output;
    if (!Deflate(capsule, output))
    {
        fprintf(stderr, "zv-capsule: deflate failed\n");
        return 1;
    }
    FILE *file = fopen(argv[1], "wb");
    if (file == nullptr || fwrite(output.data(), 1, output.size(), file) != output.size() || fclose(file) != 0)
    {
        fprintf(stderr, "zv-capsule: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
