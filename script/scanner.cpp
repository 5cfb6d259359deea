// The scanner: character classes, tokens, comments, continuation lines, line and column
// counting, server-page literal text, and the keyword and constant lookups of the current
// token. Offsets are UTF-16 units into the script's text, which ends at its first zero unit.

#include "script/scanner.h"

#include "foundation/name.h"
#include "foundation/string.h"
#include "foundation/string_compare.h"
#include "foundation/unicode.h"
#include "foundation/value.h"
#include "script/error_list.h"

#include <cstdlib>
#include <cstring>

// Turns script text into tokens through a script point, a cursor that holds a counted reference to
// one immutable copy of the text. A scan first reads literal text if a server page is outside
// code, then skips space and comments, and finally records the token as a start offset and a
// length into that copy. Names, strings and keyword lookups are derived from this range, so they
// hold until the next scan or back up clears it. A scan stops at a line end, a semicolon or a
// close tag without consuming it, so the caller has to skip the line before scanning on. Backing
// up moves the cursor to a remembered token start, and the same characters are then read again.
struct ZVScriptText
{
    int32_t references;
    uint32_t length; // units before the terminating zero
    unichar_t units[1];
};

namespace
{

// ---- Character classes --------------------------------------------------------------------

// Classes of the first 256 code points; 0 where the character is not in the repertoire the
// language was made for (those are left to the Unicode identifier properties).
struct CharClassTable
{
    // Zero marks a character with no entry here, which sends the lookup on to the wide table and
    // from there to the class for other characters. The codes 0x80 to 0x9F stay zero.
    uint8_t classes[256];

    constexpr void Set(char c, uint8_t char_class) { classes[uint8_t(c)] = char_class; }

    // Later assignments override earlier ones, so the order matters: the loops fill whole ranges
    // first and the single characters are corrected afterwards. Tab, LF and CR, for example, are
    // first identifiers as control codes and then become space and line ends.
    constexpr CharClassTable() : classes()
    {
        for (int c = 1; c < 32; c++)
            classes[c] = kZVCharClassIdentifier; // control codes
        classes[0] = kZVCharClassEndOfScript;
        Set('\t', kZVCharClassSpace);
        Set('\n', kZVCharClassEndOfLine);
        Set('\r', kZVCharClassEndOfLine);
        Set(' ', kZVCharClassSpace);
        for (const char *s = "!%&*+/:<=>^|~"; *s != '\0'; s++)
            classes[uint8_t(*s)] = kZVCharClassOperator;
        for (const char *s = "$'@_`"; *s != '\0'; s++)
            classes[uint8_t(*s)] = kZVCharClassIdentifier;
        for (int c = 'A'; c <= 'Z'; c++)
            classes[c] = kZVCharClassIdentifier;
        for (int c = 'a'; c <= 'z'; c++)
            classes[c] = kZVCharClassIdentifier;
        for (int c = '0'; c <= '9'; c++)
            classes[c] = kZVCharClassNumber;
        // A point has the class of a digit, so ".5" starts a number token.
        Set('.', kZVCharClassNumber);
        Set('"', kZVCharClassQuote);
        Set('#', kZVCharClassComment);
        // Minus has a class of its own and so does not join a run of operator characters: "<=" is
        // one token, but "<-" is two.
        Set('-', kZVCharClassMinus);
        Set('(', kZVCharClassLeftParenthesis);
        Set(')', kZVCharClassRightParenthesis);
        Set('[', kZVCharClassLeftBracket);
        Set('{', kZVCharClassLeftBracket);
        Set(']', kZVCharClassRightBracket);
        Set('}', kZVCharClassRightBracket);
        Set(',', kZVCharClassComma);
        Set(';', kZVCharClassSemicolon);
        Set('?', kZVCharClassQuestionMark);
        Set('\\', kZVCharClassContinuation);
        classes[127] = kZVCharClassIdentifier;
        // This range has to be filled before the assignments below, which take the space, the
        // continuation characters and the other characters back out of it.
        for (int c = 0xA1; c <= 0xFF; c++)
            classes[c] = kZVCharClassIdentifier;
        classes[0xA0] = kZVCharClassSpace;
        classes[0xA8] = kZVCharClassContinuation;
        classes[0xAC] = kZVCharClassContinuation;
        const uint8_t others[] = {0xA4, 0xA6, 0xAD, 0xB2, 0xB3, 0xB9, 0xBC, 0xBD,
                                  0xBE, 0xD0, 0xD7, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE};
        for (uint8_t c : others)
            classes[c] = kZVCharClassOther;
    }
};

constexpr CharClassTable kCharClasses;

// The characters above 0xFF that have a class of their own, sorted by code point.
struct WideCharClass
{
    uint16_t codepoint;
    uint8_t char_class;
};

// The order by code point is needed by the binary search in ZVScriptGetCharClass; a new row in the
// wrong place could make itself or its neighbours impossible to find.
constexpr WideCharClass kWideCharClasses[] = {
    {0x0131, 15}, {0x0152, 15}, {0x0153, 15}, {0x0178, 15}, {0x0192, 15}, {0x02C6, 15}, {0x02C7, 15},
    {0x02D8, 15}, {0x02D9, 15}, {0x02DA, 15}, {0x02DB, 15}, {0x02DC, 15}, {0x02DD, 15}, {0x03A9, 15},
    {0x03C0, 15}, {0x2013, 15}, {0x2014, 15}, {0x2018, 15}, {0x2019, 15}, {0x201A, 15}, {0x201C, 15},
    {0x201D, 15}, {0x201E, 15}, {0x2020, 15}, {0x2021, 15}, {0x2022, 15}, {0x2026, 15}, {0x2030, 15},
    {0x2039, 15}, {0x203A, 15}, {0x2044, 15}, {0x20AC, 15}, {0x2122, 15}, {0x2202, 15}, {0x2206, 15},
    {0x220F, 15}, {0x2211, 15}, {0x221A, 15}, {0x221E, 15}, {0x222B, 15}, {0x2248, 15}, {0x2260, 6},
    {0x2264, 6},  {0x2265, 6},  {0x25CA, 15}, {0xF8FF, 15}, {0xFB01, 15}, {0xFB02, 15},
};

// ---- Text -----------------------------------------------------------------------------------

void TextRelease(ZVScriptText *text)
{
    // The count is a plain integer without locking, so points that share a text must not be copied
    // or destroyed on different threads at the same time.
    if (text != nullptr && --text->references == 0)
        free(text);
}

ZVScriptText *TextRetain(ZVScriptText *text)
{
    if (text != nullptr)
        text->references++;
    return text;
}

// The string's UTF-16 units up to its first zero unit.
bool TextCreate(ZVStringRef string, ZVScriptText *&r_text)
{
    // A null string gives an empty text, not a failure.
    uint32_t length = string != nullptr ? ZVStringGetLength(string) : 0;
    // Offsets and the script point's length are 32-bit signed.
    if (length >= uint32_t(INT32_MAX) / sizeof(unichar_t) - sizeof(ZVScriptText))
        return false;
    // The struct already contains one unit, which leaves room for the terminating zero after the
    // copied units.
    ZVScriptText *text = static_cast<ZVScriptText *>(malloc(sizeof(ZVScriptText) + length * sizeof(unichar_t)));
    if (text == nullptr)
        return false;
    text->references = 1;
    // The length becomes the number of units really copied, so the terminator is put directly
    // after them.
    if (length > 0)
        length = ZVStringGetChars(string, 0, length, text->units);
    text->units[length] = 0;
    uint32_t end = 0;
    // A zero unit inside the string ends the script there: "ab", zero, "cd" gives a length of 2,
    // and the units behind it are not scanned.
    while (end < length && text->units[end] != 0)
        end++;
    text->length = end;
    r_text = text;
    return true;
}

// ---- Walking the text -----------------------------------------------------------------------

inline const unichar_t *Units(const ZVScriptPoint &p)
{
    return p.text->units;
}

// Reading at or past the end gives 0, so lookahead by one unit needs no bounds check in the
// callers.
inline unichar_t UnitAt(const ZVScriptPoint &p, uint32_t offset)
{
    return offset < p.end ? Units(p)[offset] : 0;
}

inline bool IsHighSurrogate(unichar_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(unichar_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point at an offset and its width.
codepoint_t DecodeAt(const ZVScriptPoint &p, uint32_t offset, uint8_t &r_width)
{
    // The width is 1 even at the end of the text, so a caller that adds it still moves forward.
    r_width = 1;
    if (offset >= p.end)
        return 0;
    unichar_t u = Units(p)[offset];
    // A surrogate without its partner is returned as it stands, with width 1. A pair is joined:
    // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, with width 2.
    if (IsHighSurrogate(u) && offset + 1 < p.end && IsLowSurrogate(Units(p)[offset + 1]))
    {
        r_width = 2;
        return 0x10000 + ((codepoint_t(u) - 0xD800) << 10) + (Units(p)[offset + 1] - 0xDC00);
    }
    return u;
}

// The point caches the character at its position along with the width. Code that changes the
// position directly has to call this afterwards, or the next test looks at the old character.
void Load(ZVScriptPoint &p)
{
    p.character = DecodeAt(p, p.position, p.character_width);
}

// Line and column saturate rather than wrap: they are 16-bit in every error entry.
inline void AddColumns(ZVScriptPoint &p, uint32_t units)
{
    // The sum is made in 32 bits so that it can be compared before narrowing: column 65530 plus 10
    // units gives 65535. Columns count UTF-16 units, so a surrogate pair adds 2.
    uint32_t column = p.column + units;
    p.column = uint16_t(column > 0xFFFF ? 0xFFFF : column);
}

inline void NextLine(ZVScriptPoint &p)
{
    if (p.line < 0xFFFF)
        p.line++;
    p.column = 1;
}

// Moves past the current character.
void Advance(ZVScriptPoint &p)
{
    // At the end of the text this does nothing, so a loop that steps too far stays at the end.
    if (p.position >= p.end)
        return;
    // This has to come before the load below, which replaces the width with that of the next
    // character.
    AddColumns(p, p.character_width);
    p.position += p.character_width;
    Load(p);
}

void Advance(ZVScriptPoint &p, uint32_t steps)
{
    while (steps-- > 0)
        Advance(p);
}

// The code point `steps` characters ahead of the current one (0 at the end).
codepoint_t Peek(const ZVScriptPoint &p, uint32_t steps)
{
    uint32_t offset = p.position;
    uint8_t width = p.character_width;
    codepoint_t c = p.character;
    while (steps-- > 0 && offset < p.end)
    {
        offset += width;
        c = DecodeAt(p, offset, width);
    }
    return offset < p.end ? c : 0;
}

// Whether the ASCII text stands at the current position.
bool At(const ZVScriptPoint &p, const char *ascii)
{
    // A match cannot run past the end, because the units there read as 0 and differ from the
    // characters of the text sought. The comparison respects case.
    for (uint32_t i = 0; ascii[i] != '\0'; i++)
        if (UnitAt(p, p.position + i) != unichar_t(uint8_t(ascii[i])))
            return false;
    return true;
}

inline bool AtLineEnd(const ZVScriptPoint &p)
{
    return p.position < p.end && (p.character == '\n' || p.character == '\r');
}

// Consumes the line end at the current position: LF, CR, or CR LF once.
void ConsumeLineEnd(ZVScriptPoint &p)
{
    // CR LF counts as one line end and raises the line by one. The caller must already be at a
    // line end, as any other character would be taken for one.
    if (p.character == '\r' && UnitAt(p, p.position + 1) == '\n')
        p.position += 2;
    else
        p.position += 1;
    NextLine(p);
    Load(p);
}

// Consumes an LF or CR LF that directly follows (the line end after a close tag).
void ConsumeFollowingLineEnd(ZVScriptPoint &p)
{
    // A lone CR is left in place and becomes part of what follows.
    if (p.character == '\n' || (p.character == '\r' && UnitAt(p, p.position + 1) == '\n'))
        ConsumeLineEnd(p);
}

inline bool InServerPageCode(const ZVScriptPoint &p)
{
    return p.server_page && p.in_code;
}

inline bool AtCloseTag(const ZVScriptPoint &p)
{
    return p.character == '?' && UnitAt(p, p.position + 1) == '>';
}

void ClearToken(ZVScriptPoint &p)
{
    ZVValueRelease(p.token_name);
    p.token_name = nullptr;
    p.token_length = 0;
}

// Makes the current position the start of a new token.
void BeginToken(ZVScriptPoint &p)
{
    // Reading a token again after a back up starts at the same position, and the previous start
    // must then stay as it is. Otherwise both offsets would name the same token and a second back
    // up would not move.
    if (p.position != p.token_start)
    {
        p.previous_start = p.token_start;
        p.token_start = p.position;
    }
}

// ---- Server pages ---------------------------------------------------------------------------

const char *const kOpenTags[] = {"<?tmb", "<?vn", "<?varnel"};

// The length of the open tag at the current position, or 0.
uint32_t OpenTagLength(const ZVScriptPoint &p)
{
    for (const char *tag : kOpenTags)
        if (At(p, tag))
            return uint32_t(strlen(tag));
    return 0;
}

// Reads the literal text outside code. Answers true with a literal token when there was text;
// false when the scan is to go on as code in the same call.
bool ScanLiteralText(ZVScriptPoint &p)
{
    if (!(p.line == 1 && p.column == 1) && AtCloseTag(p))
    {
        Advance(p, 2);
        ConsumeFollowingLineEnd(p);
    }
    // Code follows the literal, so the mode changes here already; backing up restores the earlier
    // mode from token_in_code.
    p.in_code = 1;
    uint32_t start = p.position;
    uint32_t tag = 0;
    bool in_comment = false;
    while (p.position < p.end)
    {
        // Inside an HTML comment open tags are not looked for, so a tag that is commented out
        // there stays literal text.
        if (in_comment)
        {
            if (At(p, "-->"))
            {
                Advance(p, 3);
                in_comment = false;
                continue;
            }
        }
        else if (At(p, "<!--"))
        {
            Advance(p, 4);
            in_comment = true;
            continue;
        }
        else if ((tag = OpenTagLength(p)) != 0)
            break;
        // Line ends are consumed separately from other characters so that the line count stays
        // right across a literal of several lines.
        if (AtLineEnd(p))
            ConsumeLineEnd(p);
        else
            Advance(p);
    }
    if (p.position == start)
    {
        // An open tag right at the start (or the end of the text): code follows in this scan.
        Advance(p, tag);
        return false;
    }
    // The end is noted before the open tag is skipped, so the tag is not part of the token. For
    // "Hi<?vn put 1" the token is 0 to 2 and the position moves on to 6. If the text ended without
    // a tag, the tag length is 0 and nothing is skipped.
    uint32_t text_end = p.position;
    // The literal's own start, so that backing it up reads it again.
    if (start != p.token_start)
    {
        p.previous_start = p.token_start;
        p.token_start = start;
    }
    p.token = start;
    p.token_length = int32_t(text_end - start);
    p.last_token_type = kZVCharClassLiteral;
    Advance(p, tag);
    return true;
}

// ---- Tokens ---------------------------------------------------------------------------------

inline bool IsIdentifierStart(codepoint_t c, ZVCharClass char_class)
{
    return char_class == kZVCharClassIdentifier ||
           (char_class == kZVCharClassOther && c != 0 && ZVUnicodeIsIdentifierStart(c));
}

inline bool ContinuesIdentifier(const ZVScriptPoint &p)
{
    codepoint_t c = p.character;
    if (p.position >= p.end)
        return false;
    // A question mark may be part of an identifier, but on a server page "?>" has to end it, or
    // the close tag would be swallowed.
    if (c == '?')
        return !(p.server_page && UnitAt(p, p.position + 1) == '>');
    ZVCharClass char_class = ZVScriptGetCharClass(c);
    return char_class == kZVCharClassIdentifier || char_class == kZVCharClassNumber ||
           (char_class == kZVCharClassOther && ZVUnicodeIsIdentifierContinue(c));
}

inline bool ContinuesNumber(codepoint_t c)
{
    // This accepts hexadecimal digits and repeated points without checking that they form a
    // number: "0x1F" and "1.2.3" are each one token.
    return (c >= '0' && c <= '9') || c == '.' || c == 'x' || c == 'X' || (c >= 'a' && c <= 'f') ||
           (c >= 'A' && c <= 'F');
}

// Skips to the next line end or the end of text without consuming it.
ZVParseStatus SkipLineComment(ZVScriptPoint &p)
{
    while (p.position < p.end && !AtLineEnd(p))
        Advance(p);
    return p.position < p.end ? kZVParseStatusEndOfLine : kZVParseStatusEndOfScript;
}

// Skips a "/*" comment and its "*/"; false (after the error, back at the comment's start)
// when the text ends first.
bool SkipBlockComment(ZVScriptPoint &p)
{
    // The start is saved because an unclosed comment is reported where it begins, not at the end
    // of the text.
    uint32_t position = p.position;
    uint16_t line = p.line, column = p.column;
    Advance(p, 2);
    while (p.position < p.end)
    {
        if (At(p, "*/"))
        {
            Advance(p, 2);
            return true;
        }
        if (AtLineEnd(p))
            ConsumeLineEnd(p);
        else
            Advance(p);
    }
    p.position = position;
    p.line = line;
    p.column = column;
    // The cached character still belongs to the end of the text and has to be read again for the
    // restored position.
    Load(p);
    ZVErrorListAddAtScriptPoint(ZVParseErrorList, kZVParseErrorCommentNotClosed, p);
    return false;
}

// Skips space, comments and continuation lines. Answers 1 at the start of a token, or the
// answer the scan gives (0, 2 or 3).
ZVParseStatus SkipSpace(ZVScriptPoint &p)
{
    for (;;)
    {
        if (p.position >= p.end)
            return kZVParseStatusEndOfScript;
        codepoint_t c = p.character;
        ZVCharClass char_class = ZVScriptGetCharClass(c);
        // The line end or semicolon stays unconsumed. Repeated scans give the same answer until
        // ZVScriptPointSkipLine moves past it.
        if (char_class == kZVCharClassEndOfLine || char_class == kZVCharClassSemicolon)
            return kZVParseStatusEndOfLine;
        if (char_class == kZVCharClassSpace)
        {
            Advance(p);
            continue;
        }
        codepoint_t next = UnitAt(p, p.position + 1);
        // Comments are recognised before the character's class is used, as "-" and "/" would
        // otherwise begin a token.
        if (c == '#' || (c == '-' && next == '-') || (c == '/' && next == '/'))
            return SkipLineComment(p);
        if (c == '/' && next == '*')
        {
            if (!SkipBlockComment(p))
                return kZVParseStatusError;
            continue;
        }
        if (char_class == kZVCharClassContinuation)
        {
            // The next line continues this one.
            while (p.position < p.end && !AtLineEnd(p))
                Advance(p);
            if (p.position >= p.end)
                return kZVParseStatusEndOfScript;
            ConsumeLineEnd(p);
            continue;
        }
        if (InServerPageCode(p) && AtCloseTag(p))
            return kZVParseStatusEndOfLine;
        return kZVParseStatusNormal;
    }
}

// Reads a quoted string; the current character is the opening quote.
ZVParseStatus ScanString(ZVScriptPoint &p)
{
    // The token range begins after the quote, while token_start, set by the caller, is the quote
    // itself. Backing up therefore reads the whole string again.
    Advance(p);
    uint32_t start = p.position;
    for (;;)
    {
        if (p.position >= p.end || AtLineEnd(p))
        {
            // The partial string is the token only while the error is being added; afterwards the
            // length is cleared so that no later lookup uses it.
            p.token = start;
            p.token_length = int32_t(p.position - start);
            ZVErrorListAddAtScriptPoint(ZVParseErrorList, kZVParseErrorStringNotClosed, p);
            p.token_length = 0;
            return kZVParseStatusError;
        }
        if (p.character == '"')
            break;
        // The escaping character stays in the token as well; nothing is unescaped here. With the
        // flag on, a quote after a backslash does not end the string.
        if (p.escape && ZVScriptGetCharClass(p.character) == kZVCharClassContinuation)
        {
            // An escaped character stays in the string; a line end never does.
            codepoint_t next = Peek(p, 1);
            if (next != 0 && next != '\n' && next != '\r')
                Advance(p);
        }
        Advance(p);
    }
    p.token = start;
    p.token_length = int32_t(p.position - start);
    Advance(p); // the closing quote
    return kZVParseStatusNormal;
}

// The current token as UTF-8 in a buffer that holds any keyword; false when it cannot be one.
bool TokenAsKeywordText(const ZVScriptPoint &p, char (&r_buffer)[kZVKeywordMaxWordLength + 1], uint32_t &r_length)
{
    // A quoted string is not a keyword even if its text spells one, so its type is checked as well
    // as its length.
    if (p.last_token_type == kZVCharClassQuote || p.token_length <= 0 || p.text == nullptr)
        return false;
    uint32_t length = 0;
    uint32_t offset = p.token, end = p.token + uint32_t(p.token_length);
    while (offset < end)
    {
        uint8_t width;
        codepoint_t c = DecodeAt(p, offset, width);
        offset += width;
        char bytes[4];
        uint32_t count;
        if (c < 0x80)
            bytes[0] = char(c), count = 1;
        else if (c < 0x800)
            bytes[0] = char(0xC0 | (c >> 6)), bytes[1] = char(0x80 | (c & 0x3F)), count = 2;
        else if (c < 0x10000)
            bytes[0] = char(0xE0 | (c >> 12)), bytes[1] = char(0x80 | ((c >> 6) & 0x3F)),
            bytes[2] = char(0x80 | (c & 0x3F)), count = 3;
        else
            bytes[0] = char(0xF0 | (c >> 18)), bytes[1] = char(0x80 | ((c >> 12) & 0x3F)),
            bytes[2] = char(0x80 | ((c >> 6) & 0x3F)), bytes[3] = char(0x80 | (c & 0x3F)), count = 4;
        // The limit counts UTF-8 bytes, not characters. The character 0xE9, for example, becomes
        // 0xC3 0xA9 and takes two; a longer word fails instead of being cut short.
        if (length + count > kZVKeywordMaxWordLength)
            return false;
        memcpy(r_buffer + length, bytes, count);
        length += count;
    }
    r_buffer[length] = '\0';
    r_length = length;
    return true;
}

// Starts the point afresh over a text, with both flags off.
bool Reset(ZVScriptPoint &p, ZVScriptObject *object, ZVHandlerlist *handlers, ZVHandler *handler, ZVStringRef string,
           uint16_t line, uint16_t column)
{
    ZVScriptText *text;
    // The new text is made before the old one is released, so a failure leaves the point as it
    // was.
    if (!TextCreate(string, text))
        return false;
    ZVScriptPointDestroy(p);
    p.object = object;
    p.handlers = handlers;
    p.handler = handler;
    p.text = text;
    p.length = int32_t(text->length);
    p.position = p.token_start = p.previous_start = p.token = 0;
    p.end = text->length;
    p.token_length = 0;
    p.line = line;
    p.column = column;
    // Escapes and the server-page mode are switched off here, so a caller that wants them has to
    // set them after this call.
    p.escape = 0;
    p.last_token_type = 0;
    p.server_page = p.in_code = p.token_in_code = 0;
    Load(p);
    return true;
}

} // namespace

ZVCharClass ZVScriptGetCharClass(codepoint_t c)
{
    // Classes above 0xFF come from a binary search: 0x2264 is compared with the entries 24, 36 and
    // 42 and found at the last. Characters in neither table, including those above 0xFFFF, get the
    // class for other characters.
    if (c < 256 && kCharClasses.classes[c] != 0)
        return kCharClasses.classes[c];
    uint32_t low = 0, high = sizeof kWideCharClasses / sizeof kWideCharClasses[0];
    while (low < high)
    {
        uint32_t middle = low + (high - low) / 2;
        if (kWideCharClasses[middle].codepoint == c)
            return kWideCharClasses[middle].char_class;
        if (kWideCharClasses[middle].codepoint < c)
            low = middle + 1;
        else
            high = middle;
    }
    return kZVCharClassOther;
}

// ---- The script point -----------------------------------------------------------------------

ZVScriptPoint::ZVScriptPoint(const ZVScriptPoint &other)
    : object(other.object), handlers(other.handlers), handler(other.handler), position(other.position),
      token_start(other.token_start), previous_start(other.previous_start), end(other.end), token(other.token),
      token_length(other.token_length), token_name(nullptr), line(other.line), column(other.column), escape(0),
      last_token_type(0), length(other.length), text(TextRetain(other.text)), character(other.character),
      character_width(other.character_width), server_page(other.server_page), in_code(other.in_code),
      token_in_code(other.token_in_code)
{
}

// Restoring a saved point keeps the escape flag and the server-page mode bytes as they are.
ZVScriptPoint &ZVScriptPoint::operator=(const ZVScriptPoint &other)
{
    if (this == &other)
        return *this;
    ZVScriptText *old_text = text;
    ZVNameRef old_name = token_name;
    // The new references are taken before the old ones are released, so a text shared by both
    // points cannot be freed in between.
    text = TextRetain(other.text);
    token_name = other.token_name != nullptr ? ZVValueRetain(other.token_name) : nullptr;
    TextRelease(old_text);
    ZVValueRelease(old_name);
    object = other.object;
    handlers = other.handlers;
    handler = other.handler;
    position = other.position;
    token_start = other.token_start;
    previous_start = other.previous_start;
    end = other.end;
    token = other.token;
    token_length = other.token_length;
    line = other.line;
    column = other.column;
    length = other.length;
    character = other.character;
    character_width = other.character_width;
    last_token_type = other.last_token_type;
    return *this;
}

ZVScriptPoint::~ZVScriptPoint()
{
    ZVScriptPointDestroy(*this);
}

bool ZVScriptPointConstruct(ZVScriptPoint &point, ZVScriptObject *object, ZVHandlerlist *handlers, ZVHandler *handler,
                            ZVStringRef text)
{
    return Reset(point, object, handlers, handler, text, 0, 0);
}

bool ZVScriptPointConstructForText(ZVScriptPoint &point, ZVScriptObject *object, ZVHandlerlist *handlers,
                                   ZVStringRef text)
{
    return Reset(point, object, handlers, nullptr, text, 1, 1);
}

bool ZVScriptPointSetScript(ZVScriptPoint &point, ZVStringRef text)
{
    return Reset(point, nullptr, nullptr, nullptr, text, 0, 0);
}

// The pointers are cleared after release, so the destructor can run after an explicit call. The
// owner pointers, the line and column and the mode flags are not touched.
void ZVScriptPointDestroy(ZVScriptPoint &point)
{
    ZVValueRelease(point.token_name);
    point.token_name = nullptr;
    TextRelease(point.text);
    point.text = nullptr;
    point.position = point.token_start = point.previous_start = point.end = point.token = 0;
    point.token_length = 0;
    point.length = 0;
    point.character = 0;
    point.character_width = 1;
}

ZVParseStatus ZVScriptPointNext(ZVScriptPoint &p, ZVCharClass &r_type)
{
    ClearToken(p);
    if (p.text == nullptr)
        return kZVParseStatusEndOfScript;

    // The mode before the scan is kept because reading literal text changes it; a back up needs
    // the old value to read the literal as text again.
    p.token_in_code = p.in_code;
    if (p.server_page && !p.in_code)
    {
        if (ScanLiteralText(p))
        {
            r_type = kZVCharClassLiteral;
            return kZVParseStatusNormal;
        }
        // The open tag is consumed: what follows is code, and backing it up stays in code.
        p.token_in_code = 1;
    }

    ZVParseStatus status = SkipSpace(p);
    if (status != kZVParseStatusNormal)
        return status;

    codepoint_t c = p.character;
    ZVCharClass char_class = ZVScriptGetCharClass(c);
    ZVCharClass type;
    // A question mark starts an identifier in spite of its own class. A close tag in server-page
    // code does not get this far, since SkipSpace stops at it.
    if (IsIdentifierStart(c, char_class) || c == '?')
        type = kZVCharClassIdentifier;
    else
        type = char_class;

    BeginToken(p);
    p.token = p.position;
    switch (type)
    {
    case kZVCharClassOperator:
        while (p.position < p.end && ZVScriptGetCharClass(p.character) == kZVCharClassOperator)
            Advance(p);
        break;
    case kZVCharClassNumber:
        while (p.position < p.end && ContinuesNumber(p.character))
        {
            // A sign directly after "e" belongs to the number, so "1e+5" is one token; without
            // this step it would end after the "e".
            codepoint_t next = UnitAt(p, p.position + 1);
            if ((p.character == 'e' || p.character == 'E') && (next == '+' || next == '-'))
                Advance(p); // the exponent's sign
            Advance(p);
        }
        break;
    case kZVCharClassIdentifier:
        // "$#" is a token of its own, and letters that follow it start another one.
        if (c == '$' && UnitAt(p, p.position + 1) == '#')
        {
            Advance(p, 2);
            break;
        }
        Advance(p);
        while (ContinuesIdentifier(p))
            Advance(p);
        break;
    case kZVCharClassQuote:
        status = ScanString(p);
        if (status != kZVParseStatusNormal)
            return status;
        // The string returns here because ScanString has already set the range; the shared code
        // below would add the closing quote to its length.
        p.last_token_type = type;
        r_type = type;
        return kZVParseStatusNormal;
    default:
        Advance(p);
        break;
    }
    p.token_length = int32_t(p.position - p.token);
    p.last_token_type = type;
    r_type = type;
    return kZVParseStatusNormal;
}

ZVParseStatus ZVScriptPointNextSkippingLineEnds(ZVScriptPoint &point, ZVCharClass &r_type)
{
    // Each pass consumes the line end that stopped the scan, so the loop ends at a token, an error
    // or the end of the script.
    for (;;)
    {
        ZVParseStatus status = ZVScriptPointNext(point, r_type);
        if (status != kZVParseStatusEndOfLine)
            return status;
        ZVScriptPointSkipLine(point);
    }
}

ZVParseStatus ZVScriptPointBackup(ZVScriptPoint &p)
{
    uint32_t target;
    // Two steps back are possible. In "put x" after "x", the position is 5, token_start 4 and
    // previous_start 0: the first call goes to 4, and the second, with nothing read since, to 0. A
    // third stays at 0. An empty quoted string has length 0, which is why the type is tested too.
    if (p.token_length > 0 || p.last_token_type == kZVCharClassQuote || p.position != p.token_start)
        target = p.token_start; // the token just read (or, after a scan that read none, the last one)
    else
        target = p.previous_start; // a second back up: the token before
    if (target < p.position)
    {
        uint32_t units = p.position - target;
        p.column = uint16_t(p.column > units ? p.column - units : 1);
    }
    p.position = target;
    // After the second step the earlier token becomes the current one, so reading it again does
    // not shift the remembered starts.
    if (p.token_start > target)
        p.token_start = target;
    p.in_code = p.token_in_code;
    ClearToken(p);
    p.last_token_type = 0;
    if (p.text != nullptr)
        Load(p);
    return kZVParseStatusNormal;
}

ZVParseStatus ZVScriptPointSkipLine(ZVScriptPoint &p)
{
    // Semicolons and close tags between quotes do not end the line. A line end does in any case,
    // so an unclosed quote affects one line at most.
    bool quoted = false;
    while (p.position < p.end)
    {
        if (AtLineEnd(p))
        {
            ConsumeLineEnd(p);
            return kZVParseStatusNormal;
        }
        if (p.character == '"')
            quoted = !quoted;
        else if (!quoted && p.character == ';')
        {
            Advance(p);
            return kZVParseStatusNormal;
        }
        else if (!quoted && InServerPageCode(p) && AtCloseTag(p))
        {
            // The end of the code: literal text follows from the next scan.
            Advance(p, 2);
            ConsumeFollowingLineEnd(p);
            p.in_code = 0;
            return kZVParseStatusNormal;
        }
        Advance(p);
    }
    return kZVParseStatusEndOfScript;
}

ZVNameRef ZVScriptPointGetTokenName(ZVScriptPoint &p)
{
    // The name is made on first use and kept until the token is cleared. The point owns it, so a
    // caller that needs it longer has to retain it. An empty token, or a name that cannot be
    // created, gives the empty name.
    if (p.token_name == nullptr)
    {
        const unichar_t *units = p.text != nullptr ? Units(p) + p.token : nullptr;
        ZVNameRef name;
        if (p.token_length > 0 && ZVNameCreateWithChars(units, uint32_t(p.token_length), name))
            p.token_name = name;
        else
            p.token_name = ZVValueRetain(ZVEmptyName);
    }
    return p.token_name;
}

ZVStringRef ZVScriptPointGetTokenString(ZVScriptPoint &point)
{
    return ZVNameGetString(ZVScriptPointGetTokenName(point));
}

// Unlike the name, the string is a new reference that belongs to the caller, and the point is left
// unchanged.
bool ZVScriptPointCopyTokenString(const ZVScriptPoint &p, ZVStringRef &r_string)
{
    if (p.token_length <= 0 || p.text == nullptr)
    {
        r_string = ZVValueRetain(ZVEmptyString);
        return true;
    }
    return ZVStringCreateWithChars(Units(p) + p.token, uint32_t(p.token_length), r_string);
}

bool ZVScriptPointTokenIs(ZVScriptPoint &point, const char *word)
{
    // The comparison is folded, so case does not matter. The token's type is not looked at, so a
    // quoted string with the same text matches too.
    return ZVStringIsEqualToCString(ZVScriptPointGetTokenString(point), word, kZVStringOptionCompareFolded);
}

void ZVScriptPointGetErrorPosition(const ZVScriptPoint &p, uint16_t &r_line, uint16_t &r_column)
{
    // The column is moved back to the token before the current one: with position 20,
    // previous_start 12 and column 21 the result is 13. It does not fall below 1, and the line is
    // the current one.
    uint32_t units = p.position > p.previous_start ? p.position - p.previous_start : 0;
    r_line = p.line;
    r_column = uint16_t(p.column > units ? p.column - units : 1);
}

ZVParseStatus ZVScriptPointLookup(ZVScriptPoint &point, uint32_t table, const ZVKeywordEntry *&r_row)
{
    char word[kZVKeywordMaxWordLength + 1];
    uint32_t length;
    if (!TokenAsKeywordText(point, word, length) || !ZVKeywordTableFind(table, word, length, r_row))
        return kZVParseStatusNoMatch;
    return kZVParseStatusNormal;
}

ZVParseStatus ZVScriptPointSkipToken(ZVScriptPoint &point, uint32_t table, ZVTokenClass token_class,
                                     int32_t token_id)
{
    ZVCharClass type;
    // A line end, the end of the script or an error is passed on without backing up, so a caller
    // can tell it from a token that does not match.
    ZVParseStatus status = ZVScriptPointNext(point, type);
    if (status != kZVParseStatusNormal)
        return status;
    if (type == kZVCharClassOperator || type == kZVCharClassMinus || type == kZVCharClassLeftParenthesis ||
        type == kZVCharClassRightParenthesis || type == kZVCharClassIdentifier)
    {
        const ZVKeywordEntry *row;
        // A token id of 0 accepts every id of the class. Other ids are compared by their low 16
        // bits. On a match the token stays consumed.
        if (ZVScriptPointLookup(point, table, row) == kZVParseStatusNormal && row->token_class == token_class &&
            (token_id == 0 || uint16_t(row->token_id) == uint16_t(token_id)))
            return kZVParseStatusNormal;
    }
    ZVScriptPointBackup(point);
    return kZVParseStatusNoMatch;
}

ZVParseStatus ZVScriptPointLookupConstant(ZVScriptPoint &point, const ZVScriptConstant *&r_constant)
{
    char word[kZVKeywordMaxWordLength + 1];
    uint32_t length;
    if (!TokenAsKeywordText(point, word, length) || !ZVScriptConstantFind(word, length, r_constant))
        return kZVParseStatusNoMatch;
    return kZVParseStatusNormal;
}

bool ZVScriptPointLookupConstantText(ZVScriptPoint &point, const char *&r_text)
{
    const ZVScriptConstant *constant;
    // Without a match the text is left unset, so the caller must check the answer before using it.
    if (ZVScriptPointLookupConstant(point, constant) != kZVParseStatusNormal)
        return false;
    r_text = constant->text();
    return true;
}
