// zv-pack: makes an installer from a copy of the engine executable by giving it the sections
// ".project" (the capsule) and ".payload" (the ZIP archive), each a little-endian length word
// that counts itself followed by the bytes. The engine finds them through its file's section
// headers, so the program headers are left alone: the data and a new section-name table and
// section-header table are appended to the file, and a section the engine already has is
// pointed at its new data (and no longer loaded).
//
//   zv-pack ENGINE OUTPUT [--project CAPSULE | --project-side-file] [--payload ZIP]
//
// --project-side-file gives ".project" the length word -1: the capsule is then read from
// "OUTPUT.dat".
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{

constexpr size_t kHeaderSize = 64;
constexpr size_t kSectionHeaderSize = 64;

uint16_t Get16(const std::vector<uint8_t> &b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

uint32_t Get32(const std::vector<uint8_t> &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint64_t Get64(const std::vector<uint8_t> &b, size_t at) { return Get32(b, at) | uint64_t(Get32(b, at + 4)) << 32; }

void Put16(std::vector<uint8_t> &b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = uint8_t(v >> (8 * i));
}

void Put64(std::vector<uint8_t> &b, size_t at, uint64_t v)
{
    Put32(b, at, uint32_t(v));
    Put32(b, at + 4, uint32_t(v >> 32));
}

void Align(std::vector<uint8_t> &b, size_t alignment) { b.resize((b.size() + alignment - 1) / alignment * alignment, 0); }

bool ReadFile(const char *path, std::vector<uint8_t> &r_bytes)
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

// A section's content: the length word (the whole content's size, or -1) and the bytes.
bool MakeSection(const std::vector<uint8_t> &bytes, bool side_file, std::vector<uint8_t> &r_content)
{
    r_content.assign(4, 0);
    if (side_file)
    {
        Put32(r_content, 0, 0xFFFFFFFFu);
        return true;
    }
    // A length word at or above 2^31 reads as negative, the side-file mark.
    if (bytes.size() > 0x7FFFFFFFu - 4)
        return false;
    Put32(r_content, 0, uint32_t(bytes.size() + 4));
    r_content.insert(r_content.end(), bytes.begin(), bytes.end());
    return true;
}

struct Addition
{
    const char *name;
    std::vector<uint8_t> content;
};

bool Pack(std::vector<uint8_t> &file, std::vector<Addition> &additions)
{
    if (file.size() < kHeaderSize || memcmp(file.data(), "\x7F" "ELF", 4) != 0 || file[4] != 2 || file[5] != 1)
    {
        fprintf(stderr, "zv-pack: not a 64-bit little-endian ELF file\n");
        return false;
    }
    uint64_t table = Get64(file, 0x28);
    uint16_t entry_size = Get16(file, 0x3A);
    uint16_t count = Get16(file, 0x3C);
    uint16_t names_index = Get16(file, 0x3E);
    // Extended section numbering (count 0 or index 0xFFFF) is not written here.
    if (entry_size != kSectionHeaderSize || count == 0 || count >= 0xFF00 || names_index >= count ||
        table > file.size() || uint64_t(count) * entry_size > file.size() - table)
    {
        fprintf(stderr, "zv-pack: unsupported section header table\n");
        return false;
    }
    std::vector<std::vector<uint8_t>> headers;
    for (uint16_t i = 0; i < count; i++)
        headers.emplace_back(file.begin() + table + i * entry_size, file.begin() + table + (i + 1) * entry_size);
    uint64_t names_offset = Get64(headers[names_index], 0x18);
    uint64_t names_size = Get64(headers[names_index], 0x20);
    if (names_offset > file.size() || names_size > file.size() - names_offset)
    {
        fprintf(stderr, "zv-pack: bad section name table\n");
        return false;
    }
    std::vector<uint8_t> names(file.begin() + names_offset, file.begin() + names_offset + names_size);

    for (Addition &addition : additions)
    {
        Align(file, 16);
        uint64_t offset = file.size();
        file.insert(file.end(), addition.content.begin(), addition.content.end());
        size_t found = headers.size();
        for (size_t i = 0; i < headers.size(); i++)
        {
            uint32_t name = Get32(headers[i], 0);
            if (name < names.size() && strncmp(reinterpret_cast<const char *>(names.data()) + name, addition.name,
                                               names.size() - name) == 0)
            {
                found = i;
                break;
            }
        }
        if (found == headers.size())
        {
            if (headers.size() >= 0xFF00)
                return false;
            std::vector<uint8_t> header(kSectionHeaderSize, 0);
            Put32(header, 0, uint32_t(names.size()));
            names.insert(names.end(), addition.name, addition.name + strlen(addition.name) + 1);
            headers.push_back(header);
        }
        std::vector<uint8_t> &header = headers[found];
        Put32(header, 4, 1);       // program data
        Put64(header, 8, 0);       // neither loaded nor written at run time
        Put64(header, 0x10, 0);    // no address
        Put64(header, 0x18, offset);
        Put64(header, 0x20, addition.content.size());
        Put32(header, 0x28, 0);
        Put32(header, 0x2C, 0);
        Put64(header, 0x30, 1);
        Put64(header, 0x38, 0);
    }

    file.insert(file.end(), names.begin(), names.end());
    Put64(headers[names_index], 0x18, file.size() - names.size());
    Put64(headers[names_index], 0x20, names.size());
    Align(file, 8);
    uint64_t new_table = file.size();
    for (const std::vector<uint8_t> &header : headers)
        file.insert(file.end(), header.begin(), header.end());
    Put64(file, 0x28, new_table);
    Put16(file, 0x3C, uint16_t(headers.size()));
    return true;
}

int Usage()
{
    fprintf(stderr, "usage: zv-pack ENGINE OUTPUT [--project CAPSULE | --project-side-file] [--payload ZIP]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return Usage();
    std::vector<Addition> additions;
    for (int i = 3; i < argc; i++)
    {
        std::string option = argv[i];
        std::vector<uint8_t> bytes;
        Addition addition;
        bool side_file = option == "--project-side-file";
        if (option == "--project" || option == "--payload")
        {
            if (i + 1 >= argc)
                return Usage();
            const char *path = argv[++i];
            if (!ReadFile(path, bytes))
            {
                fprintf(stderr, "zv-pack: cannot read %s: %s\n", path, strerror(errno));
                return 1;
            }
        }
        else if (!side_file)
            return Usage();
        addition.name = option == "--payload" ? ".payload" : ".project";
        if (!MakeSection(bytes, side_file, addition.content))
        {
            fprintf(stderr, "zv-pack: %s too large\n", addition.name);
            return 1;
        }
        additions.push_back(addition);
    }

    std::vector<uint8_t> file;
    if (!ReadFile(argv[1], file))
    {
        fprintf(stderr, "zv-pack: cannot read %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    if (!Pack(file, additions))
        return 1;

    // Written beside the target and renamed over it, so a failure leaves no half installer.
    std::string temporary = std::string(argv[2]) + ".part";
    FILE *out = fopen(temporary.c_str(), "wb");
    bool written = out != nullptr && fwrite(file.data(), 1, file.size(), out) == file.size();
    if (out != nullptr && fclose(out) != 0)
        written = false;
    if (!written || chmod(temporary.c_str(), 0755) != 0 || rename(temporary.c_str(), argv[2]) != 0)
    {
        fprintf(stderr, "zv-pack: cannot write %s\n", argv[2]);
        remove(temporary.c_str());
        return 1;
    }
    return 0;
}
