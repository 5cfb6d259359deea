// The installer's `_internal` commands. See installer_commands.h.
//
// One payload is open at a time, from "payload open" to "payload close". An extraction sends
// "payloadProgress" to the object that ran it after each chunk; the handler may run any
// script, so the payload stays open until the extraction ends (a close meanwhile is refused).
// Extraction into a file and patching write a new file beside the target that replaces it
// only when all of it was made, so a failure leaves the target as it was.
#include "engine/installer_commands.h"

#include <cstring>
#include <new>

#include "foundation/foundation.h"
#include "system/binary_patch.h"
#include "system/installer_services.h"
#include "engine/project.h"
#include "platform/filesystem.h"
#include "platform/replacement_file.h"
#include "system/zip_archive.h"
#include "script/evaluate.h"
#include "script/exec_context.h"
#include "script/expression.h"
#include "script/internal_command.h"
#include "script/keyword_tables.h"
#include "script/object_hosts.h"
#include "script/object_services.h"
#include "script/parameter.h"
#include "script/statement.h"

// Parse and execution error codes of the commands.
enum : uint16_t
{
    kParseErrorPayloadBadMember = 301,
    kExecErrorPayloadBadMember = 465,
    kExecErrorPatchBadPatch = 857,
    kExecErrorPatchBadBase = 858,
    kExecErrorPatchBadTarget = 816,
    kExecErrorTasksBadModule = 817,
    kExecErrorCanDeleteFileBadPath = 818,
    kExecErrorCanDeleteKeyBadPath = 819,
};

static ZVZipArchive *s_payload = nullptr;
static bool s_payload_mapped = false;
// Extractions under way; while any runs, the payload they read cannot be closed.
static uint32_t s_extractions = 0;

// The deflated member a patch inflated last, kept until the payload closes or another patch
// needs another: an installer that checks a patch's result before it patches the target for
// good applies each patch twice, and would inflate it twice.
struct InflatedMember
{
    ZVStringRef name = nullptr;
    uint8_t *bytes = nullptr;
    uint32_t size = 0;
};
static InflatedMember s_inflated;

static void ForgetInflatedMember()
{
    ZVValueRelease(s_inflated.name);
    ZVMemoryDeallocate(s_inflated.bytes);
    s_inflated = {};
}

bool ZVInstallerPayloadClose()
{
    ForgetInflatedMember();
    bool recorded = ZVPlatformReplacementWaitForFolders();
    if (s_payload == nullptr)
        return recorded;
    ZVZipArchiveClose(s_payload);
    s_payload = nullptr;
    if (s_payload_mapped)
        ZVUnmapFileReadOnly();
    s_payload_mapped = false;
    return recorded;
}

namespace
{

// Native paths are the UTF-8 text of engine paths here.
bool NativePath(ZVStringRef path, char *&r_native) { return ZVInstallerNativePath(path, r_native); }

// A relative path is installed into the current folder, the installer's target: files are put
// there only while no other user can swap them afterwards.
constexpr const char *kUnsafeTarget = "target folder is not safe";
bool TargetIsUnsafe(const char *native) { return native[0] != '/' && !ZVPlatformFolderCurrentIsPrivate(); }

ZVParseStatus ParseOperand(ZVScriptPoint &sp, ZVExpression *&r_expression, uint16_t code)
{
    if (ZVScriptPointParseExpression(sp, false, false, r_expression) == kZVParseStatusNormal)
        return kZVParseStatusNormal;
    if (code != 0)
        ZVErrorListAddAtScriptPoint(ZVParseErrorList, code, sp);
    return kZVParseStatusError;
}

// Consumes the preposition ("to" or "into") when it comes next.
bool SkipWord(ZVScriptPoint &sp, ZVTokenClass token_class, int32_t token_id)
{
    return ZVScriptPointSkipToken(sp, kZVKeywordTableFactor, token_class, token_id) == kZVParseStatusNormal;
}
constexpr int32_t kTokenIdInto = 7;

// The statements hold up to three operands.
class InstallerStatement : public ZVStatement
{
public:
    ZVExpression *operands[3] = {nullptr, nullptr, nullptr};
    ~InstallerStatement() override
    {
        for (ZVExpression *operand : operands)
            delete operand;
    }
};

// ---- payload open / close / list / describe ----------------------------------------------------

class PayloadOpen : public InstallerStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override
    {
        initpoint(sp);
        ZVCharClass type;
        if (ZVScriptPointNext(sp, type) != kZVParseStatusNormal)
            return kZVParseStatusNormal;
        ZVScriptPointBackup(sp);
        // The path is optional and its parse never fails the command.
        ZVScriptPoint before;
        ZVScriptPointSave(sp, before);
        if (ZVScriptPointParseExpression(sp, false, false, operands[0]) != kZVParseStatusNormal)
        {
            delete operands[0];
            operands[0] = nullptr;
            ZVScriptPointRestore(sp, before);
        }
        return kZVParseStatusNormal;
    }

    void exec(ZVExecContext &ctxt) override
    {
        // A payload read from a file, and every file written from one, is disk access.
        if (operands[0] != nullptr && !ZVExecContextEnsureDiskAccessAllowed(ctxt))
            return;
        if (s_payload != nullptr)
            return;
        const uint8_t *bytes;
        uint32_t size;
        bool mapped = false;
        if (operands[0] != nullptr)
        {
            ZVStringRef path;
            if (!ZVExpressionEvalAs(operands[0], ctxt, kZVExecValueTagStringRef, &path))
                return;
            char *native = nullptr;
            bool ok = NativePath(path, native);
            ZVValueRelease(path);
            ok = ok && ZVMapFileReadOnly(native, bytes, size);
            ZVMemoryDeallocate(native);
            if (!ok)
            {
                ZVResultSetCString("could not load paylod from file");
                return;
            }
            mapped = true;
        }
        else
        {
            const uint8_t *section;
            uint64_t section_size;
            uint32_t length = 0;
            if (ZVFindImageSection(".payload", section, section_size) && section_size >= 4)
                length = uint32_t(section[0]) | uint32_t(section[1]) << 8 | uint32_t(section[2]) << 16 |
                         uint32_t(section[3]) << 24;
            // The length counts its own word and must lie within the section.
            if (length <= 16 || length > section_size)
            {
                ZVResultSetCString("could not find payload");
                return;
            }
            bytes = section + 4;
            size = length - 4;
        }
        ZVZipArchive *archive;
        if (!ZVZipArchiveOpen(bytes, size, archive))
        {
            if (mapped)
                ZVUnmapFileReadOnly();
            ZVResultSetCString("could not open payload");
            return;
        }
        // Both the section and a payload file are views of a file.
        ZVZipArchiveSetMapped(archive);
        s_payload = archive;
        s_payload_mapped = mapped;
        ZVExecContextClearResult(ctxt);
    }
};

class PayloadClose : public InstallerStatement
{
public:
    void exec(ZVExecContext &ctxt) override
    {
        // A progress handler cannot take the archive from under the extraction that runs it.
        if (s_extractions != 0)
        {
            ZVResultSetCString("payload in use");
            return;
        }
        // An extracted file whose name could not be put on disk did not install.
        if (!ZVInstallerPayloadClose())
            ZVResultSetCString("extract failed");
    }
};

bool AppendName(void *context, ZVStringRef name) { return ZVListAppend(static_cast<ZVListRef>(context), reinterpret_cast<ZVValueRef>(name)); }

class PayloadList : public InstallerStatement
{
public:
    void exec(ZVExecContext &ctxt) override
    {
        if (s_payload == nullptr)
        {
            ZVResultSetCString("payload not open");
            return;
        }
        ZVListRef list;
        if (!ZVListCreateMutable(char_t(4), list))
            return;
        ZVStringRef names;
        if (!ZVZipArchiveListMembers(s_payload, AppendName, list) || !ZVListCopyAsStringAndRelease(list, names))
        {
            ZVValueRelease(list);
            return;
        }
        ZVExecContextSetIt(ctxt, names);
        ZVValueRelease(names);
    }
};

class PayloadDescribe : public InstallerStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override
    {
        initpoint(sp);
        return ParseOperand(sp, operands[0], kParseErrorPayloadBadMember);
    }

    void exec(ZVExecContext &ctxt) override
    {
        ZVStringRef name;
        if (!ZVExecContextEvalExpr(ctxt, operands[0], kExecErrorPayloadBadMember, name))
            return;
        ZVZipMemberDescription description;
        if (s_payload == nullptr)
            ZVResultSetCString("payload not open");
        else if (!ZVZipArchiveDescribeMember(s_payload, name, description))
            ZVResultSetCString("describe failed");
        else
        {
            ZVStringRef text;
            if (ZVStringFormat(text, ",%u,%u,,%u,", description.crc32, description.uncompressed_size,
                               description.compressed_size))
            {
                ZVExecContextSetIt(ctxt, text);
                ZVValueRelease(text);
            }
        }
        ZVValueRelease(name);
    }
};

// ---- payload extract -----------------------------------------------------------------------------

struct Progress
{
    ZVObjectHandle *target;
    ZVStringRef member;
    // Without a file the bytes gather here and become "it".
    bool into_it;
    uint8_t *bytes;
    uint32_t size;
    uint32_t capacity;
};

void SendProgress(Progress &progress, uint32_t done, uint32_t total)
{
    ZVScriptObject *object = ZVTheWeakHandleHost.Get().HandleObject(progress.target);
    if (object == nullptr)
        return;
    ZVParameter *first = nullptr, *second = nullptr, *third = nullptr;
    ZVNameRef message;
    if (ZVParameterCreate(first) && ZVParameterCreate(second) && ZVParameterCreate(third) &&
        ZVNameCreateWithNativeChars(reinterpret_cast<const char_t *>("payloadProgress"), 15, message))
    {
        ZVParameterSetValue(first, reinterpret_cast<ZVValueRef>(progress.member));
        ZVParameterSetNumber(second, double(done));
        ZVParameterSetNumber(third, double(total));
        first->next = second;
        second->next = third;
        object->sendmessage(message, first, false, false, false);
        ZVValueRelease(message);
        ZVParameterDeleteChain(first);
        return;
    }
    // Unchained records are deleted one by one.
    ZVParameterDelete(first);
    ZVParameterDelete(second);
    ZVParameterDelete(third);
}

bool ConsumeChunk(void *context, const uint8_t *bytes, uint32_t count, uint32_t offset, uint32_t total)
{
    Progress &progress = *static_cast<Progress *>(context);
    if (progress.into_it && count != 0)
    {
        if (count > UINT32_MAX - progress.size)
            return false;
        uint32_t needed = progress.size + count;
        if (needed > progress.capacity)
        {
            uint32_t capacity = progress.capacity < UINT32_MAX / 2 ? progress.capacity * 2 : UINT32_MAX;
            if (capacity < needed)
                capacity = needed;
            uint8_t *grown;
            if (!ZVMemoryReallocate(progress.bytes, capacity, grown))
                return false;
            progress.bytes = grown;
            progress.capacity = capacity;
        }
        memcpy(progress.bytes + progress.size, bytes, count);
        progress.size = needed;
    }
    SendProgress(progress, offset + count, total);
    return true;
}

class PayloadExtract : public InstallerStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override
    {
        initpoint(sp);
        if (ParseOperand(sp, operands[0], kParseErrorPayloadBadMember) != kZVParseStatusNormal)
            return kZVParseStatusError;
        if (SkipWord(sp, kZVTokenClassTo, 0))
            return ParseOperand(sp, operands[1], kParseErrorPayloadBadMember);
        return kZVParseStatusNormal;
    }

    void exec(ZVExecContext &ctxt) override
    {
        if (operands[1] != nullptr && !ZVExecContextEnsureDiskAccessAllowed(ctxt))
            return;
        ZVStringRef name, path;
        if (!ZVExecContextEvalExpr(ctxt, operands[0], kExecErrorPayloadBadMember, name))
            return;
        if (operands[1] == nullptr)
            path = ZVValueRetain(ZVEmptyString);
        else if (!ZVExecContextEvalExpr(ctxt, operands[1], kExecErrorPayloadBadMember, path))
        {
            ZVValueRelease(name);
            return;
        }
        if (s_payload == nullptr)
            ZVResultSetCString("payload not open");
        else
            Extract(ctxt, name, path);
        ZVValueRelease(path);
        ZVValueRelease(name);
    }

private:
    static void Extract(ZVExecContext &ctxt, ZVStringRef name, ZVStringRef path)
    {
        Progress progress = {};
        progress.target = ctxt.object != nullptr ? ctxt.object->gethandle() : nullptr;
        progress.member = name;
        progress.into_it = ZVStringGetLength(path) == 0;
        ZVExecContextClearIt(ctxt);

        char *native = nullptr;
        bool done, unsafe = false;
        s_extractions++;
        if (progress.into_it)
            done = ZVZipArchiveExtractMember(s_payload, name, ConsumeChunk, &progress);
        else if (!NativePath(path, native))
        {
            // A path the system cannot be given is a file that cannot be opened.
            ZVZipSetError(kZVZipErrorCannotOpenFile);
            done = false;
        }
        else if ((unsafe = TargetIsUnsafe(native)))
            done = false;
        else
            done = ZVZipArchiveExtractToFile(s_payload, name, native, ConsumeChunk, &progress);
        s_extractions--;

        if (done && progress.into_it)
        {
            // One character per byte.
            ZVStringRef text;
            done = ZVStringCreateWithNativeChars(reinterpret_cast<const char_t *>(progress.bytes), progress.size, text);
            if (done)
            {
                ZVExecContextSetIt(ctxt, text);
                ZVValueRelease(text);
            }
        }
        if (done)
            ZVExecContextClearResult(ctxt);
        else if (unsafe)
            ZVResultSetCString(kUnsafeTarget);
        else if (!progress.into_it && ZVZipGetLastError() == kZVZipErrorCannotOpenFile)
            ZVResultSetCString("could not open file");
        else
            ZVResultSetCString("extract failed");

        ZVMemoryDeallocate(native);
        ZVMemoryDeallocate(progress.bytes);
        ZVTheWeakHandleHost.Get().HandleRelease(progress.target);
    }
};

// ---- payload patch -------------------------------------------------------------------------------

class PayloadPatch : public InstallerStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override
    {
        initpoint(sp);
        if (ParseOperand(sp, operands[0], 0) != kZVParseStatusNormal || !SkipWord(sp, kZVTokenClassTo, 0) ||
            ParseOperand(sp, operands[1], 0) != kZVParseStatusNormal ||
            !SkipWord(sp, kZVTokenClassPreposition, kTokenIdInto))
            return kZVParseStatusError;
        return ParseOperand(sp, operands[2], 0);
    }

    void exec(ZVExecContext &ctxt) override
    {
        if (!ZVExecContextEnsureDiskAccessAllowed(ctxt))
            return;
        static const int32_t kCodes[3] = {kExecErrorPatchBadPatch, kExecErrorPatchBadBase, kExecErrorPatchBadTarget};
        ZVStringRef values[3] = {nullptr, nullptr, nullptr};
        bool evaluated = true;
        for (int i = 0; i < 3 && evaluated; i++)
            evaluated = ZVExecContextEvalExpr(ctxt, operands[i], kCodes[i], values[i]);
        char *native = nullptr;
        if (s_payload == nullptr)
            ZVResultSetCString("payload not open");
        else if (evaluated && NativePath(values[2], native) && TargetIsUnsafe(native))
            ZVResultSetCString(kUnsafeTarget);
        else if (!evaluated || !Patch(values[0], values[1], values[2]))
            ZVResultSetCString("patch failed");
        ZVMemoryDeallocate(native);
        for (ZVStringRef value : values)
            ZVValueRelease(value);
    }

private:
    // A member's bytes: in place when it is stored, else extracted into a new block, which
    // becomes the one kept when keep is set.
    static bool GetMember(ZVStringRef name, bool keep, uint8_t *&r_copy, const uint8_t *&r_bytes, uint32_t &r_size)
    {
        if (!ZVZipArchiveGetStoredBytes(s_payload, name, r_bytes, r_size))
            return false;
        if (r_bytes != nullptr)
            return true;
        if (s_inflated.name != nullptr && ZVStringIsEqualTo(s_inflated.name, name, kZVStringOptionCompareFolded))
        {
            r_bytes = s_inflated.bytes;
            r_size = s_inflated.size;
            return true;
        }
        if (keep)
            ForgetInflatedMember();
        if (!ZVZipArchiveExtractToMemory(s_payload, name, r_copy, r_size))
            return false;
        r_bytes = r_copy;
        if (keep)
        {
            s_inflated = {ZVValueRetain(name), r_copy, r_size};
            r_copy = nullptr;
        }
        return true;
    }

    static bool Patch(ZVStringRef patch_name, ZVStringRef base_name, ZVStringRef target)
    {
        uint8_t *patch_copy = nullptr, *base_copy = nullptr;
        const uint8_t *patch = nullptr, *base = nullptr;
        uint32_t patch_size = 0, base_size = 0, permissions = 0;
        char *native = nullptr;
        // The new file takes the patch member's permissions.
        bool ok = ZVZipArchiveGetMemberPermissions(s_payload, patch_name, permissions) &&
                  GetMember(patch_name, true, patch_copy, patch, patch_size) &&
                  GetMember(base_name, false, base_copy, base, base_size) && NativePath(target, native);
        if (ok)
        {
            // The new file replaces the target only once all of it was built and written.
            ZVBinaryPatchMemoryInput patch_input(patch, patch_size), base_input(base, base_size);
            ZVBinaryPatchFileOutput output(native, permissions);
            ok = ZVBinaryPatchApply(patch_input, base_input, output);
        }
        ZVMemoryDeallocate(native);
        ZVMemoryDeallocate(base_copy);
        ZVMemoryDeallocate(patch_copy);
        return ok;
    }
};

// ---- processes, registry keys and files --------------------------------------------------------

struct TaskSearch
{
    ZVStringRef module;
    ZVListRef lines;
    bool found;
};

bool MatchModule(void *context, ZVStringRef module_path)
{
    TaskSearch &search = *static_cast<TaskSearch *>(context);
    search.found = ZVStringIsEqualTo(module_path, search.module, kZVStringOptionCompareFolded);
    return !search.found;
}

bool CheckProcess(void *context, uint32_t process_id, ZVStringRef path, ZVStringRef description)
{
    TaskSearch &search = *static_cast<TaskSearch *>(context);
    search.found = false;
    ZVProcessEnumerateModules(process_id, MatchModule, &search);
    if (search.found)
        return ZVListAppendFormat(search.lines, "%@,%@", path, description);
    return true;
}

class ListTasksWithModule : public InstallerStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override
    {
        initpoint(sp);
        return ParseOperand(sp, operands[0], 0);
    }

    void exec(ZVExecContext &ctxt) override
    {
        TaskSearch search = {};
        if (!ZVExecContextEvalExpr(ctxt, operands[0], kExecErrorTasksBadModule, search.module))
            return;
        ZVStringRef text;
        if (ZVListCreateMutable('\n', search.lines))
        {
            ZVEnumerateProcesses(CheckProcess, &search);
            if (ZVListCopyAsStringAndRelease(search.lines, text))
            {
                ZVResultSetValue(text);
                ZVValueRelease(text);
            }
            else
                ZVValueRelease(search.lines);
        }
        ZVValueRelease(search.module);
    }
};

template <bool (*Test)(ZVStringRef), int32_t kCode> class CanDelete : public InstallerStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override
    {
        initpoint(sp);
        return ParseOperand(sp, operands[0], 0);
    }

    void exec(ZVExecContext &ctxt) override
    {
        ZVStringRef path;
        if (!ZVExecContextEvalExpr(ctxt, operands[0], kCode, path))
            return;
        ZVResultSetBoolean(Test(path));
        ZVValueRelease(path);
    }
};

// ---- the notification balloon and the dock bounce ----------------------------------------------

class ShowBalloon : public InstallerStatement
{
public:
    ZVParseStatus parse(ZVScriptPoint &sp) override
    {
        initpoint(sp);
        if (ParseOperand(sp, operands[0], 0) != kZVParseStatusNormal)
            return kZVParseStatusError;
        return ParseOperand(sp, operands[1], 0);
    }

    void exec(ZVExecContext &ctxt) override
    {
        ZVStringRef title, message;
        if (!ZVExpressionEvalAs(operands[0], ctxt, kZVExecValueTagStringRef, &title))
            return;
        if (!ZVExpressionEvalAs(operands[1], ctxt, kZVExecValueTagStringRef, &message))
        {
            ZVValueRelease(title);
            return;
        }
        ZVShowTrayBalloon(title, message);
        ZVValueRelease(message);
        ZVValueRelease(title);
    }
};

// Nothing happens in this build; the words after the command are left for the line-end check.
class Bounce : public InstallerStatement
{
public:
    void exec(ZVExecContext &ctxt) override {}
};

template <class T> const ZVInternalCommandMakerOf<T> kMake{};

const ZVInternalCommandRow kRows[] = {
    {"payload", "open", &kMake<PayloadOpen>},
    {"payload", "close", &kMake<PayloadClose>},
    {"payload", "list", &kMake<PayloadList>},
    {"payload", "describe", &kMake<PayloadDescribe>},
    {"payload", "extract", &kMake<PayloadExtract>},
    {"payload", "patch", &kMake<PayloadPatch>},
    {"listTasksWithModule", nullptr, &kMake<ListTasksWithModule>},
    {"canDeleteKey", nullptr, &kMake<CanDelete<ZVRegistryCanDeleteKey, kExecErrorCanDeleteKeyBadPath>>},
    {"canDeleteFile", nullptr, &kMake<CanDelete<ZVFileCanDelete, kExecErrorCanDeleteFileBadPath>>},
    {"bounce", nullptr, &kMake<Bounce>},
    {"bounceCancel", nullptr, &kMake<Bounce>},
    {"showBalloon", nullptr, &kMake<ShowBalloon>},
    {nullptr, nullptr, nullptr},
};

} // namespace

bool ZVInstallerCommandsRegister() { return ZVInternalCommandsRegister(kRows); }
