// The payload archive reader, judged on archives made by real tools (Info-ZIP's zip, Python's
// zipfile with and without data descriptors, bsdtar) and on small archives made here and then
// damaged one field at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "foundation/foundation.h"
#include "system/zip_archive.h"

namespace
{

typedef std::vector<uint8_t> Bytes;

Bytes ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

std::string Text(ZVStringRef string)
{
    uint32_t length = ZVStringGetLength(string);
    std::string text(length, '\0');
    ZVStringGetNativeChars(string, 0, length, reinterpret_cast<char_t *>(text.data()));
    return text;
}

// A string value for the length of one statement.
class Name
{
public:
    explicit Name(const char *text) { EXPECT_TRUE(ZVStringCreateWithCString(text, m_string)); }
    ~Name() { ZVValueRelease(m_string); }
    operator ZVStringRef() const { return m_string; }

private:
    ZVStringRef m_string = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Archives assembled here: one member per entry, with the exact fields wanted.

struct Member
{
    std::string name;
    Bytes data;
    uint16_t method = 8;  // 0 stored, 8 deflated; another value stores the bytes as they are
};

void Put16(Bytes &out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(Bytes &out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Set32(Bytes &out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out[at + i] = uint8_t(value >> (8 * i));
}

Bytes Deflate(const Bytes &data)
{
    z_stream stream = {};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef *>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Where the fields of one member lie in an assembled archive, for damaging them.
struct Layout
{
    std::vector<size_t> local;      // offset of each local header
    std::vector<size_t> directory;  // offset of each directory entry
    size_t end = 0;                 // offset of the end record
};

Bytes Assemble(const std::vector<Member> &members, Layout *layout = nullptr, const std::string &comment = "")
{
    Bytes archive, directory;
    Layout l;
    for (const Member &m : members)
    {
        Bytes stored = m.method == 8 ? Deflate(m.data) : m.data;
        uint32_t crc = uint32_t(crc32(0, m.data.data(), uInt(m.data.size())));
        size_t local = archive.size();
        l.local.push_back(local);
        Put32(archive, 0x04034b50);
        Put16(archive, 20);
        Put16(archive, 0);
        Put16(archive, m.method);
        Put32(archive, 0);
        Put32(archive, crc);
        Put32(archive, uint32_t(stored.size()));
        Put32(archive, uint32_t(m.data.size()));
        Put16(archive, uint32_t(m.name.size()));
        Put16(archive, 0);
        archive.insert(archive.end(), m.name.begin(), m.name.end());
        archive.insert(archive.end(), stored.begin(), stored.end());

        l.directory.push_back(directory.size());
        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, m.method);
        Put32(directory, 0);
        Put32(directory, crc);
        Put32(directory, uint32_t(stored.size()));
        Put32(directory, uint32_t(m.data.size()));
        Put16(directory, uint32_t(m.name.size()));
        Put32(directory, 0);  // extra and comment lengths
        Put32(directory, 0);  // disk number, internal attributes
        Put32(directory, 0);  // external attributes
        Put32(directory, uint32_t(local));
        directory.insert(directory.end(), m.name.begin(), m.name.end());
    }
    size_t directory_offset = archive.size();
    for (size_t &d : l.directory)
        d += directory_offset;
    archive.insert(archive.end(), directory.begin(), directory.end());
    l.end = archive.size();
    Put32(archive, 0x06054b50);
    Put32(archive, 0);
    Put16(archive, uint32_t(members.size()));
    Put16(archive, uint32_t(members.size()));
    Put32(archive, uint32_t(directory.size()));
    Put32(archive, uint32_t(directory_offset));
    Put16(archive, uint32_t(comment.size()));
    archive.insert(archive.end(), comment.begin(), comment.end());
    if (layout != nullptr)
        *layout = l;
    return archive;
}

Bytes Pattern(size_t length, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(length);
    for (size_t i = 0; i < length; i++)
        bytes[i] = uint8_t(random() % 7 + 'a');  // compressible, not trivial
    return bytes;
}

// ---------------------------------------------------------------------------------------------

class ZipArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ZVFoundationInitialize());
        char folder[] = "/tmp/zv-zip-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        ZVZipArchiveClose(m_archive);
        ZVUnmapFileReadOnly();
        std::system(("rm -rf '" + m_folder + "'").c_str());
        ZVFoundationFinalize();
    }

    // Opens the bytes, which the archive keeps reading, so they are held by the fixture.
    bool Open(const Bytes &bytes)
    {
        ZVZipArchiveClose(m_archive);
        m_archive = nullptr;
        m_bytes = bytes;
        return ZVZipArchiveOpen(m_bytes.data(), uint32_t(m_bytes.size()), m_archive);
    }

    std::vector<std::string> List()
    {
        std::vector<std::string> names;
        EXPECT_TRUE(ZVZipArchiveListMembers(
            m_archive,
            [](void *context, ZVStringRef name) {
                static_cast<std::vector<std::string> *>(context)->push_back(Text(name));
                return true;
            },
            &names));
        return names;
    }

    bool Extract(const char *name, Bytes &r_bytes)
    {
        uint8_t *bytes = nullptr;
        uint32_t size = 0;
        if (!ZVZipArchiveExtractToMemory(m_archive, Name(name), bytes, size))
            return false;
        r_bytes.assign(bytes, bytes + size);
        free(bytes);
        return true;
    }

    // What the consumer saw: the bytes in order, and whether offsets and totals were right.
    struct Delivery
    {
        Bytes bytes;
        bool in_order = true;
        uint32_t chunks = 0;
        uint32_t stop_after = 0;  // chunks; 0 never stops
    };

    bool ExtractMember(const char *name, Delivery &delivery)
    {
        return ZVZipArchiveExtractMember(
            m_archive, Name(name),
            [](void *context, const uint8_t *bytes, uint32_t count, uint32_t offset, uint32_t total) {
                Delivery &d = *static_cast<Delivery *>(context);
                d.in_order = d.in_order && offset == d.bytes.size() && uint64_t(offset) + count <= total;
                d.bytes.insert(d.bytes.end(), bytes, bytes + count);
                d.chunks++;
                return d.stop_after == 0 || d.chunks < d.stop_after;
            },
            &delivery);
    }

    int Shell(const std::string &command) { return std::system(("cd '" + m_folder + "' && " + command).c_str()); }

    std::string m_folder;
    Bytes m_bytes;
    ZVZipArchive *m_archive = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Archives made by real tools

// Source files of every kind: empty, one byte, text, incompressible, a long run, in folders,
// with a one-letter name.
const std::map<std::string, Bytes> &SourceFiles()
{
    static std::map<std::string, Bytes> files;
    if (files.empty())
    {
        std::mt19937 random(7);
        Bytes noise(300000);
        for (uint8_t &b : noise)
            b = uint8_t(random());
        std::string text;
        for (int i = 0; i < 20000; i++)
            text += "line " + std::to_string(i) + " of the manifest\n";
        files["manifest.txt"] = Bytes(text.begin(), text.end());
        files["empty"] = {};
        files["a"] = {'x'};
        files["bin/noise.bin"] = noise;
        files["bin/zeros.bin"] = Bytes(1 << 20, 0);
        files["docs/deep/Read Me.TXT"] = Pattern(70000, 3);
    }
    return files;
}

struct ToolCase
{
    const char *what;
    const char *command;  // run in a folder holding the source files; makes out.zip
};

const ToolCase kToolCases[] = {
    {"Info-ZIP zip, deflated", "zip -q -r -X ../out.zip . && mv ../out.zip ."},
    {"Info-ZIP zip, extra fields kept", "zip -q -r ../out.zip . && mv ../out.zip ."},
    {"Info-ZIP zip, stored", "zip -q -r -0 ../out.zip . && mv ../out.zip ."},
    {"Info-ZIP zip from a pipe (data descriptors)",
     "find . -type f | LC_ALL=C sort | zip -q -@ - > ../out.zip && mv ../out.zip ."},
    {"bsdtar", "bsdtar --format zip -cf ../out.zip * && mv ../out.zip ."},
    {"bsdtar, stored", "bsdtar --format zip --options zip:compression=store -cf ../out.zip * && mv ../out.zip ."},
    {"Python zipfile, seekable",
     "python3 -c \"import zipfile,os\n"
     "with zipfile.ZipFile('../out.zip','w',zipfile.ZIP_DEFLATED) as z:\n"
     " [z.write(os.path.join(r,f),os.path.relpath(os.path.join(r,f),'.')) for r,_,fs in os.walk('.') for f in sorted(fs)]\n"
     "\" && mv ../out.zip ."},
    {"Python zipfile, not seekable (data descriptors)",
     "python3 -c \"import zipfile,os,sys\n"
     "class W:\n"
     " def __init__(s,f): s.f=f; s.n=0\n"
     " def write(s,b): s.n+=len(b); return s.f.write(b)\n"
     " def tell(s): raise OSError\n"
     " def flush(s): s.f.flush()\n"
     "with open('../out.zip','wb') as o:\n"
     " with zipfile.ZipFile(W(o),'w',zipfile.ZIP_DEFLATED) as z:\n"
     "  [z.write(os.path.join(r,f),os.path.relpath(os.path.join(r,f),'.')) for r,_,fs in os.walk('.') for f in sorted(fs)]\n"
     "\" && mv ../out.zip ."},
};

TEST_F(ZipArchiveTest, ArchivesOfRealToolsReadAsPythonSeesThem)
{
    for (const ToolCase &tool : kToolCases)
    {
        SCOPED_TRACE(tool.what);
        std::string sources = m_folder + "/src";
        ASSERT_EQ(Shell("rm -rf src && mkdir -p src/bin src/docs/deep"), 0);
        for (const auto &[name, data] : SourceFiles())
            WriteFile(sources + "/" + name, data);
        ASSERT_EQ(Shell("cd src && " + std::string(tool.command)), 0);

        // Python's view of the archive: name, CRC-32, compressed and uncompressed sizes, in
        // directory order.
        std::string listing = m_folder + "/listing";
        ASSERT_EQ(Shell("python3 -c \"import zipfile\n"
                        "for i in zipfile.ZipFile('src/out.zip').infolist(): print(i.filename, i.CRC, "
                        "i.compress_size, i.file_size, sep='|')\" > listing"),
                  0);
        std::ifstream in(listing);
        std::vector<std::string> expected_names;
        std::vector<ZVZipMemberDescription> expected;
        for (std::string line; std::getline(in, line);)
        {
            size_t a = line.find('|'), b = line.find('|', a + 1), c = line.find('|', b + 1);
            expected_names.push_back(line.substr(0, a));
            expected.push_back({uint32_t(std::stoul(line.substr(a + 1, b - a - 1))),
                                uint32_t(std::stoul(line.substr(b + 1, c - b - 1))),
                                uint32_t(std::stoul(line.substr(c + 1))), 0});
        }

        const uint8_t *bytes;
        uint32_t size;
        ASSERT_TRUE(ZVMapFileReadOnly((sources + "/out.zip").c_str(), bytes, size));
        ZVZipArchiveClose(m_archive);
        ASSERT_TRUE(ZVZipArchiveOpen(bytes, size, m_archive)) << ZVZipGetLastError();
        ASSERT_EQ(List(), expected_names);

        size_t files = 0;
        for (size_t i = 0; i < expected_names.size(); i++)
        {
            const std::string &name = expected_names[i];
            ZVZipMemberDescription description;
            ASSERT_TRUE(ZVZipArchiveDescribeMember(m_archive, Name(name.c_str()), description)) << name;
            EXPECT_EQ(description.crc32, expected[i].crc32) << name;
            EXPECT_EQ(description.compressed_size, expected[i].compressed_size) << name;
            EXPECT_EQ(description.uncompressed_size, expected[i].uncompressed_size) << name;
            EXPECT_EQ(description.reserved, 0u);
            if (name.back() == '/')
                continue;  // a folder entry
            auto source = SourceFiles().find(name.substr(name.compare(0, 2, "./") == 0 ? 2 : 0));
            ASSERT_NE(source, SourceFiles().end()) << name;
            files++;
            Bytes data;
            ASSERT_TRUE(Extract(name.c_str(), data)) << name << " error " << ZVZipGetLastError();
            EXPECT_TRUE(data == source->second) << name;
        }
        EXPECT_EQ(files, SourceFiles().size());
        ZVZipArchiveClose(m_archive);
        m_archive = nullptr;
        ZVUnmapFileReadOnly();
    }
}

// Python's zipfile with one-letter names and no extra fields: the directory of n entries is
// 47 n bytes, less than 48 n.
TEST_F(ZipArchiveTest, ShortNamesWithoutExtraFields)
{
    ASSERT_EQ(Shell("python3 -c \"import zipfile\n"
                    "with zipfile.ZipFile('short.zip','w') as z:\n"
                    " [z.writestr(c, c*3) for c in 'abcdefgh']\""),
              0);
    ASSERT_TRUE(Open(ReadFile(m_folder + "/short.zip"))) << ZVZipGetLastError();
    EXPECT_EQ(List(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    Bytes data;
    ASSERT_TRUE(Extract("e", data));
    EXPECT_EQ(data, (Bytes{'e', 'e', 'e'}));
}

// ---------------------------------------------------------------------------------------------
// Opening

TEST_F(ZipArchiveTest, OpenRefusesArchivesWithoutAnAcceptableEndRecord)
{
    EXPECT_FALSE(Open({}));
    EXPECT_EQ(ZVZipGetLastError(), kZVZipErrorEmpty);

    // Shorter than an end record: nothing before the start is looked at (the sanitizer build
    // sees every byte read).
    for (size_t size = 1; size < 22; size++)
    {
        Bytes only(size, 0);
        memcpy(only.data(), "PK\5\6", size < 4 ? size : 4);
        EXPECT_FALSE(Open(only)) << size;
        EXPECT_EQ(ZVZipGetLastError(), kZVZipErrorNoEndRecord) << size;
    }

    // Only an end record: its directory offset cannot lie before it.
    Bytes empty = Assemble({});
    ASSERT_EQ(empty.size(), 22u);
    EXPECT_FALSE(Open(empty));
    EXPECT_EQ(ZVZipGetLastError(), kZVZipErrorNoEndRecord);

    // Every prefix of a real archive fails cleanly or opens.
    Bytes archive = Assemble({{"one", Pattern(1000, 1)}, {"two", {}, 0}}, nullptr, "note");
    for (size_t size = 0; size < archive.size(); size++)
        if (Open(Bytes(archive.begin(), archive.begin() + size)))
            ADD_FAILURE() << "prefix of " << size << " bytes opened";
}

TEST_F(ZipArchiveTest, TwoOneLetterMembersOpen)
{
    Layout layout;
    Bytes archive = Assemble({{"a", {'1'}}, {"b", {'2'}, 0}}, &layout);
    ASSERT_EQ(layout.end - layout.directory[0], 94u);  // less than 2 x 48
    ASSERT_TRUE(Open(archive)) << ZVZipGetLastError();
    EXPECT_EQ(List(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ZipArchiveTest, CommentAfterTheEndRecordWithAStrayEndSignature)
{
    // The comment holds "PK" 5 6 followed by bytes that fail the checks; the search skips it.
    std::string comment = std::string("xxPK\5\6", 6) + std::string(20, '\xFF');
    Bytes archive = Assemble({{"member", Pattern(100, 2)}}, nullptr, comment);
    ASSERT_TRUE(Open(archive)) << ZVZipGetLastError();
    EXPECT_EQ(List(), (std::vector<std::string>{"member"}));
}

TEST_F(ZipArchiveTest, DamagedDirectoriesFailWithTheirReason)
{
    struct Case
    {
        const char *what;
        size_t field;  // offset in the first directory entry
        uint32_t value;
        int error;
    };
    // Field offsets in a directory entry: 0 signature, 28 name length (with the extra length
    // in the high half), 42 local header offset, 20 compressed size.
    const Case cases[] = {
        {"signature", 0, 0x02014b51, kZVZipErrorDirectorySignature},
        {"name running past the end record", 28, 0x00000100, kZVZipErrorDirectoryEntryOverrun},
        {"extra field running past the end record", 28, 0xFFFF0001, kZVZipErrorDirectoryEntryOverrun},
        {"local header beyond the directory", 42, 0x00100000, kZVZipErrorMemberBeyondDirectory},
        {"compressed size beyond the directory", 20, 0x7FFFFFFF, kZVZipErrorMemberBeyondDirectory},
    };
    for (const Case &c : cases)
    {
        Layout layout;
        Bytes archive = Assemble({{"first", Pattern(500, 1)}, {"second", Pattern(500, 2)}}, &layout);
        Set32(archive, layout.directory[0] + c.field, c.value);
        EXPECT_FALSE(Open(archive)) << c.what;
        EXPECT_EQ(ZVZipGetLastError(), c.error) << c.what;
    }

    // More entries than the directory holds: the second entry would start inside the end record.
    Layout layout;
    Bytes archive = Assemble({{"first", Pattern(500, 1)}}, &layout);
    archive[layout.end + 8] = archive[layout.end + 10] = 2;  // entries: 2 of 2
    Set32(archive, layout.end + 12, 2 * 46);                 // directory size, to pass the search
    EXPECT_FALSE(Open(archive));
    EXPECT_EQ(ZVZipGetLastError(), kZVZipErrorDirectoryTooShort);
}

// ---------------------------------------------------------------------------------------------
// Finding, describing and extracting

TEST_F(ZipArchiveTest, NamesAreFoundWithoutRegardToCaseFirstInDirectoryOrder)
{
    ASSERT_TRUE(Open(Assemble({{"Manifest.TXT", {'1'}}, {"MANIFEST.txt", {'2'}}})));
    Bytes data;
    ASSERT_TRUE(Extract("manifest.txt", data));
    EXPECT_EQ(data, Bytes{'1'});
    ASSERT_TRUE(Extract("MANIFEST.TXT", data));
    EXPECT_EQ(data, Bytes{'1'});
    EXPECT_FALSE(Extract("manifest", data));
    EXPECT_EQ(ZVZipGetLastError(), kZVZipErrorNoSuchMember);
    ZVZipMemberDescription description;
    EXPECT_FALSE(ZVZipArchiveDescribeMember(m_archive, Name("missing"), description));
    EXPECT_EQ(ZVZipGetLastError(), kZVZipErrorNoSuchMember);
}

TEST_F(ZipArchiveTest, ListingStopsWhenTheCallbackSaysSo)
{
    ASSERT_TRUE(Open(Assemble({{"a", {}}, {"b", {}}, {"c", {}}})));
    int calls = 0;
    EXPECT_FALSE(ZVZipArchiveListMembers(
        m_archive, [](void *context, ZVStringRef) { return ++*static_cast<int *>(context) < 2; }, &calls));
    EXPECT_EQ(calls, 2);
}

TEST_F(ZipArchiveTest, DeflatedMembersArriveInChunksInOrder)
{
    Bytes big = Pattern(1 << 20, 9);
    ASSERT_TRUE(Open(Assemble({{"big", big}, {"stored", big, 0}})));
    Delivery deflated;
    ASSERT_TRUE(ExtractMember("big", deflated));
    EXPECT_TRUE(deflated.in_order);
    EXPECT_GE(deflated.chunks, 16u);  // 64 KB at most each
    EXPECT_TRUE(deflated.bytes == big);

    Delivery stored;
    ASSERT_TRUE(ExtractMember("stored", stored));
    EXPECT_EQ(stored.chunks, 1u);
    EXPECT_TRUE(stored.bytes == big);

    // A consumer that answers false stops the extraction, which fails.
    Delivery stopped;
    stopped.stop_after = 2;
    EXPECT_FALSE(ExtractMember("big", stopped));
    EXPECT_EQ(stopped.chunks, 2u);
}

TEST_F(ZipArchiveTest, DamagedMembersFailWithTheirReason)
{
    struct Case
    {
        const char *what;
        uint16_t method;
        int damage;  // what is changed, below
        int error;
        bool delivered_in_full;
    };
    enum { kCRC, kLocalSignature, kDataPastEnd, kTruncatedDeflate, kDeclaredSmaller, kDeclaredLarger, kMethod };
    const Case cases[] = {
        {"wrong CRC, deflated", 8, kCRC, kZVZipErrorChecksum, true},
        {"wrong CRC, stored", 0, kCRC, kZVZipErrorChecksum, true},
        {"local header without its signature", 8, kLocalSignature, kZVZipErrorLocalHeaderSignature, false},
        {"local name length running the data past the end", 8, kDataPastEnd, kZVZipErrorDataOverrun, false},
        {"stored data past the end", 0, kDataPastEnd, kZVZipErrorDataOverrun, false},
        {"truncated deflate data", 8, kTruncatedDeflate, kZVZipErrorInflate, false},
        {"inflates to more than declared", 8, kDeclaredSmaller, kZVZipErrorSizeMismatch, false},
        {"inflates to less than declared", 8, kDeclaredLarger, kZVZipErrorSizeMismatch, false},
        {"method 12 (bzip2)", 12, kMethod, kZVZipErrorUnsupportedMethod, false},
        {"method 14 (LZMA)", 14, kMethod, kZVZipErrorUnsupportedMethod, false},
    };
    Bytes data = Pattern(200000, 4);
    for (const Case &c : cases)
    {
        Layout layout;
        Bytes archive = Assemble({{"member", data, c.method}}, &layout);
        size_t entry = layout.directory[0];
        uint32_t compressed = archive[entry + 20] | archive[entry + 21] << 8 | archive[entry + 22] << 16 |
                              uint32_t(archive[entry + 23]) << 24;
        switch (c.damage)
        {
        case kCRC: archive[entry + 16] ^= 1; break;
        case kLocalSignature: archive[layout.local[0] + 3] = 9; break;
        case kDataPastEnd: archive[layout.local[0] + 27] = 0x7F; break;
        case kTruncatedDeflate: Set32(archive, entry + 20, compressed / 2); break;
        case kDeclaredSmaller: Set32(archive, entry + 24, uint32_t(data.size() - 1000)); break;
        case kDeclaredLarger: Set32(archive, entry + 24, uint32_t(data.size() + 1)); break;
        case kMethod: break;
        }
        if (c.damage == kDataPastEnd && c.method == 0)
        {
            archive[layout.local[0] + 27] = 0;
            Set32(archive, entry + 24, 0x7FFFFFFF);  // stored, so the uncompressed size is read
        }
        ASSERT_TRUE(Open(archive)) << c.what << " error " << ZVZipGetLastError();

        Delivery delivery;
        EXPECT_FALSE(ExtractMember("member", delivery)) << c.what;
        EXPECT_EQ(ZVZipGetLastError(), c.error) << c.what;
        EXPECT_TRUE(delivery.in_order) << c.what;
        if (c.delivered_in_full)
            EXPECT_TRUE(delivery.bytes == data) << c.what;
        if (c.damage == kMethod)
            EXPECT_EQ(delivery.chunks, 0u) << c.what;

        // Into memory: the block is the declared size and nothing is written past it (the
        // sanitizer build would see it).
        ZVZipSetError(0);
        Bytes extracted;
        EXPECT_FALSE(Extract("member", extracted)) << c.what;
        EXPECT_EQ(ZVZipGetLastError(), c.error) << c.what;
    }
}

TEST_F(ZipArchiveTest, ImplausibleSizesAreRefusedBeforeAllocating)
{
    // 3 GB claimed by a deflated member of a few bytes: deflate cannot expand that far.
    Layout layout;
    Bytes archive = Assemble({{"bomb", Bytes(10, 0)}}, &layout);
    Set32(archive, layout.directory[0] + 24, 0xC0000000u);
    ASSERT_TRUE(Open(archive));
    Bytes data;
    EXPECT_FALSE(Extract("bomb", data));
    EXPECT_EQ(ZVZipGetLastError(), kZVZipErrorSizeMismatch);

    // A real run of zeros at the highest ratio deflate reaches still extracts.
    Bytes zeros(8 << 20, 0);
    ASSERT_TRUE(Open(Assemble({{"zeros", zeros}})));
    ASSERT_TRUE(Extract("zeros", data));
    EXPECT_TRUE(data == zeros);
}

TEST_F(ZipArchiveTest, EmptyMembers)
{
    ASSERT_TRUE(Open(Assemble({{"deflated", {}}, {"stored", {}, 0}})));
    Bytes data = {1};
    ASSERT_TRUE(Extract("deflated", data));
    EXPECT_TRUE(data.empty());
    ASSERT_TRUE(Extract("stored", data));
    EXPECT_TRUE(data.empty());
}

// ---------------------------------------------------------------------------------------------
// Extraction to a file

TEST_F(ZipArchiveTest, ExtractToFileReplacesTheTargetOnlyOnSuccess)
{
    Bytes data = Pattern(300000, 5);
    Layout layout;
    Bytes archive = Assemble({{"good", data}, {"bad", data}}, &layout);
    archive[layout.directory[1] + 16] ^= 1;  // the second member's CRC
    ASSERT_TRUE(Open(archive));

    std::string target = m_folder + "/out/target.bin";
    ASSERT_EQ(Shell("mkdir out && printf old > out/target.bin && chmod 640 out/target.bin"), 0);

    // A bad member is written in full and then refused: the old target stays.
    EXPECT_FALSE(ZVZipArchiveExtractToFile(m_archive, Name("bad"), target.c_str(), nullptr, nullptr));
    EXPECT_EQ(ZVZipGetLastError(), kZVZipErrorChecksum);
    EXPECT_EQ(ReadFile(target), (Bytes{'o', 'l', 'd'}));
    EXPECT_FALSE(ZVZipArchiveExtractToFile(m_archive, Name("missing"), target.c_str(), nullptr, nullptr));
    EXPECT_EQ(ZVZipGetLastError(), kZVZipErrorNoSuchMember);
    EXPECT_EQ(ReadFile(target), (Bytes{'o', 'l', 'd'}));

    // Progress sees each chunk after it was written; the good member replaces the target and
    // keeps its permissions.
    uint64_t seen = 0;
    ASSERT_TRUE(ZVZipArchiveExtractToFile(
        m_archive, Name("good"), target.c_str(),
        [](void *context, const uint8_t *, uint32_t count, uint32_t offset, uint32_t total) {
            *static_cast<uint64_t *>(context) += count;
            return offset + count <= total;
        },
        &seen));
    EXPECT_EQ(seen, data.size());
    EXPECT_TRUE(ReadFile(target) == data);
    // The member carries no mode, so the file gets a new file's permissions, not the 0640 of
    // the file it replaced.
    mode_t mask = umask(022);
    umask(mask);
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);

    // A progress callback that stops leaves the last good content.
    EXPECT_FALSE(ZVZipArchiveExtractToFile(
        m_archive, Name("good"), target.c_str(),
        [](void *, const uint8_t *, uint32_t, uint32_t, uint32_t) { return false; }, nullptr));
    EXPECT_TRUE(ReadFile(target) == data);

    // Nothing of the attempts is left beside the target.
    ASSERT_EQ(Shell("test \"$(ls -A out)\" = target.bin"), 0);

    // A new file in a folder that is missing cannot be made.
    EXPECT_FALSE(ZVZipArchiveExtractToFile(m_archive, Name("good"), (m_folder + "/none/x").c_str(), nullptr, nullptr));
    EXPECT_EQ(ZVZipGetLastError(), kZVZipErrorCannotOpenFile);

    // A relative target goes beside itself in the current folder.
    char *current = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(m_folder.c_str()), 0);
    EXPECT_TRUE(ZVZipArchiveExtractToFile(m_archive, Name("good"), "relative.bin", nullptr, nullptr));
    EXPECT_EQ(chdir(current), 0);
    free(current);
    EXPECT_TRUE(ReadFile(m_folder + "/relative.bin") == data);
}

// The mode of an extracted file comes from the archive (Info-ZIP's zip keeps each file's
// mode), less the creation mask and without set-user-ID, set-group-ID or sticky bits, and never
// from what sat at the target before: here a planted set-user-ID file at every target name.
TEST_F(ZipArchiveTest, ExtractedFilesTakeTheirModeFromTheArchive)
{
    struct Case
    {
        const char *name;
        mode_t source;
        mode_t expected; // under the creation mask 022
    };
    const Case cases[] = {
        {"tool", 0755, 0755}, {"setuid", 04755, 0755}, {"setgid", 02750, 0750},
        {"sticky", 01777, 0755}, {"private", 0600, 0600}, {"plain", 0664, 0644},
    };
    ASSERT_EQ(Shell("mkdir src out"), 0);
    for (const Case &c : cases)
    {
        WriteFile(m_folder + "/src/" + c.name, {'n', 'e', 'w'});
        ASSERT_EQ(chmod((m_folder + "/src/" + c.name).c_str(), c.source), 0);
        WriteFile(m_folder + "/out/" + c.name, {'o', 'l', 'd'});
        ASSERT_EQ(chmod((m_folder + "/out/" + c.name).c_str(), 04777), 0);
    }
    ASSERT_EQ(Shell("cd src && zip -q -X ../modes.zip *"), 0);
    Bytes archive = ReadFile(m_folder + "/modes.zip");
    ASSERT_TRUE(Open(archive));
    mode_t mask = umask(022);
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string target = m_folder + "/out/" + c.name;
        ASSERT_TRUE(ZVZipArchiveExtractToFile(m_archive, Name(c.name), target.c_str(), nullptr, nullptr));
        struct stat info;
        ASSERT_EQ(lstat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected);
        EXPECT_EQ(ReadFile(target), (Bytes{'n', 'e', 'w'}));
    }
    umask(mask);
}

// No symbolic link leads an extraction elsewhere: one among the folders of a relative target
// path is refused, one at the target's name is replaced (its own target untouched), and a new
// file another user could swap for a link during the extraction has no name to swap.
TEST_F(ZipArchiveTest, ExtractionFollowsNoSymbolicLink)
{
    Bytes data = Pattern(200000, 9);
    ASSERT_TRUE(Open(Assemble({{"member", data}})));
    ASSERT_EQ(Shell("mkdir target outside && printf victim > outside/victim && chmod 600 outside/victim && "
                    "ln -s ../outside target/folder && ln -s ../outside/victim target/name && mkdir target/real"),
              0);
    char *current = getcwd(nullptr, 0);
    ASSERT_EQ(chdir((m_folder + "/target").c_str()), 0);

    EXPECT_FALSE(ZVZipArchiveExtractToFile(m_archive, Name("member"), "folder/new.bin", nullptr, nullptr));
    EXPECT_EQ(ZVZipGetLastError(), kZVZipErrorCannotOpenFile);
    EXPECT_FALSE(ZVZipArchiveExtractToFile(m_archive, Name("member"), "real/../folder/new.bin", nullptr, nullptr));
    EXPECT_TRUE(ZVZipArchiveExtractToFile(m_archive, Name("member"), "./real//new.bin", nullptr, nullptr));
    EXPECT_TRUE(ReadFile(m_folder + "/target/real/new.bin") == data);

    // Each chunk, a rival replaces every new name in the folder with a link to the victim.
    auto swap = [](void *context, const uint8_t *, uint32_t, uint32_t, uint32_t) {
        const std::string &folder = *static_cast<std::string *>(context);
        std::system(("cd '" + folder + "/target' && for f in .[!.]* *; do case $f in folder|name|real|'.[!.]*') ;; "
                     "*) mv \"$f\" ../stolen-\"$f\" && ln -s ../outside/victim \"$f\";; esac; done")
                        .c_str());
        return true;
    };
    EXPECT_TRUE(ZVZipArchiveExtractToFile(m_archive, Name("member"), "name", swap, &m_folder));
    EXPECT_EQ(chdir(current), 0);
    free(current);

    struct stat info;
    ASSERT_EQ(lstat((m_folder + "/target/name").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_TRUE(ReadFile(m_folder + "/target/name") == data);
    ASSERT_EQ(stat((m_folder + "/outside/victim").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(m_folder + "/outside/victim"), (Bytes{'v', 'i', 'c', 't', 'i', 'm'}));
    EXPECT_EQ(Shell("test \"$(ls -A outside)\" = victim && test \"$(ls -A target | tr '\\n' ' ')\" = 'folder name real '"),
              0);
}

TEST_F(ZipArchiveTest, MapFileReadOnly)
{
    const uint8_t *bytes;
    uint32_t size;
    EXPECT_FALSE(ZVMapFileReadOnly((m_folder + "/missing.zip").c_str(), bytes, size));
    WriteFile(m_folder + "/empty.zip", {});
    EXPECT_FALSE(ZVMapFileReadOnly((m_folder + "/empty.zip").c_str(), bytes, size));

    Bytes archive = Assemble({{"x", Pattern(1000, 1)}});
    WriteFile(m_folder + "/p.zip", archive);
    ASSERT_TRUE(ZVMapFileReadOnly((m_folder + "/p.zip").c_str(), bytes, size));
    ASSERT_EQ(size, archive.size());
    EXPECT_EQ(memcmp(bytes, archive.data(), size), 0);
    // Mapping again releases the first view.
    ASSERT_TRUE(ZVMapFileReadOnly((m_folder + "/p.zip").c_str(), bytes, size));
    ASSERT_TRUE(ZVZipArchiveOpen(bytes, size, m_archive));
}

TEST(ZipMemory, IsEqual)
{
    EXPECT_TRUE(ZVMemoryIsEqual("PK\3\4", "PK\3\4", 4));
    EXPECT_FALSE(ZVMemoryIsEqual("PK\3\4", "PK\3\5", 4));
    EXPECT_TRUE(ZVMemoryIsEqual(nullptr, nullptr, 0));
}

} // namespace
