// The scanner of the script language. A ZVScriptPoint holds one script's text as UTF-16, walks
// it code point by code point, cuts it into tokens, counts lines and columns for error
// positions, looks words up in the keyword tables and the built-in constants, requires a
// keyword, backs up one token and skips the rest of a statement. In server-page mode the text
// outside the open and close tags comes back as literal-text tokens.
//
// Parsers save a script point by assignment before a trial reading and restore it by
// assignment when they fall back to another reading.
#pragma once

#include "foundation/types.h"
#include "script/keyword_tables.h"

class ZVScriptObject;
class ZVHandlerlist;
class ZVHandler;

// The result of scanner and parser operations.
typedef uint32_t ZVParseStatus;
enum : ZVParseStatus
{
    kZVParseStatusError = 0,
    kZVParseStatusNormal = 1,    // a token was read, a keyword found, a parse succeeded
    kZVParseStatusEndOfLine = 2, // a line end, ";" or "?>" in server-page code
    kZVParseStatusEndOfScript = 3,
    kZVParseStatusNoMatch = 4,
    kZVParseStatusComplete = 5, // an operator's own parse took its right side itself
};

// Character classes; a scanned token's type is the class of its first character.
typedef int32_t ZVCharClass;
enum : ZVCharClass
{
    kZVCharClassOther = 0, // decided by the Unicode identifier properties
    kZVCharClassEndOfScript = 2,
    kZVCharClassEndOfLine = 3,
    kZVCharClassSpace = 4,
    kZVCharClassComment = 5,
    kZVCharClassOperator = 6,
    kZVCharClassMinus = 7,
    kZVCharClassNumber = 8,
    kZVCharClassLeftParenthesis = 9,
    kZVCharClassRightParenthesis = 10,
    kZVCharClassLeftBracket = 11,
    kZVCharClassRightBracket = 12,
    kZVCharClassComma = 13,
    kZVCharClassSemicolon = 14,
    kZVCharClassIdentifier = 15,
    kZVCharClassContinuation = 16,
    kZVCharClassQuote = 17,
    kZVCharClassLiteral = 18, // token type only: literal text of a server page
    kZVCharClassQuestionMark = 19,
};

// The class of a code point (before the Unicode identifier properties are asked).
ZVCharClass ZVScriptGetCharClass(codepoint_t c);

// The script's text: UTF-16 units ending in one zero unit, shared between copies.
struct ZVScriptText;

struct ZVScriptPoint
{
    ZVScriptObject *object = nullptr; // none of the three is owned
    ZVHandlerlist *handlers = nullptr;
    ZVHandler *handler = nullptr;

    // Offsets into the text, in UTF-16 units.
    uint32_t position = 0;         // the current character
    uint32_t token_start = 0;      // where the current token began
    uint32_t previous_start = 0;   // where the token before it began
    uint32_t end = 0;              // the end of the text

    uint32_t token = 0;        // the current token's characters
    int32_t token_length = 0;  // in UTF-16 units
    ZVNameRef token_name = nullptr; // owned; made on request, none until then

    uint16_t line = 0;
    uint16_t column = 0;
    uint8_t escape = 0; // a backslash in a quoted string takes the next character into it
    ZVCharClass last_token_type = 0;

    int32_t length = 0;
    ZVScriptText *text = nullptr; // owned (shared by reference between copies)

    codepoint_t character = 0;
    uint8_t character_width = 1;

    uint8_t server_page = 0;     // the text alternates between literal text and code
    uint8_t in_code = 0;         // between an open tag and "?>"
    uint8_t token_in_code = 0;   // in_code when the last token's scan began

    ZVScriptPoint() = default;
    ZVScriptPoint(const ZVScriptPoint &other);
    ZVScriptPoint &operator=(const ZVScriptPoint &other);
    ~ZVScriptPoint();
};

// How deeply the blocks and parenthesised groups being parsed nest. Parsing, running and
// deleting a statement or expression recurse once per level, so a script that nests deeper
// than the limit fails to parse instead of running out of stack.
constexpr uint32_t kZVParseMaximumNesting = 256;
inline uint32_t ZVParseNestingDepth = 0;

// One level of nesting for as long as it lives.
class ZVParseNestingLevel
{
public:
    ZVParseNestingLevel() { ZVParseNestingDepth++; }
    ~ZVParseNestingLevel() { ZVParseNestingDepth--; }
    ZVParseNestingLevel(const ZVParseNestingLevel &) = delete;
    ZVParseNestingLevel &operator=(const ZVParseNestingLevel &) = delete;
    bool TooDeep() const { return ZVParseNestingDepth > kZVParseMaximumNesting; }
};

// A script point over a text for an object, handler list and handler (each may be none); line
// and column 0. A text of none is the empty text.
bool ZVScriptPointConstruct(ZVScriptPoint &point, ZVScriptObject *object, ZVHandlerlist *handlers, ZVHandler *handler,
                            ZVStringRef text);
// Over a whole script, for the handler-list parser: no handler; line 1, column 1.
bool ZVScriptPointConstructForText(ZVScriptPoint &point, ZVScriptObject *object, ZVHandlerlist *handlers,
                                   ZVStringRef text);
// Over a text alone: no object, handler list or handler; line 0, column 0.
bool ZVScriptPointSetScript(ZVScriptPoint &point, ZVStringRef text);
// Releases the cached name and the text (also done by the destructor).
void ZVScriptPointDestroy(ZVScriptPoint &point);

inline void ZVScriptPointSave(const ZVScriptPoint &point, ZVScriptPoint &r_saved) { r_saved = point; }
inline void ZVScriptPointRestore(ZVScriptPoint &point, const ZVScriptPoint &saved) { point = saved; }
inline void ZVScriptPointSetEscapeFlag(ZVScriptPoint &point, bool escape) { point.escape = escape ? 1 : 0; }
inline void ZVScriptPointSetServerPageMode(ZVScriptPoint &point, bool on) { point.server_page = on ? 1 : 0; }

// Scans the next token: 0 error (reported), 1 a token of the type given, 2 end of line (not
// consumed), 3 end of script.
ZVParseStatus ZVScriptPointNext(ZVScriptPoint &point, ZVCharClass &r_type);
// As next, skipping to the end of each statement while the answer is end of line.
ZVParseStatus ZVScriptPointNextSkippingLineEnds(ZVScriptPoint &point, ZVCharClass &r_type);
// Un-reads the current token (after a scan that read none, the last token read); a second back
// up un-reads the token before. The column goes back, the line does not. Always 1.
ZVParseStatus ZVScriptPointBackup(ZVScriptPoint &point);
// Consumes up to and including the next line end, ";" outside quotes or (in server-page code)
// "?>": 3 at the end of the script, else 1.
ZVParseStatus ZVScriptPointSkipLine(ZVScriptPoint &point);

// The current token as a name (case kept; borrowed, cached until the next scan or back up) and
// as that name's string; the empty name when it cannot be made.
ZVNameRef ZVScriptPointGetTokenName(ZVScriptPoint &point);
ZVStringRef ZVScriptPointGetTokenString(ZVScriptPoint &point);
// A new string of the current token's text.
bool ZVScriptPointCopyTokenString(const ZVScriptPoint &point, ZVStringRef &r_string);
// Whether the current token equals the text, normalised and without regard to case.
bool ZVScriptPointTokenIs(ZVScriptPoint &point, const char *word);

// The line, and the column where the token before the current one began (at least 1).
void ZVScriptPointGetErrorPosition(const ZVScriptPoint &point, uint16_t &r_line, uint16_t &r_column);

// Finds the current token in a keyword table: 1 with the row, or 4. Quoted strings and empty
// tokens never match.
ZVParseStatus ZVScriptPointLookup(ZVScriptPoint &point, uint32_t table, const ZVKeywordEntry *&r_row);
// Scans the next token and consumes it when it is a word of the table with the token class
// and (unless the id is 0) the token id; otherwise backs it up and answers 4. A scan that does
// not answer 1 passes its answer on.
ZVParseStatus ZVScriptPointSkipToken(ZVScriptPoint &point, uint32_t table, ZVTokenClass token_class,
                                     int32_t token_id);

// The built-in constant the current token names: 1 with the row, or 4 (quoted strings never
// name one). Constants a handler or script declares are the parsers' to ask first.
ZVParseStatus ZVScriptPointLookupConstant(ZVScriptPoint &point, const ZVScriptConstant *&r_constant);
// The text of the built-in constant the current token names.
bool ZVScriptPointLookupConstantText(ZVScriptPoint &point, const char *&r_text);
