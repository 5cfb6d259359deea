// The option table and its reader.
#include "engine/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/foundation.h"
#include "engine/engine.h"
#include "system/secure_mode.h"
#include "system/services.h"

// Filled by ZVCommandLineRead. display_name is a heap copy owned here, released by
// ZVCommandLineReset or when a later display option replaces it.
ZVCommandLineOptions ZVCommandLine = {};

namespace
{
enum OptionAction : uint8_t
{
    kOptionDisplay,
    kOptionFiles,
    kOptionGeometry,
    kOptionMmap,
    kOptionNoPixmaps,
    kOptionXftOff,
    kOptionSharedOff,
    kOptionSharedOn,
    kOptionNoUI,
    kOptionVisualId,
};

struct Option
{
    const char *long_form;
    const char *short_form;
    OptionAction action;
    // Used as a printf format whose single %s receives the program name, not the refused value. It
    // may be null only for options that never reach Refuse.
    const char *error; // for options that take a value: the line when the value is refused
};

const Option kOptions[] = {
    {"-display", "-d", kOptionDisplay, "%s: bad display name\n"},
    {"-files", "-f", kOptionFiles, nullptr},
    {"-geometry", "-g", kOptionGeometry, "%s: bad geometry\n"},
    {"-mmap", "-m", kOptionMmap, nullptr},
    {"-nopixmaps", "-n", kOptionNoPixmaps, nullptr},
    {"-xftoff", "-x", kOptionXftOff, nullptr},
    {"-sharedoff", "-s", kOptionSharedOff, nullptr},
    {"+sharedon", "+s", kOptionSharedOn, nullptr},
    {"-ui", "-u", kOptionNoUI, nullptr},
    {"-visualid", "-v", kOptionVisualId, "%s: bad visual id\n"},
};

// Compares whole strings, so an abbreviation such as "-disp" matches no option. The length test
// compares characters with bytes, which agree because the table's texts are plain ASCII.
bool StringIs(ZVStringRef string, const char *text)
{
    uint32_t length = ZVStringGetLength(string);
    if (length != strlen(text))
        return false;
    for (uint32_t i = 0; i < length; i++)
        if (ZVStringGetCharAtIndex(string, i) != unichar_t(uint8_t(text[i])))
            return false;
    return true;
}

const Option *FindOption(ZVStringRef argument)
{
    for (const Option &option : kOptions)
        if (StringIs(argument, option.long_form) || StringIs(argument, option.short_form))
            return &option;
    return nullptr;
}

// A whole 32-bit integer in C notation: decimal, 0x hexadecimal or 0 octal, nothing after it.
bool ParseVisualId(const char *text, uint32_t &r_value)
{
    // strtoull would itself skip leading blanks and accept a sign, wrapping a negative number into
    // an unsigned one, so these are turned away first.
    if (text[0] == '\0' || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return false;
    char *end;
    errno = 0;
    unsigned long long value = strtoull(text, &end, 0);
    // errno catches what overflows 64 bits, the last test what overflows 32. "0x21" gives 33 and
    // "010" gives 8, but "08" is read as octal, stops at the 8 and is refused. r_value is left
    // untouched on refusal.
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull)
        return false;
    r_value = uint32_t(value);
    return true;
}

bool Refuse(const char *program_name, const char *format)
{
    fprintf(stderr, format, program_name != nullptr ? program_name : "");
    fflush(stderr);
    return false;
}
} // namespace

void ZVCommandLineReset()
{
    // Freed before the assignment below overwrites the only pointer to it. Settings the reader
    // keeps outside this structure, such as ZVSecureMode, are not reset.
    free(ZVCommandLine.display_name);
    ZVCommandLine = ZVCommandLineOptions{};
}

bool ZVCommandLineRead(const char *program_name, int argc, ZVStringRef *argv, ZVCommandLineArgumentSink add_argument)
{
    // Starts after the program name. Options are recognised at any position, and those already
    // applied stay in effect if a later one is refused.
    for (int i = 1; i < argc; i++)
    {
        const Option *option = FindOption(argv[i]);
        if (option == nullptr)
        {
            // A sink that returns false ends the reading with no message printed here.
            if (!add_argument(argv[i]))
                return false;
            continue;
        }
        switch (option->action)
        {
        case kOptionFiles:
            ZVSecureMode = true;
            ZVSecureModeFlags = kZVSecureModeAll;
            break;
        case kOptionMmap:
            ZVMemoryMapFiles = false;
            break;
        case kOptionNoPixmaps:
            ZVScreenNoPixmaps = true;
            break;
        case kOptionXftOff:
            ZVCommandLine.font_rendering_off = true;
            break;
        case kOptionSharedOff:
            ZVCommandLine.shared_memory_off = true;
            break;
        case kOptionSharedOn:
            ZVCommandLine.shared_memory_on = true;
            break;
        case kOptionNoUI:
            ZVNoUserInterface = true;
            break;
        case kOptionGeometry:
            if (i + 1 >= argc)
                return Refuse(program_name, option->error);
            // The geometry value must be present but is not examined; stepping over it keeps it
            // from reaching the sink as an argument.
            i += 1;
            break;
        case kOptionDisplay:
        case kOptionVisualId:
        {
            if (i + 1 >= argc)
                return Refuse(program_name, option->error);
            char *value;
            if (!ZVStringConvertToUTF8String(argv[i + 1], value))
                return false;
            i += 1;
            // In "-display -ui" the second word is refused as a value rather than taken as a
            // display name.
            bool accepted = value[0] != '-';
            if (accepted && option->action == kOptionDisplay)
            {
                free(ZVCommandLine.display_name);
                ZVCommandLine.display_name = strdup(value);
                accepted = ZVCommandLine.display_name != nullptr;
            }
            else if (accepted)
                accepted = ParseVisualId(value, ZVCommandLine.visual_id);
            // Released before the verdict is tested, so both outcomes free it; display_name holds
            // its own copy.
            ZVMemoryDeallocate(value);
            if (!accepted)
                return Refuse(program_name, option->error);
            break;
        }
        }
    }
    return true;
}
