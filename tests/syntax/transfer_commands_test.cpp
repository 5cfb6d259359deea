// The security and transfer commands and print, run from handler texts. The routines are
// replaced here by recorders that note their operands as one line and then answer 573 as a
// routine this program does not link does; the Legacy imports are left to the module itself.
// A recorder stands for every routine of a module's file, so that the file stays out of this
// program (the end-to-end tests run the modules' own from scripts). Each case names the
// parse error, the execution error, or the call it must make.

#include "foundation/foundation.h"
#include "script/error_list.h"
#include "script/exec_context.h"
#include "script/exec_value.h"
#include "modules/interface_export.h"
#include "modules/interface_image_transfer.h"
#include "modules/interface_snapshot.h"
#include "modules/module_table.h"
#include "modules/printing.h"
#include "modules/security_commands.h"
#include "syntax/transfer_commands.h"
#include "system/secure_mode.h"

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/script_runner.h"
#include "support/display_host_double.h"

#include <string>

// What the recorders heard last; the object forms' test reads it too.
std::string g_transfer_call;

namespace
{

// s_call is a second name for the global, not a copy, so clearing or filling either one changes
// the same string. The global needs external linkage because another test reads it, while this
// alias stays private to the file.
std::string &s_call = g_transfer_call;

// A null reference is written as "-" and an empty string as nothing, so the expected lines can
// tell an operand that was left out from one that is empty. An encrypt without an iv gives "-" in
// that place, whereas rsa without a passphrase gives "Security.RsaEncrypt|x|true|k|", which ends
// in an empty field.
std::string S(ZVStringRef string) { return string == nullptr ? "-" : Text(string); }
std::string S(ZVNameRef name) { return name == nullptr ? "-" : Text(ZVNameGetString(name)); }
std::string S(uint32_t number) { return std::to_string(number); }
std::string S(int32_t number) { return std::to_string(number); }
// Pointers convert to bool in C++, so a pointer type with no overload of its own can end up here
// and be written as "true" or "false" without any complaint from the compiler. The recorders
// therefore compare object pointers with nullptr themselves, which keeps the meaning of the field
// plain.
std::string S(bool flag) { return flag ? "true" : "false"; }
// The parts of one operand are joined with colons, because "|" is what separates operands in the
// recorded line. A point of 10,20 stays a single field, "10:20".
std::string S(ZVPoint point) { return std::to_string(point.x) + ":" + std::to_string(point.y); }
std::string S(const ZVPoint *point) { return point == nullptr ? "-" : S(*point); }
// Scripts give a rectangle as left, top, right and bottom, but the line holds its origin and its
// size. The rect "1,2,11,22" must therefore be expected as "1:2:10:20", since 11 - 1 is 10 and 22
// - 2 is 20.
std::string S(ZVRectangle r)
{
    return std::to_string(r.x) + ":" + std::to_string(r.y) + ":" + std::to_string(r.width) + ":" +
           std::to_string(r.height);
}
std::string S(const ZVRectangle *r) { return r == nullptr ? "-" : S(*r); }
// Only the length is noted, not the content. The unicode bookmark with the title "t" shows as "1
// bytes", so a case cannot notice wrong bytes of the right number.
std::string S(ZVDataRef data)
{
    return data == nullptr ? "-" : std::to_string(ZVDataGetByteCount(data)) + " bytes";
}
// The line gives the kind and the count, not the colours themselves. In the cases a standard
// palette is 1/0, "16 color" is 2/16, and the two colours "red" and "blue" are 3/2. A null pointer
// means that no palette clause was given and is written as "-".
std::string S(const ZVImagePaletteSettings *p)
{
    if (p == nullptr)
        return "-";
    return "palette " + std::to_string(p->kind) + "/" + std::to_string(p->count);
}

// This ends the recursion of the template below when no operands are left. It has to be declared
// before the template, because the final call passes only a std::string and argument-dependent
// lookup would not search this namespace for it.
void Join(std::string &) {}
// Each step writes a "|" and the first operand, then passes on the rest, so the operands appear in
// the order they were given. The S overloads must stand above this template: for built-in types
// such as uint32_t only the names already declared here are found.
template <typename T, typename... R> void Join(std::string &line, const T &first, const R &...rest)
{
    line += "|" + S(first);
    Join(line, rest...);
}

// Records the call and answers as a routine this program does not link does.
template <typename... A> void Record(ZVExecContext &ctxt, const char *descriptor, const A &...args)
{
    // The assignment drops whatever an earlier call left, so the string holds only the last call
    // and never a history. A statement that called two recorders would show just the second.
    s_call = descriptor;
    Join(s_call, args...);
    // The parameter count is the number of operands handed to Record, which may be lower than the
    // number the routine takes. Recorders that leave out the metadata, for instance, report one
    // fewer for it.
    ZVExecMethodInfo method = {descriptor, int32_t(sizeof...(args))};
    ZVExecRoutineNotAvailable(ctxt, method);
}

} // namespace

// The recorders stand outside the unnamed namespace because the statements under test reach them
// by their external names at link time. Name and parameter types must match the declarations in
// the module headers exactly. A changed type would define another overload and leave the declared
// routine without its recorder. A key length of 0 is what arrives when the script has no "at ...
// bit" clause.
void ZVSecurityExecBlockEncryptWithPassword(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher,
                                            ZVStringRef password, ZVStringRef salt, ZVStringRef iv,
                                            uint32_t key_length)
{
    Record(ctxt, "Security.BlockEncryptWithPassword", data, cipher, password, salt, iv, key_length);
}
void ZVSecurityExecBlockDecryptWithPassword(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher,
                                            ZVStringRef password, ZVStringRef salt, ZVStringRef iv,
                                            uint32_t key_length)
{
    Record(ctxt, "Security.BlockDecryptWithPassword", data, cipher, password, salt, iv, key_length);
}
// The key form has no salt operand, which agrees with the case where "with key" followed by "and
// salt" is parse error 469. The iv and the key length remain optional, as in
// "Security.BlockDecryptWithKey|x|bf|k|-|0".
void ZVSecurityExecBlockEncryptWithKey(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher, ZVStringRef key,
                                       ZVStringRef iv, uint32_t key_length)
{
    Record(ctxt, "Security.BlockEncryptWithKey", data, cipher, key, iv, key_length);
}
void ZVSecurityExecBlockDecryptWithKey(ZVExecContext &ctxt, ZVStringRef data, ZVNameRef cipher, ZVStringRef key,
                                       ZVStringRef iv, uint32_t key_length)
{
    Record(ctxt, "Security.BlockDecryptWithKey", data, cipher, key, iv, key_length);
}
void ZVSecurityExecRsaEncrypt(ZVExecContext &ctxt, ZVStringRef data, bool is_public, ZVStringRef key,
                              ZVStringRef passphrase)
{
    Record(ctxt, "Security.RsaEncrypt", data, is_public, key, passphrase);
}
void ZVSecurityExecRsaDecrypt(ZVExecContext &ctxt, ZVStringRef data, bool is_public, ZVStringRef key,
                              ZVStringRef passphrase)
{
    Record(ctxt, "Security.RsaDecrypt", data, is_public, key, passphrase);
}
// Verification is on unless the script says "without verification", so the plain form records
// "h:443|true|-". The last field is the host from "for host", or "-" when that clause is absent.
void ZVSecurityExecSecureSocket(ZVExecContext &ctxt, ZVNameRef socket, bool verify, ZVNameRef host)
{
    Record(ctxt, "Security.SecureSocket", socket, verify, host);
}
// Both pointers are null when their clause is missing, so a bare "import snapshot" gives "-|-".
// That differs from a rectangle or size of zeros, which would be written out as numbers.
void ZVInterfaceExecImportSnapshotOfScreen(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size)
{
    Record(ctxt, "Interface.ImportSnapshotOfScreen", area, size);
}
void ZVInterfaceExecImportSnapshotOfStack(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef display,
                                          const ZVRectangle *area, const ZVPoint *size)
{
    Record(ctxt, "Interface.ImportSnapshotOfStack", stack, display, area, size);
}
void ZVInterfaceExecImportAudioClip(ZVExecContext &ctxt, ZVStringRef file)
{
    Record(ctxt, "Interface.ImportAudioClip", file);
}
void ZVInterfaceExecImportVideoClip(ZVExecContext &ctxt, ZVStringRef file)
{
    Record(ctxt, "Interface.ImportVideoClip", file);
}
// An object has no stable text to compare, so the line says only whether a container was passed.
// It is false in the import cases, which name no container or fail before the call.
void ZVInterfaceExecImportImage(ZVExecContext &ctxt, ZVStringRef file, ZVStringRef mask, ZVObject *container)
{
    Record(ctxt, "Interface.ImportImage", file, mask, container != nullptr);
}
// The metadata goes unrecorded and r_data is left as the caller passed it. The call ends in the
// 573 error, so there is no data for the statement to store.
void ZVInterfaceExecExportSnapshotOfScreen(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size,
                                           uint32_t format, ZVImagePaletteSettings *palette,
                                           ZVImageMetadata *metadata, ZVDataRef &r_data)
{
    Record(ctxt, "Interface.ExportSnapshotOfScreen", area, size, format, palette);
}
void ZVInterfaceExecExportSnapshotOfScreenToFile(ZVExecContext &ctxt, const ZVRectangle *area, const ZVPoint *size,
                                                 uint32_t format, ZVImagePaletteSettings *palette,
                                                 ZVImageMetadata *metadata, ZVStringRef file, ZVStringRef mask)
{
    Record(ctxt, "Interface.ExportSnapshotOfScreenToFile", area, size, format, palette, file, mask);
}
void ZVInterfaceExecExportSnapshotOfStack(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef display,
                                          const ZVRectangle *area, const ZVPoint *size, uint32_t format,
                                          ZVImagePaletteSettings *palette, ZVImageMetadata *, ZVDataRef &)
{
    Record(ctxt, "Interface.ExportSnapshotOfStack", stack, display, area, size, format, palette);
}
void ZVInterfaceExecExportSnapshotOfStackToFile(ZVExecContext &ctxt, ZVStringRef stack, ZVStringRef display,
                                                const ZVRectangle *area, const ZVPoint *size, uint32_t format,
                                                ZVImagePaletteSettings *palette, ZVImageMetadata *,
                                                ZVStringRef file, ZVStringRef mask)
{
    Record(ctxt, "Interface.ExportSnapshotOfStackToFile", stack, display, area, size, format, palette, file, mask);
}
// The last field is the number of metadata entries, with 99 standing for metadata that has no
// array at all. The cases expect 0, so the statement has to pass an empty array both when there is
// no metadata clause and when tMeta holds nothing.
void ZVInterfaceExecExportImageToFile(ZVExecContext &ctxt, ZVObject *image, uint32_t format,
                                      ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVStringRef file,
                                      ZVStringRef mask)
{
    Record(ctxt, "Interface.ExportImageToFile", image != nullptr, format, palette, file, mask,
           metadata->array != nullptr ? ZVArrayGetCount(metadata->array) : 99u);
}
// The container form gives data, which the statement stores.
void ZVInterfaceExecExportImage(ZVExecContext &ctxt, ZVObject *image, uint32_t format,
                                ZVImagePaletteSettings *palette, ZVImageMetadata *metadata, ZVDataRef &r_data)
{
    // This one fills the line by hand instead of using Record, because Record would raise 573 and
    // stop the handler before the destination is written. A row of kCases marked kCalls cannot
    // cover it, since that outcome demands the error, so ExportIntoAContainer tests it separately.
    s_call = "Interface.ExportImage";
    Join(s_call, image != nullptr, format, palette);
    // The array has no terminating zero, which is why the length 3 is passed along with it. The
    // same three letters come back as "PNG" in the output of ExportIntoAContainer.
    const char_t bytes[] = {'P', 'N', 'G'};
    ZVDataCreateWithBytes(bytes, 3, r_data);
}
void ZVPrintingExecPrintAnchor(ZVExecContext &ctxt, ZVStringRef name, ZVPoint location)
{
    Record(ctxt, "Printing.PrintAnchor", name, location);
}
// The kind tells the link forms apart: the cases expect 0 for a plain destination, 1 after
// "anchor" and 2 after "url". The remaining operands have the same form in all three.
void ZVPrintingExecPrintLink(ZVExecContext &ctxt, uint32_t kind, ZVStringRef destination, ZVRectangle area)
{
    Record(ctxt, "Printing.PrintLink", kind, destination, area);
}
// Clauses left out arrive as zeros, not as missing values, so a bare bookmark gives "t|0|0:0|0".
// In the cases "initially closed" is state 1, while "initially open" gives the same 0 as no
// clause.
void ZVPrintingExecPrintNativeBookmark(ZVExecContext &ctxt, ZVStringRef title, uint32_t level, ZVPoint location,
                                       uint32_t state)
{
    Record(ctxt, "Printing.PrintNativeBookmark", title, level, location, state);
}
void ZVPrintingExecPrintUnicodeBookmark(ZVExecContext &ctxt, ZVDataRef title, uint32_t level, ZVPoint location,
                                        uint32_t state)
{
    Record(ctxt, "Printing.PrintUnicodeBookmark", title, level, location, state);
}
// The first field is false when the script names no stack, as in "print all cards", and the second
// is true only for "print marked cards". The form with a rectangle adds its two corners as
// separate points and does not turn them into origin and size.
void ZVPrintingExecPrintAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked)
{
    Record(ctxt, "Printing.PrintAllCards", stack != nullptr, marked);
}
void ZVPrintingExecPrintRectOfAllCards(ZVExecContext &ctxt, ZVStack *stack, bool marked, ZVPoint from, ZVPoint to)
{
    Record(ctxt, "Printing.PrintRectOfAllCards", stack != nullptr, marked, from, to);
}
void ZVPrintingExecPrintCard(ZVExecContext &ctxt, ZVObject *card) { Record(ctxt, "Printing.PrintCard", card != nullptr); }
void ZVPrintingExecPrintCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVRectangle destination)
{
    Record(ctxt, "Printing.PrintCardIntoRect", card != nullptr, destination);
}
void ZVPrintingExecPrintSomeCards(ZVExecContext &ctxt, int32_t count) { Record(ctxt, "Printing.PrintSomeCards", count); }
void ZVPrintingExecPrintRectOfSomeCards(ZVExecContext &ctxt, int32_t count, ZVPoint from, ZVPoint to)
{
    Record(ctxt, "Printing.PrintRectOfSomeCards", count, from, to);
}
void ZVPrintingExecPrintBreak(ZVExecContext &ctxt) { Record(ctxt, "Printing.PrintBreak"); }
void ZVPrintingExecPrintRectOfCard(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to)
{
    Record(ctxt, "Printing.PrintRectOfCard", card != nullptr, from, to);
}
void ZVPrintingExecPrintRectOfCardIntoRect(ZVExecContext &ctxt, ZVObject *card, ZVPoint from, ZVPoint to,
                                           ZVRectangle destination)
{
    Record(ctxt, "Printing.PrintRectOfCardIntoRect", card != nullptr, from, to, destination);
}
// The print job and the printer dialogs (the open, close, reset, cancel and answer commands).
void ZVPrintingExecResetPrinting(ZVExecContext &ctxt) { Record(ctxt, "Printing.ResetPrinting"); }
// No row of kCases runs the print job or dialog commands, yet their recorders have to exist.
// Leaving one out could bring the module's own file into the link, where its other routines would
// clash with the recorders defined here.
void ZVPrintingExecCancelPrinting(ZVExecContext &ctxt) { Record(ctxt, "Printing.CancelPrinting"); }
void ZVPrintingExecOpenPrinting(ZVExecContext &ctxt) { Record(ctxt, "Printing.OpenPrinting"); }
void ZVPrintingExecOpenPrintingWithDialog(ZVExecContext &ctxt, bool as_sheet)
{
    Record(ctxt, "Printing.OpenPrintingWithDialog", as_sheet);
}
void ZVPrintingExecOpenPrintingToDestination(ZVExecContext &ctxt, ZVStringRef device, ZVStringRef destination,
                                             ZVArrayRef)
{
    Record(ctxt, "Printing.OpenPrintingToDestination", device, destination);
}
void ZVPrintingExecClosePrinting(ZVExecContext &ctxt) { Record(ctxt, "Printing.ClosePrinting"); }
void ZVPrintingExecAnswerPrinter(ZVExecContext &ctxt, bool as_sheet)
{
    Record(ctxt, "Printing.AnswerPrinter", as_sheet);
}
void ZVPrintingExecAnswerPageSetup(ZVExecContext &ctxt, bool as_sheet)
{
    Record(ctxt, "Printing.AnswerPageSetup", as_sheet);
}

namespace
{

// The outcome selects the branch that Check takes. Only kParseError expects the text to be
// refused; the other outcomes first require that it parses and then look at the status, the errors
// and the recorded call.
enum Outcome
{
    kCalls,      // ends in the 573 of the routine, having made the call
    kParseError, // the code is in the parse-error list
    kExecError,  // the code is in the execution-error list and no routine was called
    kQuiet,      // runs to its end and calls nothing
};

// The expected value is text for every outcome, so one table can hold both recorded lines and
// decimal error codes. The body is a single statement and may use tData and tMeta, which Check
// declares in front of it.
struct Case
{
    const char *body;
    Outcome outcome;
    const char *expected; // the call, or the code
};

// In the export rows the format number is the field before the palette, and it depends on more
// than the word after "as". Plain "raw" is 18, "raw" with a palette 26 and "raw bgra" with a
// palette 21. With no "as" clause, the image export gives 6 and the stack snapshot 8. A change to
// these choices in the statement has to be carried into the rows.
const Case kCases[] = {
    // encrypt and decrypt with a block cipher
    {"encrypt \"x\" using \"aes-128-cbc\" with password \"p\"", kCalls,
     "Security.BlockEncryptWithPassword|x|aes-128-cbc|p|-|-|0"},
    {"encrypt \"x\" using \"aes-128-cbc\" with \"p\"", kCalls,
     "Security.BlockEncryptWithPassword|x|aes-128-cbc|p|-|-|0"},
    {"decrypt \"x\" using \"bf\" with password \"p\" and salt \"s\" and iv \"v\" at 128 bit", kCalls,
     "Security.BlockDecryptWithPassword|x|bf|p|s|v|128"},
    {"encrypt \"x\" using \"bf\" with password \"p\" and salt \"s\"", kCalls,
     "Security.BlockEncryptWithPassword|x|bf|p|s|-|0"},
    {"encrypt \"x\" using \"bf\" with key \"k\" and iv \"v\" at 64 bit", kCalls,
     "Security.BlockEncryptWithKey|x|bf|k|v|64"},
    {"decrypt \"x\" using \"bf\" with key \"k\"", kCalls, "Security.BlockDecryptWithKey|x|bf|k|-|0"},
    // RSA
    {"encrypt \"x\" using rsa with public key \"k\"", kCalls, "Security.RsaEncrypt|x|true|k|"},
    {"decrypt \"x\" using rsa with private key \"k\" and passphrase \"p\"", kCalls,
     "Security.RsaDecrypt|x|false|k|p"},
    // encrypt parse errors
    {"encrypt", kParseError, "463"},
    {"encrypt \"x\"", kParseError, "460"},
    {"encrypt \"x\" using", kParseError, "464"},
    {"encrypt \"x\" using \"bf\"", kParseError, "461"},
    {"encrypt \"x\" using \"bf\" with", kParseError, "465"},
    {"encrypt \"x\" using \"bf\" with key \"k\" and salt \"s\"", kParseError, "469"},
    {"encrypt \"x\" using \"bf\" with password \"p\" and salt", kParseError, "466"},
    {"encrypt \"x\" using \"bf\" with password \"p\" and pepper", kParseError, "469"},
    {"encrypt \"x\" using \"bf\" with password \"p\" and iv", kParseError, "467"},
    {"encrypt \"x\" using \"bf\" with password \"p\" at", kParseError, "468"},
    {"encrypt \"x\" using \"bf\" with password \"p\" at 128", kParseError, "462"},
    {"encrypt \"x\" using rsa with key \"k\"", kParseError, "469"},
    {"encrypt \"x\" using rsa with public \"k\"", kParseError, "469"},
    {"encrypt \"x\" using rsa with public key", kParseError, "465"},
    {"encrypt \"x\" using rsa with public key \"k\" and \"p\"", kParseError, "469"},
    // encrypt operands that do not evaluate
    {"encrypt \"x\" using \"bf\" with password \"p\" at \"many\" bit", kExecError, "368"},
    {"encrypt nosuchfunc() using \"bf\" with password \"p\"", kExecError, "471"},

    // secure
    {"secure socket \"h:443\"", kCalls, "Security.SecureSocket|h:443|true|-"},
    {"secure socket \"h:443\" without verification", kCalls, "Security.SecureSocket|h:443|false|-"},
    {"secure socket \"h:443\" with verification for host \"example.org\"", kCalls,
     "Security.SecureSocket|h:443|true|example.org"},
    {"secure \"h:443\"", kParseError, "539"},
    {"secure socket", kParseError, "540"},
    {"secure socket \"h:443\" with", kParseError, "541"},
    {"secure socket \"h:443\" with care", kParseError, "541"},
    {"secure socket \"h:443\" without", kParseError, "541"},
    {"secure socket \"h:443\" for", kParseError, "549"},
    {"secure socket \"h:443\" for host", kParseError, "548"},

    // import
    {"import snapshot", kCalls, "Interface.ImportSnapshotOfScreen|-|-"},
    {"import snapshot from rect \"1,2,11,22\"", kCalls, "Interface.ImportSnapshotOfScreen|1:2:10:20|-"},
    {"import snapshot from rect \"1,2,11,22\" at size \"5,6\"", kCalls,
     "Interface.ImportSnapshotOfScreen|1:2:10:20|5:6"},
    {"import snapshot from rect \"0,0,4,4\" of stack \"s\" of display \":0\"", kCalls,
     "Interface.ImportSnapshotOfStack|s|:0|0:0:4:4|-"},
    {"import snapshot from window \"s\"", kCalls, "Interface.ImportSnapshotOfStack|s|-|-|-"},
    {"import audioclip from file \"a.wav\"", kCalls, "Interface.ImportAudioClip|a.wav"},
    {"import videoclip from file \"a\"", kCalls, "Interface.ImportVideoClip|a"},
    {"import eps from file \"a.eps\"", kExecError, "573"},
    {"import paint from file \"a.png\"", kCalls, "Interface.ImportImage|a.png|-|false"},
    {"import gif from file \"a.gif\" with mask \"m.pbm\"", kCalls, "Interface.ImportImage|a.gif|m.pbm|false"},
    {"import", kParseError, "197"},
    {"import picture from file \"a\"", kParseError, "193"},
    {"import paint \"a\"", kParseError, "195"},
    {"import paint from \"a\"", kParseError, "194"},
    {"import paint from file", kParseError, "191"},
    {"import paint from file \"a\" with", kParseError, "196"},
    {"import paint from file \"a\" with mask", kParseError, "192"},
    {"import paint from file \"a\" into", kParseError, "65"},
    {"import snapshot from", kParseError, "191"},
    {"import snapshot from rect", kParseError, "191"},
    {"import snapshot from stack", kParseError, "191"},
    {"import snapshot at size", kParseError, "191"},
    {"import snapshot from rect \"nowhere\"", kExecError, "261"},
    {"import snapshot at size \"nowhere\"", kExecError, "801"},
    {"import paint from file \"a\" into button \"nowhere\"", kExecError, "131"},

    // export
    {"export snapshot to file \"s.png\" as png", kCalls,
     "Interface.ExportSnapshotOfScreenToFile|-|-|7|-|s.png|-"},
    {"export snapshot from rect \"0,0,8,8\" to file \"s.gif\" as gif with standard palette", kCalls,
     "Interface.ExportSnapshotOfScreenToFile|0:0:8:8|-|4|palette 1/0|s.gif|-"},
    {"export snapshot at size \"3,4\" to tData as jpeg", kCalls, "Interface.ExportSnapshotOfScreen|-|3:4|5|-"},
    {"export snapshot from stack \"s\" to file \"s.png\"", kCalls,
     "Interface.ExportSnapshotOfStackToFile|s|-|-|-|8|-|s.png|-"},
    {"export snapshot from rect \"0,0,4,4\" of stack \"7\" of display \":0\" at size \"2,2\" to tData as png", kCalls,
     "Interface.ExportSnapshotOfStack|7|:0|0:0:4:4|2:2|7|-"},
    {"export png to file \"i.png\" with mask \"m.png\"", kCalls,
     "Interface.ExportImageToFile|false|7|-|i.png|m.png|0"},
    {"export paint to file \"i.png\" as png with 16 color palette", kCalls,
     "Interface.ExportImageToFile|false|7|palette 2/16|i.png|-|0"},
    // An optimal palette of no stated size has 256 colours.
    {"export paint to file \"i.png\" as png with optimized palette", kCalls,
     "Interface.ExportImageToFile|false|7|palette 2/256|i.png|-|0"},
    {"export paint to file \"i.raw\" as raw with palette \"red\" & return & \"blue\"", kCalls,
     "Interface.ExportImageToFile|false|26|palette 3/2|i.raw|-|0"},
    {"export paint to file \"i.raw\" as raw bgra with palette \"red\"", kCalls,
     "Interface.ExportImageToFile|false|21|palette 3/1|i.raw|-|0"},
    {"export paint to file \"i.raw\" as raw", kCalls, "Interface.ExportImageToFile|false|18|-|i.raw|-|0"},
    {"export paint with metadata tMeta to file \"i.png\"", kCalls,
     "Interface.ExportImageToFile|false|6|-|i.png|-|0"},
    {"export", kParseError, "108"},
    {"export paint", kParseError, "107"},
    {"export paint to", kParseError, "105"},
    {"export paint to file", kParseError, "102"},
    {"export paint to file \"f\" with", kParseError, "106"},
    {"export paint to file \"f\" with mask", kParseError, "103"},
    {"export paint to file \"f\" as", kParseError, "104"},
    {"export paint to file \"f\" as picture", kParseError, "104"},
    {"export paint to file \"f\" as png with", kParseError, "482"},
    {"export paint to file \"f\" as png with palette", kParseError, "482"},
    {"export paint to file \"f\" as png with standard", kParseError, "482"},
    {"export paint to file \"f\" as png with 16 colors", kParseError, "482"},
    {"export paint with to file \"f\"", kParseError, "191"},
    {"export paint with metadata to file \"f\"", kParseError, "191"},
    {"export snapshot from button 1 with to file \"f\"", kParseError, "191"},
    {"export snapshot from rect", kParseError, "104"},
    // after jpeg no palette clause is read: "with" is left over
    {"export paint to file \"f\" as jpeg with standard palette", kParseError, ""},
    {"export paint to file \"f\" as gif with palette \"nocolour\"", kExecError, "705"},
    {"export paint to file \"f\" as gif with palette empty", kExecError, "705"},
    {"export paint to file \"f\" as gif with \"x\" color palette", kExecError, "706"},

    // print
    {"print anchor \"a\" at \"10,20\"", kCalls, "Printing.PrintAnchor|a|10:20"},
    {"print link to \"a\" with rect \"0,0,10,10\"", kCalls, "Printing.PrintLink|0|a|0:0:10:10"},
    {"print link to anchor \"a\" with rect \"0,0,10,10\"", kCalls, "Printing.PrintLink|1|a|0:0:10:10"},
    {"print link to url \"http://x\" with rect \"0,0,10,10\"", kCalls, "Printing.PrintLink|2|http://x|0:0:10:10"},
    {"print bookmark \"t\"", kCalls, "Printing.PrintNativeBookmark|t|0|0:0|0"},
    {"print bookmark \"t\" with level 2 initially closed", kCalls, "Printing.PrintNativeBookmark|t|2|0:0|1"},
    {"print bookmark \"t\" at \"3,4\" initially \"open\"", kCalls, "Printing.PrintNativeBookmark|t|0|3:4|0"},
    {"print unicode bookmark \"t\" initially open", kCalls, "Printing.PrintUnicodeBookmark|1 bytes|0|0:0|0"},
    {"print break", kCalls, "Printing.PrintBreak"},
    {"print page break", kCalls, "Printing.PrintBreak"},
    {"print 3 cards", kCalls, "Printing.PrintSomeCards|3"},
    {"print 3 cards from \"0,0\" to \"5,5\"", kCalls, "Printing.PrintRectOfSomeCards|3|0:0|5:5"},
    {"print all cards", kCalls, "Printing.PrintAllCards|false|false"},
    {"print marked cards from \"1,1\" to \"2,2\"", kCalls, "Printing.PrintRectOfAllCards|false|true|1:1|2:2"},
    {"print anchor", kParseError, "486"},
    {"print anchor \"a\"", kParseError, "487"},
    {"print anchor \"a\" at", kParseError, "488"},
    {"print link \"a\"", kParseError, "489"},
    {"print link to", kParseError, "490"},
    {"print link to \"a\"", kParseError, "491"},
    {"print link to \"a\" with \"r\"", kParseError, "491"},
    {"print link to \"a\" with rect", kParseError, "492"},
    {"print bookmark", kParseError, "499"},
    {"print bookmark \"t\" with 2", kParseError, "500"},
    {"print bookmark \"t\" with level", kParseError, "501"},
    {"print bookmark \"t\" at", kParseError, "502"},
    {"print unicode \"t\"", kParseError, "503"},
    {"print bookmark \"t\" initially", kParseError, "504"},
    {"print marked", kParseError, "285"},
    {"print all cards of", kParseError, "285"},
    {"print cards", kParseError, "285"},
    {"print from", kParseError, "286"},
    {"print from \"1,1\"", kParseError, "288"},
    {"print from \"1,1\" to", kParseError, "289"},
    {"print into", kParseError, "287"},
    {"print anchor \"a\" at \"nowhere\"", kExecError, "712"},
    {"print link to \"a\" with rect \"nowhere\"", kExecError, "715"},
    {"print bookmark \"t\" with level \"high\"", kExecError, "725"},
    {"print bookmark \"t\" at \"nowhere\"", kExecError, "726"},
    {"print bookmark \"t\" initially \"ajar\"", kExecError, "727"},
    {"print \"x\" cards", kExecError, "404"},
    {"print all cards from \"nowhere\" to \"1,1\"", kExecError, "403"},
    {"print all cards of stack \"nowhere\"", kExecError, "412"},
};

// The colour names the palette cases use, in place of the display's table.
struct PaletteColors final : ColorHostDouble
{
    // Only the two names used by the cases succeed, so "nocolour" fails and leads to error 705.
    // The colour is cleared in either case and both names give the same value, which is enough
    // because the recorders note only how many colours there are.
    bool ParseColor(ZVStringRef text, ZVColor &r_color) override
    {
        std::string name = Text(text);
        r_color = ZVColor{};
        return name == "red" || name == "blue";
    }
};

class TransferCommandsTest : public ScriptTest
{
protected:
    PaletteColors colors;
    // Members are destroyed in the reverse order of their declaration. With colors declared first,
    // the scope that holds its address ends while the object still exists, so the two lines should
    // keep their order.
    ZVWiredScope<ZVColorHost> colors_scope{ZVTheColorHost, &colors};

    void Check(const Case &c)
    {
        SCOPED_TRACE(c.body);
        // The string outlives each case. Without this, a call recorded by one case would still be
        // there for the next, and the checks below that expect an empty string would fail for the
        // wrong reason.
        s_call.clear();
        ZVExecStatus status = kZVExecStatusNormal;
        // The declaration goes on a line of its own so that the body starts as a fresh statement.
        // Bodies that need a destination or metadata can then use variables that exist but are
        // still empty.
        bool parsed = Run(std::string("local tData, tMeta\n") + c.body, status);
        if (c.outcome == kParseError)
        {
            EXPECT_FALSE(parsed);
            // The comma closes the code, so an expected "46" would not match 460. The code may
            // stand anywhere in the list, because one mistake can report several errors. An empty
            // expected value searches for "," alone and so accepts any parse error, which is how
            // the row with a palette after jpeg is checked.
            EXPECT_NE(ErrorCodes(ZVParseErrorList).find(std::string(c.expected) + ","), std::string::npos)
                << ListText(ZVParseErrorList);
            return;
        }
        // A failure here leaves Check but not the test that called it, so EveryForm goes on to the
        // next row and one run can report several broken forms.
        ASSERT_TRUE(parsed) << ListText(ZVParseErrorList);
        if (c.outcome == kQuiet)
        {
            EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
            EXPECT_EQ(s_call, "");
            return;
        }
        EXPECT_EQ(status, kZVExecStatusError);
        if (c.outcome == kCalls)
        {
            // The whole line is compared, so a missing, extra or misplaced operand fails as surely
            // as a wrong one. The 573 must also be the first error, which rules out a failure that
            // happened before the routine was reached.
            EXPECT_EQ(s_call, c.expected);
            EXPECT_EQ(FirstErrorCode(ZVExecutionErrorList), "573") << ListText(ZVExecutionErrorList);
            return;
        }
        // Here the code may be anywhere in the list, unlike the 573 above, because an operand that
        // fails to evaluate can be reported along with other errors. The empty call then shows
        // that the statement stopped before it reached a recorder.
        EXPECT_NE(ErrorCodes(ZVExecutionErrorList).find(std::string(c.expected) + ","), std::string::npos)
            << ListText(ZVExecutionErrorList);
        EXPECT_EQ(s_call, "");
    }
};

} // namespace

TEST_F(TransferCommandsTest, EveryForm)
{
    for (const Case &c : kCases)
        Check(c);
}

// The EPS import is built: without a default stack to put the object in it answers 264.
TEST_F(TransferCommandsTest, ImportEpsWithoutAStackCannotModifyIt)
{
    ZVExecStatus status;
    ASSERT_TRUE(Run("local tData\nimport eps from file \"a.eps\"", status));
    EXPECT_EQ(status, kZVExecStatusError);
    // The table asks only that 573 is somewhere in the list for this same statement. This test
    // fixes which code comes first.
    EXPECT_EQ(FirstErrorCode(ZVExecutionErrorList), "264");
}

// The stack import is not recorded here: the statement reaches the Legacy module's own routine,
// which asks for the disk first (679 while secure mode forbids it).
TEST_F(TransferCommandsTest, ImportStackReachesItsRoutine)
{
    ZVSecureModeFlags = kZVSecureModeDisk;
    ZVExecStatus status;
    ASSERT_TRUE(Run("local tData\nimport stack from file \"a\"", status));
    // The flags are global, so they are cleared as soon as the script has run. Otherwise the disk
    // would stay forbidden for the tests that follow in this process.
    ZVSecureModeFlags = 0;
    EXPECT_EQ(status, kZVExecStatusError);
    EXPECT_EQ(FirstErrorCode(ZVExecutionErrorList), "679");
}

// A key length no cipher takes fails in the result without calling the cipher, and "it" holds
// nothing from before.
TEST_F(TransferCommandsTest, KeyLengthTooLongFailsInTheResult)
{
    ZVExecStatus status;
    ASSERT_TRUE(Run("put \"old\" into it\nencrypt \"x\" using \"bf\" with password \"p\" at 70000 bit\n"
                    "put the result & \"/\" & it into msg",
                    status));
    // A length that is a number but too long is not an execution error: the handler runs on to its
    // last line. This differs from the "many" bit row of the table, where a length that is no
    // number stops the handler with 368.
    EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    EXPECT_EQ(s_call, "");
    // The slash separates the two values, so nothing after it means that "it" is empty. The script
    // put "old" there first, which shows that the failed encrypt cleared it and did not merely
    // leave it unset.
    EXPECT_EQ(Output(), "invalid key length/");
}

// The data of the container form goes into the destination.
TEST_F(TransferCommandsTest, ExportIntoAContainer)
{
    s_call.clear();
    ZVExecStatus status;
    ASSERT_TRUE(Run("local tData\nexport paint to tData as raw\nput tData into msg", status));
    // The status is normal because this recorder raises no error, and that is what lets the next
    // script line copy tData to the output.
    EXPECT_EQ(status, kZVExecStatusNormal) << ListText(ZVExecutionErrorList);
    EXPECT_EQ(s_call, "Interface.ExportImage|false|18|-");
    EXPECT_EQ(Output(), "PNG");
}
