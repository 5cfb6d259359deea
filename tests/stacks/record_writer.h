// Stack files and records laid out by hand, byte by byte, in the forms of one format version:
// what the stack-file tests give the engine's loader, and what they compare its saves with. The
// writer knows the layouts itself (it calls nothing of the engine), so a reader and a writer of
// the engine that agree on a wrong layout still fail against it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace stacktest
{

// The common record's check byte: the engine's fixed mixing of the written id and flags word.
inline uint8_t RecordCheckByte(uint32_t id, uint32_t flags)
{
    uint32_t mixed = id * 2654435761u ^ flags;
    return uint8_t(mixed ^ mixed >> 8 ^ mixed >> 16 ^ mixed >> 24);
}

// What the common record of one object holds: no colours, patterns, fonts, script or optional
// appearance fields. From 2700 every record of a stack file carries its extended block.
struct RecordFields
{
    uint32_t id = 0;
    std::string name;
    uint32_t flags = 0;
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
    // One custom property of the default set; no key: no property sets.
    std::string key, value;
    // The class section of the extended block with its tag word; empty: tag 0, length 0.
    std::vector<uint8_t> section;
};

struct RecordWriter
{
    uint32_t version = 7000;
    std::vector<uint8_t> bytes;

    RecordWriter() = default;
    explicit RecordWriter(uint32_t v) : version(v) {}

    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v)
    {
        u8(uint8_t(v >> 8));
        u8(uint8_t(v));
    }
    void u32(uint32_t v)
    {
        u16(uint16_t(v >> 16));
        u16(uint16_t(v));
    }
    void i16(int16_t v) { u16(uint16_t(v)); }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void raw(const std::string &data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    void raw(const std::vector<uint8_t> &data) { bytes.insert(bytes.end(), data.begin(), data.end()); }

    // A native string: a length that counts the NUL, the bytes, the NUL.
    void native(const char *text)
    {
        uint16_t n = uint16_t(strlen(text));
        u16(uint16_t(n + 1));
        for (uint16_t i = 0; i < n; i++)
            u8(uint8_t(text[i]));
        u8(0);
    }
    // The same as a writer makes it: an empty string is the length 0 alone.
    void cstring(const std::string &text)
    {
        if (text.empty())
            u16(0);
        else
            native(text.c_str());
    }
    // A compact length below 16384 and the UTF-8 bytes.
    void compact(const std::string &text)
    {
        u16(uint16_t(text.size()));
        raw(text);
    }
    // A string in the form of the version: compact from 7000, else native.
    void text(const std::string &text)
    {
        if (version >= 7000)
            compact(text);
        else
            cstring(text);
    }
    // A 4-byte count and the bytes (sample data, movie data, PostScript text).
    void block(const std::string &data)
    {
        u32(uint32_t(data.size()));
        raw(data);
    }

    // The stack file's header, character-set byte, reserved byte and reserved string.
    void FileHead()
    {
        if (version >= 2700)
        {
            raw(std::string("TMBR") + std::to_string(version));
        }
        else
        {
            std::string head = "#!/bin/sh\n# Zovalin " + std::to_string(version / 1000) + "." +
                               std::to_string(version / 100 % 10) +
                               " stack\n# The following is not ASCII text,\n"
                               "# so now would be a good time to q out of more\f\nexec zv $0 \"$@\"\n";
            head.resize(255, '\0');
            raw(head);
        }
        u8(0);
        u8(2);
        u16(0);
    }

    // The common object record (no font block, no script, no colours or patterns).
    void Common(const RecordFields &f)
    {
        bool extended = version >= 2700;
        uint16_t word = 0;
        if (!f.key.empty())
            word |= 0x8000;
        if (extended)
            word |= 0x10;
        // Below 7000 the script goes after the optional fields whenever there is a block.
        if (extended && version < 7000)
            word |= 0x100;
        u32(f.id);
        text(f.name);
        u32(f.flags);
        u16(0); // colour presence
        u16(0); // colour count
        u16(word);
        i16(f.x);
        i16(f.y);
        u16(f.width);
        u16(f.height);
        if (version < 7000 && !f.key.empty())
        {
            // The default set in the legacy array form: one key, its value as text.
            u32(1);
            u8(uint8_t(f.key.size() + 1));
            raw(f.key);
            u8(0);
            u16(uint16_t(f.value.size()));
            raw(f.value);
        }
        if (extended)
        {
            std::vector<uint8_t> section = f.section.empty() ? std::vector<uint8_t>{0, 0, 0, 0} : f.section;
            uint32_t length = uint32_t(section.size()) + (version < 7000 ? 2 : 0);
            u32(length);
            if (version < 7000)
                u8(0); // the empty script
            raw(section);
            if (version < 7000)
                u8(0); // the closing byte
        }
        if (version >= 2700)
            u8(RecordCheckByte(f.id, f.flags));
    }

    // The custom property sets after a class record: from 7000 the default set as a record of
    // its own; below 7000 it lies in the common record and no named set follows.
    void PropSets(const RecordFields &f)
    {
        if (version < 7000 || f.key.empty())
            return;
        u8(24);
        compact("");
        u8(13); // an array whose keys are not 1..n
        u32(1);
        compact(f.key);
        u8(8); // a string
        compact(f.value);
    }
};

} // namespace stacktest
