// Loading the embedded project: finds ".project" through the executable file's own ELF section
// headers, reads the capsule from it (or from "<executable>.dat" when its length word is -1),
// and handles the capsule's sections in their stored order.
//
// The project's scripts must not run before its digest is known to match and the capsule is
// known to be whole, so startup scripts are held back until the capsule has been read to its
// end section, and then run on the main stack in order. A startup script that no matching
// digest covers never runs and fails the load.
#include "engine/project.h"

#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "system/capsule.h"
#include "engine/engine.h"
#include "engine/relaunch.h"
#include "platform/filesystem.h"
#include "platform/mapped_file.h"
#include "script/exec_context.h"

const char kZVProjectErrorCorrupted[] = "installer corrupted";
const char kZVProjectErrorUnexpectedData[] = "unexpected data encountered";
const char kZVProjectErrorPrologue[] = "failed to read project prologue";
const char kZVProjectErrorChecksum[] = "failed to read project checksum";
const char kZVProjectErrorChecksumMismatch[] = "project checksum mismatch";
const char kZVProjectErrorStack[] = "failed to read project stack";
const char kZVProjectErrorAuxiliaryStack[] = "failed to read auxillary stack";
const char kZVProjectErrorStartupScript[] = "failed to read startup script";
const char kZVProjectErrorUnrecognized[] = "unrecognized section encountered";

// The section the engine carries as built: a length word of -1, so the capsule is read from
// the file beside the executable. The installer packer points the section header elsewhere.
__attribute__((used, section(".project"))) static const uint32_t kZVProjectSideFileMarker = 0xFFFFFFFFu;

ZVWired<ZVProjectHost> ZVTheProjectHost("the project loader's host");

// ---- the executable's sections ----

static uint16_t ReadLittle16(const uint8_t *bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

static uint32_t ReadLittle32(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

static uint64_t ReadLittle64(const uint8_t *bytes)
{
    return uint64_t(ReadLittle32(bytes)) | uint64_t(ReadLittle32(bytes + 4)) << 32;
}

// Whether [offset, offset + size) lies within a file of image_size bytes.
static bool RangeFits(uint64_t offset, uint64_t size, uint64_t image_size)
{
    return offset <= image_size && size <= image_size - offset;
}

namespace
{

// Pieces of an ELF file, read from its bytes in memory or from an open file through a window of
// the file, so that finding a section reads its headers and names and nothing else.
struct ImageReader
{
    const uint8_t *bytes;  // the whole file, or null to read through the handle
    ZVPlatformHandle handle;
    uint64_t size;
    uint64_t window_offset;
    uint64_t window_length;
    uint8_t window[8192];
};

// Points r_piece at length bytes from offset (at most the window's size), all within the file.
bool ReadPiece(ImageReader &reader, uint64_t offset, size_t length, const uint8_t *&r_piece)
{
    if (!RangeFits(offset, length, reader.size) || length > sizeof reader.window)
        return false;
    if (reader.bytes != nullptr)
    {
        r_piece = reader.bytes + offset;
        return true;
    }
    if (offset < reader.window_offset || offset - reader.window_offset + length > reader.window_length)
    {
        uint64_t position, filled = 0;
        uint64_t wanted = reader.size - offset < sizeof reader.window ? reader.size - offset : sizeof reader.window;
        reader.window_length = 0;
        if (!ZVPlatformFileSeek(reader.handle, int64_t(offset), ZVPlatformSeekOrigin::kStart, position))
            return false;
        while (filled < wanted)
        {
            uint64_t read;
            if (!ZVPlatformFileRead(reader.handle, reader.window + filled, wanted - filled, read) || read == 0)
                break;
            filled += read;
        }
        reader.window_offset = offset;
        reader.window_length = filled;
        if (filled < length)
            return false;
    }
    r_piece = reader.window + (offset - reader.window_offset);
    return true;
}

bool FindSection(ImageReader &reader, const char *name, uint64_t &r_offset, uint64_t &r_size)
{
    // 64-bit little-endian ELF only: the engine is built for nothing else.
    const uint8_t *header;
    if (name == nullptr || !ReadPiece(reader, 0, 64, header) || memcmp(header, "\x7F" "ELF", 4) != 0 ||
        header[4] != 2 || header[5] != 1)
        return false;
    uint64_t table = ReadLittle64(header + 0x28);
    uint16_t entry_size = ReadLittle16(header + 0x3A);
    uint16_t count = ReadLittle16(header + 0x3C);
    uint16_t names_index = ReadLittle16(header + 0x3E);
    if (entry_size < 64 || names_index >= count || !RangeFits(table, uint64_t(count) * entry_size, reader.size))
        return false;
    // The fields read from an entry: name, type, offset and size.
    const size_t kEntryRead = 0x28;
    const uint8_t *names_entry;
    if (!ReadPiece(reader, table + uint64_t(names_index) * entry_size, kEntryRead, names_entry))
        return false;
    uint64_t names_offset = ReadLittle64(names_entry + 0x18);
    uint64_t names_size = ReadLittle64(names_entry + 0x20);
    if (!RangeFits(names_offset, names_size, reader.size))
        return false;

    // Names compare over at most 8 bytes, so a shorter name matches any section it begins.
    size_t compared = strlen(name);
    if (compared > 8)
        compared = 8;
    for (uint16_t index = 0; index < count; index++)
    {
        const uint8_t *entry;
        if (!ReadPiece(reader, table + uint64_t(index) * entry_size, kEntryRead, entry))
            return false;
        uint32_t name_offset = ReadLittle32(entry);
        const uint32_t type = ReadLittle32(entry + 4);
        uint64_t offset = ReadLittle64(entry + 0x18);
        uint64_t size = ReadLittle64(entry + 0x20);
        // A name that ends before the compared bytes, or runs out of the table, does not match.
        const uint8_t *candidate;
        if (name_offset >= names_size || names_size - name_offset < compared ||
            !ReadPiece(reader, names_offset + name_offset, compared, candidate) ||
            memcmp(candidate, name, compared) != 0)
            continue;
        // The first match decides; one whose data is not in the file is no section to read.
        const uint32_t kNoBits = 8;
        if (type == kNoBits || !RangeFits(offset, size, reader.size))
            return false;
        r_offset = offset;
        r_size = size;
        return true;
    }
    return false;
}

// A section of the executable file at path, read from its headers alone.
bool FindFileSection(const char *path, const char *name, ZVPlatformHandle &r_handle, uint64_t &r_offset,
                     uint64_t &r_size)
{
    ImageReader *reader;
    if (!ZVMemoryNew(reader))
        return false;
    bool found = ZVPlatformFileOpen(path, kZVPlatformFileRead | kZVPlatformFileShareAll,
                                    ZVPlatformFileCreation::kOpenExisting, reader->handle);
    if (found)
    {
        found = ZVPlatformFileGetLength(reader->handle, reader->size) &&
                FindSection(*reader, name, r_offset, r_size);
        if (found)
            r_handle = reader->handle;
        else
            ZVPlatformFileClose(reader->handle);
    }
    ZVMemoryDelete(reader);
    return found;
}

// What an empty section's data points at: it has no pages to map.
const uint8_t kNoSectionBytes[1] = {0};

// Maps the section's own pages: all size bytes of it, or nothing.
bool MapSection(ZVPlatformHandle handle, uint64_t offset, uint64_t size, ZVPlatformMappedFile *&r_view)
{
    ZVPlatformMappedFile *view;
    if (!ZVPlatformMappedFileCreateRange(handle, offset, size, view))
        return false;
    if (ZVPlatformMappedFileGetLength(view) != size)
    {
        ZVPlatformMappedFileClose(view);
        return false;
    }
    r_view = view;
    return true;
}

} // namespace

bool ZVElfFindSection(const uint8_t *image, uint64_t image_size, const char *name, uint64_t &r_offset,
                      uint64_t &r_size)
{
    if (image == nullptr)
        return false;
    ImageReader reader;
    reader.bytes = image;
    reader.size = image_size;
    return FindSection(reader, name, r_offset, r_size);
}

// The sections of the running executable found so far, each mapped once (only its own pages) for
// the life of the process.
struct ImageSectionView
{
    uint64_t offset;
    uint64_t size;
    ZVPlatformMappedFile *view;
};
static ImageSectionView *s_image_sections = nullptr;
static uint32_t s_image_section_count = 0;

bool ZVFindImageSection(const char *name, const uint8_t *&r_data, uint64_t &r_size)
{
    char *path;
    if (!ZVPlatformExecutableGetPath(path))
        return false;
    ZVPlatformHandle handle;
    uint64_t offset, size;
    bool found = FindFileSection(path, name, handle, offset, size);
    free(path);
    if (!found)
        return false;
    const uint8_t *data = kNoSectionBytes;
    if (size != 0)
    {
        uint32_t index = 0;
        while (index < s_image_section_count &&
               (s_image_sections[index].offset != offset || s_image_sections[index].size != size))
            index++;
        if (index == s_image_section_count)
        {
            ZVPlatformMappedFile *view = nullptr;
            uint32_t count = s_image_section_count;
            if (!MapSection(handle, offset, size, view) ||
                !ZVMemoryResizeArray(count + 1, s_image_sections, s_image_section_count))
            {
                ZVPlatformMappedFileClose(view);
                ZVPlatformFileClose(handle);
                return false;
            }
            s_image_sections[index] = {offset, size, view};
        }
        data = ZVPlatformMappedFileGetBytes(s_image_sections[index].view);
    }
    ZVPlatformFileClose(handle);
    r_data = data;
    r_size = size;
    return true;
}

// ---- the section callback ----

namespace
{

struct ProjectScript
{
    char_t *text;
    uint32_t length;
};

struct ProjectLoader
{
    ZVStack *main_stack;
    bool end_seen;
    const char *error;
    // Startup scripts read, in order; the first `covered` of them come before a matching digest.
    ProjectScript *scripts;
    uint32_t script_count;
    uint32_t covered;
};

} // namespace

static bool LoaderFail(ProjectLoader &loader, const char *error)
{
    loader.error = error;
    return false;
}

// Reads a whole section into a buffer that grows only as the bytes arrive, so a length from
// the capsule never makes a large allocation by itself.
static bool ReadSectionBytes(ZVStreamHandle *stream, uint32_t length, char_t *&r_bytes)
{
    const uint32_t kPiece = 65536;
    char_t *bytes = nullptr;
    uint32_t done = 0;
    while (done < length)
    {
        uint32_t piece = length - done < kPiece ? length - done : kPiece;
        char_t *grown = static_cast<char_t *>(realloc(bytes, size_t(done) + piece));
        if (grown == nullptr || ZVStreamReadExact(grown + done, piece, stream) != kZVStreamStatusNormal)
        {
            free(grown != nullptr ? grown : bytes);
            return false;
        }
        bytes = grown;
        done += piece;
    }
    r_bytes = bytes;
    return true;
}

// Runs the held-back startup scripts on the main stack, once the whole capsule has been read.
static bool LoaderRunScripts(ProjectLoader &loader)
{
    for (uint32_t index = 0; index < loader.script_count; index++)
    {
        ProjectScript &script = loader.scripts[index];
        if (loader.main_stack == nullptr)
            return LoaderFail(loader, kZVProjectErrorStack);
        // The text ends at the first NUL byte, or with the section.
        const void *nul = script.text != nullptr ? memchr(script.text, 0, script.length) : nullptr;
        uint32_t length = nul != nullptr ? uint32_t(static_cast<const char_t *>(nul) - script.text) : script.length;
        ZVStringRef statements;
        if (!ZVStringCreateWithNativeChars(script.text, length, statements))
            return LoaderFail(loader, kZVProjectErrorStartupScript);
        free(script.text);
        script.text = nullptr;
        ZVTheProjectHost.Get().RunScript(loader.main_stack, statements);
        ZVValueRelease(statements);
    }
    free(loader.scripts);
    loader.scripts = nullptr;
    loader.script_count = 0;
    return true;
}

static void LoaderFreeScripts(ProjectLoader &loader)
{
    for (uint32_t index = 0; index < loader.script_count; index++)
        free(loader.scripts[index].text);
    free(loader.scripts);
    loader.scripts = nullptr;
    loader.script_count = 0;
}

static bool ProjectSectionCallback(void *context, const uint8_t digest[16], uint32_t type, uint32_t length,
                                   ZVStreamHandle *stream)
{
    ProjectLoader &loader = *static_cast<ProjectLoader *>(context);
    ZVProjectHost &host = ZVTheProjectHost.Get();
    if (loader.end_seen)
        return LoaderFail(loader, kZVProjectErrorUnexpectedData);
    switch (type)
    {
    case kZVCapsuleSectionEnd:
        loader.end_seen = true;
        return true;

    case kZVCapsuleSectionPrologue:
    {
        uint8_t prologue;
        if (ZVStreamReadExact(&prologue, 1, stream) != kZVStreamStatusNormal)
            return LoaderFail(loader, kZVProjectErrorPrologue);
        return true;
    }

    case kZVCapsuleSectionDigest:
    {
        uint8_t stored[16];
        if (ZVStreamReadExact(stored, 16, stream) != kZVStreamStatusNormal)
            return LoaderFail(loader, kZVProjectErrorChecksum);
        if (memcmp(stored, digest, 16) != 0)
            return LoaderFail(loader, kZVProjectErrorChecksumMismatch);
        loader.covered = loader.script_count;
        return true;
    }

    case kZVCapsuleSectionMainStack:
    {
        ZVStack *stack = nullptr;
        if (length > kZVProjectMaximumSection || host.ReadStack(stream, stack) != 0 || stack == nullptr)
            return LoaderFail(loader, kZVProjectErrorStack);
        loader.main_stack = stack;
        host.SetHomeAndDefaultStack(stack);
        return true;
    }

    case kZVCapsuleSectionAuxiliaryStack:
    {
        ZVStack *stack = nullptr;
        if (length > kZVProjectMaximumSection || host.LoadStack(stream, stack) != 0)
            return LoaderFail(loader, kZVProjectErrorAuxiliaryStack);
        return true;
    }

    case kZVCapsuleSectionStartupScript:
    {
        // The script runs on the main stack, which must come before it.
        if (loader.main_stack == nullptr)
            return LoaderFail(loader, kZVProjectErrorStack);
        char_t *text = nullptr;
        if (length > kZVProjectMaximumSection || !ReadSectionBytes(stream, length, text))
            return LoaderFail(loader, kZVProjectErrorStartupScript);
        ProjectScript *grown = static_cast<ProjectScript *>(
            realloc(loader.scripts, (size_t(loader.script_count) + 1) * sizeof(ProjectScript)));
        if (grown == nullptr)
        {
            free(text);
            return LoaderFail(loader, kZVProjectErrorStartupScript);
        }
        loader.scripts = grown;
        loader.scripts[loader.script_count++] = {text, length};
        return true;
    }

    default:
        return LoaderFail(loader, kZVProjectErrorUnrecognized);
    }
}

// ---- loading ----

static ZVStack *s_main_stack = nullptr;

ZVStack *ZVProjectGetMainStack() { return s_main_stack; }

static bool ProjectFail(const char *error, const char *&r_error)
{
    r_error = error;
    if (error != nullptr)
        ZVResultSetCString(error);
    return false;
}

bool ZVProjectLoadFromSection(const uint8_t *section, uint64_t size, const char *executable_path,
                              ZVStack *&r_main_stack, const char *&r_error)
{
    r_error = nullptr;
    if (section == nullptr || size < 4)
        return ProjectFail(kZVProjectErrorCorrupted, r_error);
    uint32_t length = ReadLittle32(section);
    if (length <= 16)
        return ProjectFail(kZVProjectErrorCorrupted, r_error);
    bool side_file = int32_t(length) < 0;
    // The length word counts itself, and the capsule must lie within the section.
    if (!side_file && length > size)
        return ProjectFail(kZVProjectErrorCorrupted, r_error);

    ProjectLoader loader = {};
    ZVCapsule *capsule;
    if (!ZVCapsuleCreate(ProjectSectionCallback, &loader, capsule))
        return ProjectFail(nullptr, r_error);
    bool queued;
    if (side_file)
    {
        char *path = nullptr;
        size_t path_length = executable_path != nullptr ? strlen(executable_path) : 0;
        if (executable_path != nullptr && ZVMemoryAllocate(path_length + 5, path))
        {
            memcpy(path, executable_path, path_length);
            memcpy(path + path_length, ".dat", 5);
        }
        queued = path != nullptr && ZVCapsuleFillFromFile(capsule, path, 0, true);
        ZVMemoryDeallocate(path);
    }
    else
        queued = ZVCapsuleFillFromMemory(capsule, section + 4, length - 4, true);
    if (!queued)
    {
        ZVCapsuleDestroy(capsule);
        return ProjectFail(nullptr, r_error);
    }

    bool processed = ZVCapsuleProcess(capsule);
    ZVCapsuleDestroy(capsule);
    const char *error = loader.error;
    if (processed && loader.main_stack == nullptr)
        error = kZVProjectErrorStack;
    else if (processed && !loader.end_seen)
        error = kZVProjectErrorCorrupted;
    else if (processed && loader.covered < loader.script_count)
        error = kZVProjectErrorChecksum;
    if (processed && error == nullptr && !LoaderRunScripts(loader))
        error = loader.error;
    LoaderFreeScripts(loader);
    if (!processed || error != nullptr)
        return ProjectFail(error, r_error);

    ZVTheProjectHost.Get().SetHomeAndDefaultStack(loader.main_stack);
    s_main_stack = loader.main_stack;
    r_main_stack = loader.main_stack;
    return true;
}

bool ZVProjectLoadFromExecutable(const char *executable_path, ZVStack *&r_main_stack, const char *&r_error)
{
    r_error = nullptr;
    ZVPlatformHandle handle;
    uint64_t offset, size;
    if (executable_path == nullptr || !FindFileSection(executable_path, ".project", handle, offset, size))
        return ProjectFail(kZVProjectErrorCorrupted, r_error);
    ZVPlatformMappedFile *view = nullptr;
    bool mapped = size == 0 || MapSection(handle, offset, size, view);
    ZVPlatformFileClose(handle);
    if (!mapped)
        return ProjectFail(kZVProjectErrorCorrupted, r_error);
    bool loaded = ZVProjectLoadFromSection(view != nullptr ? ZVPlatformMappedFileGetBytes(view) : kNoSectionBytes,
                                           size, executable_path, r_main_stack, r_error);
    ZVPlatformMappedFileClose(view);
    return loaded;
}

int ZVDispatchStartup()
{
    ZVProjectHost &host = ZVTheProjectHost.Get();

    char *executable = nullptr;
    if (!ZVPlatformExecutableGetPath(executable))
        executable = nullptr;
    char *current = nullptr;
    if (!ZVPlatformFolderGetCurrent(current))
        current = nullptr;
    char *engine_folder = nullptr;
    if (executable != nullptr)
    {
        const char *slash = strrchr(executable, '/');
        size_t length = slash != nullptr ? size_t(slash - executable) : 0;
        engine_folder = static_cast<char *>(malloc(length + 1));
        if (engine_folder != nullptr)
        {
            memcpy(engine_folder, executable, length);
            engine_folder[length] = '\0';
        }
    }
    host.SetFolders(current != nullptr && current[0] != '\0' ? current : nullptr,
                         engine_folder != nullptr ? engine_folder : "");
    free(current);
    free(engine_folder);

    host.ResetImageCache();

    const uint8_t *section;
    uint64_t size;
    ZVStack *main_stack = nullptr;
    const char *error = nullptr;
    bool loaded;
    if (!ZVFindImageSection(".project", section, size))
        loaded = ProjectFail(kZVProjectErrorCorrupted, error);
    else
        loaded = ZVProjectLoadFromSection(section, size, executable, main_stack, error);
    free(executable);
    if (!loaded)
        return 2;

    host.RealizeColors(main_stack);
    host.ResetCursors();
    // A running copy of the same installer may take this start over; then this one is done.
    if (ZVRelaunchTryHandOver())
        exit(0);
    host.SendStartup();
    if (!host.GetQuitFlag())
        host.OpenStack(main_stack);
    return 0;
}
