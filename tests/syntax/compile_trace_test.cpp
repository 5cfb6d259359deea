// The syntax trace of parsed scripts: compiling a handler list lists its declarations and
// handlers, and every statement, function and operator class describes its node (its operands
// in order and the module methods it runs or evaluates) in the listing.

#include "script/compile.h"

#include "support/script_runner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

// Compiles scripts into a text listing and compares that text, or the method names picked out of
// it, with what is expected; no handler is sent a message. Trace turns a script into its listing,
// TraceBody narrows this to the statements of one handler, and StatementMethods reduces a listing
// to one line of names for each statement. Two tables feed these helpers: one row per statement
// where the names are enough, and whole listings where numbers and operands matter too. The
// helpers share the fixture's handler list and the global indentation, which Trace resets before
// it compiles.
class CompileTraceTest : public ScriptTest
{
protected:
    // The listing of the script's handler list; "<parse failed>" and the parse errors when it
    // does not parse.
    std::string Trace(const std::string &script)
    {
        // Trace calls Parse directly and not through Run, so it has to drop the handlers of the
        // script before itself. Tests that call it in a loop depend on this.
        ZVHandlerlistDestruct(&list);
        // Keeps errors of an earlier script out of the text returned when this one does not parse.
        ZVErrorListClear(ZVParseErrorList);
        if (!Parse(script))
            return "<parse failed> " + ListText(ZVParseErrorList);
        // From a successful create on, the trace belongs to this function, and the single path
        // below it ends in the destroy.
        ZVSyntaxTrace *trace = nullptr;
        // The indentation is a global that outlives a trace. Starting at 0 makes the leading
        // blanks of a listing the same whichever script was compiled before, and both TraceBody
        // and StatementMethods match those blanks exactly.
        ZVSyntaxTraceIndent = 0;
        if (!ZVSyntaxTraceCreate(trace))
            return "<no trace>";
        // Fills the trace from the parsed list.
        ZVHandlerlistCompile(&list, *trace);
        ZVStringRef text = nullptr;
        // Text makes a std::string of the engine string, so the result stays valid after the
        // string is released and the trace destroyed below.
        std::string result = ZVSyntaxTraceCopyText(trace, text) ? Text(text) : "<no text>";
        ZVValueRelease(text);
        ZVSyntaxTraceDestroy(trace);
        return result;
    }

    // The listing of handler "test" with the body, without the lines of the list and handler.
    std::string TraceBody(const std::string &body)
    {
        // The handler has to be called "test" and have no parameters, or the listing would not
        // begin with the head that is cut off below.
        std::string text = Trace("on test\n" + body + "\nend test\n");
        const std::string head = "begin handler list\n  begin on handler test\n";
        const std::string tail = "  end handler\nend handler list\n";
        // A text that does not start with the head, such as "<parse failed>" with its errors, is
        // returned whole so that the failing comparison shows it. The size check also keeps the
        // unsigned subtraction below from wrapping. Head and tail are 43 and 31 characters, so a
        // listing of exactly 74 has no statements and gives an empty text.
        if (text.compare(0, head.size(), head) != 0 || text.size() < head.size() + tail.size())
            return text;
        // Takes the tail off by its length; its wording is not compared.
        std::string inner = text.substr(head.size(), text.size() - head.size() - tail.size());
        // Drop the handler's own indentation.
        std::string result;
        std::istringstream lines(inner);
        // Only the first four blanks go, so deeper nesting stays visible: "      -: exec" becomes
        // "  -: exec". A line with fewer leading blanks is kept as it is. getline drops the line
        // end, which is put back, and an empty inner text yields no line at all.
        for (std::string line; std::getline(lines, line);)
            result += line.substr(line.compare(0, 4, "    ") == 0 ? 4 : 0) + "\n";
        return result;
    }
};

// The methods named in each top-level statement of a handler's listing, in order; the
// expressions the trace does not describe ("eval unimplemented") are left out, a statement it
// does not describe shows as "unimplemented".
std::vector<std::string> StatementMethods(const std::string &listing)
{
    std::vector<std::string> statements;
    std::istringstream lines(listing);
    // Points into the vector, whose elements can move when it grows. It is taken again from back()
    // after each emplace_back, so it is not used across a growth. Null means that the current line
    // is outside a statement.
    std::string *current = nullptr;
    for (std::string line; std::getline(lines, line);)
    {
        // The comparison includes the four blanks of a statement directly in a handler. A "begin
        // statement" at any other depth would not start a new entry, and its methods would count
        // for the statement around it.
        if (line == "    begin statement")
        {
            statements.emplace_back();
            current = &statements.back();
            continue;
        }
        // Lines between statements, such as "    param pA" or "  end handler", then belong to no
        // entry.
        if (line == "    end statement")
        {
            current = nullptr;
            continue;
        }
        // Both markers are seven characters long, so the one offset of 7 below finds the name
        // after either. A "push" line normally has neither marker and is skipped.
        size_t at = line.find(": exec ");
        if (at == std::string::npos)
            at = line.find(": eval ");
        // Tests for "eval unimplemented" and not for the bare word, so that "-: exec
        // unimplemented" still gets through and shows as "unimplemented".
        if (current == nullptr || at == std::string::npos || line.find("eval unimplemented") != std::string::npos)
            continue;
        std::string name = line.substr(at + 7);
        // Cuts off the operand numbers: "Math.Add(1,5)" becomes "Math.Add". With no parenthesis
        // find gives npos, and substr then keeps the whole name, as for "unimplemented".
        name = name.substr(0, name.find('('));
        *current += (current->empty() ? "" : " ") + name;
    }
    // There is one entry for each opened statement, an empty one included, so an index here can be
    // matched with the position of the statement in the script.
    return statements;
}

// Compares one listing character by character, so blanks, order and operand numbers all count. It
// covers what the tables leave out: declarations, parameters by value and by reference, and
// handlers of several kinds in one list. A constant is listed as a local with its value.
TEST_F(CompileTraceTest, HandlerListWithDeclarationsHandlersAndNumberedOperands)
{
    // A node has its number before its operands get theirs, though its own line comes after them.
    // In the put statement the sum is 0, abs is 1, the negated value is 2 with 3 and 4 as its
    // operands, and pA is 5. The count goes on through the handler, so the get starts at 9, and it
    // begins again at 0 in function f.
    EXPECT_EQ(Trace("global gA\n"
                    "constant kC = 5\n"
                    "local sL = 3\n"
                    "on test pA, @pB\n"
                    "  put abs(-2) + pA into tX\n"
                    "  get max(1, pB)\n"
                    "end test\n"
                    "private function f\n"
                    "  return round(1.5)\n"
                    "end f\n"
                    "setprop p v\n"
                    "  pass p\n"
                    "end p\n"),
              "begin handler list\n"
              "  global gA\n"
              "  local kC = \"\"5\"\"\n"
              "  local sL = \"\"3\"\"\n"
              "  begin on handler test\n"
              "    param pA\n"
              "    ref param pB\n"
              "    begin statement\n"
              "      begin expression\n"
              "        begin expression\n"
              "          begin expression\n"
              "            3: push uint(0)\n"
              "            4: push double(2.000000)\n"
              "            2: eval Math.Subtract(3,4)\n"
              "            2: eval Math.SubtractNumberFromArray(3,4)\n"
              "            2: eval Math.SubtractArrayFromArray(3,4)\n"
              "          end expression\n"
              "          1: eval Math.Abs(2)\n"
              "        end expression\n"
              "        begin expression\n"
              "          5: eval unimplemented\n"
              "        end expression\n"
              "        0: eval Math.Add(1,5)\n"
              "        0: eval Math.AddNumberToArray(1,5)\n"
              "        0: eval Math.AddArrayToArray(1,5)\n"
              "      end expression\n"
              "      6: push uint(7)\n"
              "      begin expression\n"
              "        7: eval unimplemented\n"
              "      end expression\n"
              "      8: push bool(false)\n"
              "      -: exec Engine.PutIntoVariable(0,6,7,8)\n"
              "      -: exec Network.PutIntoUrl(0,6,7,8)\n"
              "      -: exec Interface.PutIntoField(0,6,7,8)\n"
              "      -: exec Interface.PutIntoObject(0,6,7,8)\n"
              "    end statement\n"
              "    begin statement\n"
              "      begin expression\n"
              "        begin expression\n"
              "          10: eval unimplemented\n"
              "        end expression\n"
              "        begin expression\n"
              "          11: eval unimplemented\n"
              "        end expression\n"
              "        12: push list(10,11)\n"
              "        9: eval Math.Max(10)\n"
              "      end expression\n"
              "      -: exec Engine.Get(9)\n"
              "    end statement\n"
              "  end handler\n"
              "  begin private function handler f\n"
              "    begin statement\n"
              "      begin expression\n"
              "        1: push double(1.500000)\n"
              "        0: eval Math.Round(1)\n"
              "      end expression\n"
              "      -: exec Engine.ReturnValue(0)\n"
              "    end statement\n"
              "  end handler\n"
              "  begin set prop handler p\n"
              "    param v\n"
              "    begin statement\n"
              "      -: exec unimplemented\n"
              "    end statement\n"
              "  end handler\n"
              "end handler list\n");
}

// One handler with a statement of every statement class, and expressions using every operator
// and function class; each statement names the methods of the form it parsed.
struct MethodCase
{
    // Must make exactly one top-level statement and fit on one line, since the test joins the rows
    // into one handler and pairs them with statements by position.
    const char *line;
    // The names in the order of the listing with one blank between them, repeats kept. Operands
    // come before what uses them: "a" & "b" && "c" gives Strings.Concatenate, then
    // Strings.ConcatenateWithSpace, then Engine.Get for the statement.
    const char *methods;
};

// The rows use the locals tA, tB and tX that the test declares, and "exit test" and "pass test"
// name its handler. Expressions that the trace does not describe leave no name behind: the row
// with "there is a file" expects Engine.Get alone, and the last row expects its three
// concatenations and none of the four operands. Where the trace lists several routines for one
// statement, as the arithmetic commands do for numbers and arrays, the row needs all of them.
const MethodCase kEveryClass[] = {
    {"choose browse tool", "Interface.ChooseTool"},
    {"convert tX to long date", "DateTime.Convert"},
    {"domenu \"Copy\"", "Legacy.DoMenu"},
    {"edit the script of button 1", "Ide.EditScriptOfObject"},
    {"find \"x\"", "Interface.Find"},
    {"mark card 1", "unimplemented"},
    {"quit 2", "Engine.Quit"},
    {"reset cursors", "Interface.ResetCursors"},
    {"resolve image \"a\" relative to button 1", "Interface.ResolveImageByName"},
    {"sort lines of tX descending numeric", "Interface.SortContainer"},
    {"wait 2 seconds", "Engine.WaitFor"},
    {"include \"a.lc\"", "Server.Include"},
    {"add 1 to tX", "Math.AddArrayToArray Math.AddNumberToArray Math.AddNumberToNumber"},
    {"subtract 1 from tX", "Math.SubtractArrayFromArray Math.SubtractNumberFromArray Math.SubtractNumberFromNumber"},
    {"multiply tX by 2", "Math.MultiplyArrayByArray Math.MultiplyArrayByNumber Math.MultiplyNumberByNumber"},
    {"divide tX by 2", "Math.DivideArrayByArray Math.DivideArrayByNumber Math.DivideNumberByNumber"},
    {"combine tA using return and tab", "Arrays.Combine"},
    {"split tX by comma", "Arrays.Split"},
    {"union tA with tB", "Arrays.Union"},
    {"intersect tA with tB", "Arrays.Intersect"},
    {"filter tX with \"a*\"", "Strings.FilterWildcard"},
    {"clone button 1", "Interface.Clone"},
    {"create button \"b\"", "Interface.CreateControl"},
    {"define tP of button 1", "unimplemented"},
    {"delete file \"f\"", "Files.DeleteFile"},
    {"group button 1", "Interface.GroupControls"},
    {"copy button 1", "Pasteboard.CopyObjectsToClipboard"},
    {"cut button 1", "Pasteboard.CutObjectsToClipboard"},
    {"flip image 1 horizontal", "Graphics.FlipImage"},
    {"rotate image 1 by 90", "Graphics.RotateImage"},
    {"crop image 1 to 0,0,10,10", "Graphics.CropImage"},
    {"rename file \"a\" to \"b\"", "Files.Rename"},
    {"replace \"a\" with \"b\" in tX", "Strings.Replace"},
    {"launch \"doc.txt\"", "Files.LaunchApp"},
    {"load url \"http://x\"", "Network.LoadUrl"},
    {"unload url \"http://x\"", "Network.UnloadUrl"},
    {"post tX to url \"http://x\"", "Network.PostToUrl"},
    {"put 1 into tX", "Engine.PutIntoVariable Network.PutIntoUrl Interface.PutIntoField Interface.PutIntoObject"},
    {"get tX", "Engine.Get"},
    {"set the name of button 1 to \"n\"", "Engine.Set"},
    {"do \"beep\"", "Engine.Do"},
    {"debugdo \"beep\"", "Debugging.DebugDo"},
    {"answer \"hi\" with \"OK\" or \"Cancel\"", "Dialog.AnswerNotify"},
    {"ask \"name?\"", "Dialog.AskQuestion"},
    {"print card 1", "Printing.PrintCard Printing.PrintAllCards"},
    {"click at 1,1", "Interface.ClickCmd"},
    {"drag from 1,1 to 2,2", "Interface.Drag"},
    {"type \"abc\"", "Interface.Type"},
    {"focus on button 1", "Interface.FocusOn"},
    {"beep 2", "Interface.Beep"},
    {"breakpoint", "Debugging.Breakpoint"},
    {"cancel 3", "Engine.CancelMessage"},
    {"move button 1 to 10,10", "Interface.MoveObjectAlong"},
    {"send \"hello\" to button 1", "Engine.Send"},
    {"call \"hello\"", "Engine.Call"},
    {"dispatch \"hello\" with 1, 2", "Engine.Dispatch"},
    {"insert the script of button 1 into back", "Engine.InsertScriptOfObjectInto"},
    {"reply \"x\"", "Scripting.Reply"},
    {"request \"x\" from \"prog\"", "Scripting.RequestFromProgram"},
    {"accept connections on port 80 with message \"m\"", "Network.AcceptConnectionsOnPort"},
    {"enable button 1", "Interface.EnableObject"},
    {"disable button 1", "Interface.DisableObject"},
    {"hilite button 1", "Interface.HiliteObject"},
    {"unhilite button 1", "Interface.UnhiliteObject"},
    {"ungroup group 1", "Interface.UngroupObject"},
    {"relayer button 1 before layer 2", "unimplemented"},
    {"select button 1", "Interface.SelectObjects"},
    {"place group 1 onto card 2", "Interface.PlaceGroupOnCard"},
    {"remove the script of button 1 from back", "Engine.RemoveScriptOfObjectFrom"},
    {"grab button 1", "Interface.Grab"},
    {"paste", "Pasteboard.Paste"},
    {"undo", "Interface.Undo"},
    {"redo", "unimplemented"},
    {"revert", "Interface.Revert"},
    {"go card 2", "Interface.GoCardAsMode"},
    {"play \"a.wav\"", "Multimedia.PlayAudioClip"},
    {"record \"a.wav\"", "Multimedia.Record"},
    {"start using stack \"s\"", "Engine.StartUsingStack"},
    {"stop using stack \"s\"", "Engine.StopUsingStack"},
    {"visual effect dissolve slowly", "Interface.VisualEffect Interface.VisualEffect"},
    {"hide button 1 with visual effect dissolve", "Interface.VisualEffect Interface.HideObjectWithEffect"},
    {"show button 1", "Interface.ShowObject"},
    {"lock screen", "Interface.LockScreen"},
    {"unlock screen", "Interface.UnlockScreen"},
    {"push card", "Interface.PushCurrentCard"},
    {"pop card", "Interface.PopToLast"},
    {"save stack \"s\"", "Interface.SaveStack"},
    {"compact stack \"s\"", "Legacy.CompactStack"},
    {"modal stack \"s\"", "Interface.OpenStack Interface.OpenStackByName"},
    {"close file \"f\"", "Files.CloseFile"},
    {"open file \"f\" for read", "Files.OpenFile"},
    {"read from file \"f\" for 3 chars", "Files.ReadFromFileOrDriverFor"},
    {"write \"x\" to file \"f\"", "Files.WriteToFileOrDriver"},
    {"seek to 3 in file \"f\"", "Files.SeekAbsoluteInFile Files.SeekToEofInFile"},
    {"kill process \"p\"", "Files.KillProcess"},
    {"encrypt tX using \"aes-256-cbc\" with password \"p\"", "Security.BlockEncryptWithPassword"},
    {"secure socket \"s\"", "Security.SecureSocket"},
    {"import paint from file \"a.png\"", "Interface.ImportImage"},
    {"export image 1 to file \"b.png\" as png", "Interface.ExportImageToFile"},
    {"if tX then beep", "unimplemented"},
    {"throw \"e\"", "unimplemented"},
    {"exit test", "unimplemented"},
    {"next repeat", "unimplemented"},
    {"pass test", "unimplemented"},
    {"myHandler 1", "unimplemented"},
    {"return 1", "Engine.ReturnValue"},
    {"get abs(-1) + 2 - 3 * 4 / 5 div 6 mod 7 wrap 8 ^ 2", "Math.Subtract Math.SubtractNumberFromArray Math.SubtractArrayFromArray Math.Abs Math.Add Math.AddNumberToArray Math.AddArrayToArray Math.Multiply Math.MultiplyArrayByNumber Math.MultiplyArrayByArray Math.Over Math.OverArrayByNumber Math.OverArrayByArray Math.Div Math.DivArrayByNumber Math.DivArrayByArray Math.Mod Math.ModArrayByNumber Math.ModArrayByArray Math.Power Math.Wrap Math.WrapArrayByNumber Math.WrapArrayByArray Math.Subtract Math.SubtractNumberFromArray Math.SubtractArrayFromArray Engine.Get"},
    {"get (1 < 2) and 2 <= 3 or 3 > 2 and 4 >= 1 and 1 = 1 and 1 <> 2", "Logic.IsLessThan Logic.IsLessThanOrEqualTo Logic.And Logic.IsGreaterThan Logic.IsGreaterThanOrEqualTo Logic.And Logic.IsEqualTo Logic.And Logic.IsNotEqualTo Logic.And Logic.Or Engine.Get"},
    {"get \"a\" contains \"b\" and not (\"a\" is \"b\") and \"a\" begins with \"a\" and \"a\" ends with \"a\"", "Strings.Contains Logic.IsEqualTo Logic.Not Logic.And Strings.BeginsWith Logic.And Strings.EndsWith Logic.And Engine.Get"},
    {"get \"a\" & \"b\" && \"c\"", "Strings.Concatenate Strings.ConcatenateWithSpace Engine.Get"},
    {"get 1 bitand 2 bitor 3 bitxor 4", "Math.BitwiseAnd Math.BitwiseXor Math.BitwiseOr Engine.Get"},
    {"get bitnot 1", "Math.BitwiseNot Engine.Get"},
    {"get tX is a number and tX is among the keys of tA", "Math.IsANumber Arrays.IsAmongTheKeysOf Logic.And Engine.Get"},
    {"get there is a file \"x\"", "Engine.Get"},
    {"get -tX", "Math.Subtract Math.SubtractNumberFromArray Math.SubtractArrayFromArray Engine.Get"},
    {"get length(\"a\") & the date & the screenrect & max(1,2)", "Strings.Length DateTime.Date Strings.Concatenate Interface.ScreenRect Strings.Concatenate Math.Max Strings.Concatenate Engine.Get"},
    {"get round(1.5, 1) & atan2(1,2) & baseconvert(1,10,16) & uniencode(\"a\")", "Math.RoundToPrecision Math.Atan2 Strings.Concatenate Math.BaseConvert Strings.Concatenate Filters.UniEncode Strings.Concatenate Engine.Get"},
    {"get format(\"%d\", 1) & binarydecode(\"a\", tX, tA)", "Strings.Format Filters.BinaryDecode Strings.Concatenate Engine.Get"},
    {"get the mouse & the selectedtext & the owner of me & value(\"1\") & within(button 1, \"1,1\")", "Interface.Mouse Interface.SelectedText Strings.Concatenate Engine.Owner Strings.Concatenate Engine.Value Strings.Concatenate Interface.Within Strings.Concatenate Engine.Get"},
    {"get controlatloc(\"1,1\") & measuretext(\"a\", button 1)", "Interface.ControlAtLoc Strings.Concatenate Engine.Get"},
    {"get offset(\"a\",\"b\") & matchtext(\"a\",\"b\",tX) & replacetext(\"a\",\"b\",\"c\")", "Strings.Offset Strings.MatchText Strings.Concatenate Strings.ReplaceText Strings.Concatenate Engine.Get"},
    {"get exists(button 1) & fontstyles(\"a\",12) & intersect(button 1, button 2) & the keys of tA & the keys of the dragdata", "Interface.ThereIsAnObject Text.FontStyles Strings.Concatenate Interface.Intersect Strings.Concatenate Arrays.Keys Strings.Concatenate Pasteboard.DragDropKeys Strings.Concatenate Engine.Get"},
    {"get queryregistry(\"k\") & uuid() & hostnametoaddress(\"h\")", "Files.QueryRegistry Strings.Concatenate Network.HostNameToAddress Strings.Concatenate Engine.Get"},
    {"get myFunction(1) & tA[1] & word 1 of tX & the name of me", "Strings.Concatenate Strings.Concatenate Strings.Concatenate Engine.Get"},
};

TEST_F(CompileTraceTest, EveryStatementFunctionAndOperatorClassNamesItsMethods)
{
    // The declaration is a statement of its own in the listing, which is why the rows are found
    // one place further on. The parameter pA is listed as a "param" line and is not counted.
    std::string script = "on test pA\n  local tA, tB, tX\n";
    for (const MethodCase &row : kEveryClass)
        script += std::string("  ") + row.line + "\n";
    script += "end test\n";
    // All rows are parsed and compiled together, so a single row that does not parse leaves no
    // statements to compare; the listing then carries the parse errors.
    std::string listing = Trace(script);
    std::vector<std::string> statements = StatementMethods(listing);
    // Has to be fatal, because the loop below indexes up to the number of rows and would read past
    // the end of a shorter vector. It also catches a row that makes two statements or none, which
    // would shift every row after it.
    ASSERT_EQ(statements.size(), std::size(kEveryClass) + 1) << listing;
    EXPECT_EQ(statements[0], "unimplemented"); // the local declaration
    // Row 0, the choose command, is compared with statement 1, and so on. A mismatch is reported
    // with the row's own text and the loop goes on.
    for (size_t i = 0; i < std::size(kEveryClass); i++)
        EXPECT_EQ(statements[i + 1], kEveryClass[i].methods) << kEveryClass[i].line;
}

// The classes whose trace has rules of its own, each listed whole.
struct ListingCase
{
    // Becomes the whole content of handler "test". Unlike a row of kEveryClass it may hold several
    // lines, as the if structure does.
    const char *body;
    // What TraceBody returns: the text without the handler's four blanks, each line with its line
    // end. An empty text means that the body adds nothing to the listing.
    const char *listing;
};

// Each row is compiled in a handler of its own, so its numbers start at 0. Nothing is filtered
// here: pushed values, undescribed expressions and numbers are all compared, so a change in the
// order in which operands are traced shows up in these rows even when the method names stay the
// same.
const ListingCase kOwnRules[] = {
    // An assertion describes nothing.
    {"assert true 1", ""},
    // Control structures are described as statements the trace does not know, without their
    // bodies.
    {"if 1 then\nbeep\nend if", "begin statement\n  -: exec unimplemented\nend statement\n"},
    // A unary minus pushes 0 in place of its left operand; all three routines are named.
    {"get -1",
     "begin statement\n"
     "  begin expression\n"
     "    1: push uint(0)\n"
     "    2: push double(1.000000)\n"
     "    0: eval Math.Subtract(1,2)\n"
     "    0: eval Math.SubtractNumberFromArray(1,2)\n"
     "    0: eval Math.SubtractArrayFromArray(1,2)\n"
     "  end expression\n"
     "  -: exec Engine.Get(0)\n"
     "end statement\n"},
    // Without a language uniEncode traces the empty one.
    {"get uniEncode(\"a\")",
     "begin statement\n"
     "  begin expression\n"
     "    1: push value(a)\n"
     "    2: push value(\"\")\n"
     "    0: eval Filters.UniEncode(1,2)\n"
     "  end expression\n"
     "  -: exec Engine.Get(0)\n"
     "end statement\n"},
    // The effect clause of hide is the visual statement's effect record, as one operand.
    {"hide button 1 with visual effect dissolve",
     "begin statement\n"
     "  begin expression\n"
     "    0: eval unimplemented\n"
     "  end expression\n"
     "  begin expression\n"
     "    begin expression\n"
     "      2: eval unimplemented\n"
     "    end expression\n"
     "    3: push nil\n"
     "    4: push list()\n"
     "    4: push uint(0)\n"
     "    5: push uint(17)\n"
     "    6: push uint(0)\n"
     "    7: push uint(32)\n"
     "    8: push uint(38)\n"
     "    1: eval Interface.VisualEffect(2,3,4,5,6,7,8)\n"
     "  end expression\n"
     "  -: exec Interface.HideObjectWithEffect(0,1)\n"
     "end statement\n"},
    // An open that is a go statement is traced as the go statement.
    {"open card 2",
     "begin statement\n"
     "  0: push nil\n"
     "  1: push nil\n"
     "  2: push double(2.000000)\n"
     "  3: push uint(16)\n"
     "  4: push bool(true)\n"
     "  5: push bool(false)\n"
     "  -: exec Interface.GoCardAsMode(0,1,2,3,4,5)\n"
     "end statement\n"},
    // A position that may be the end names both routines.
    {"write \"x\" to file \"f\" at 3",
     "begin statement\n"
     "  0: push value(f)\n"
     "  1: push value(x)\n"
     "  2: push uint(2)\n"
     "  3: push double(3.000000)\n"
     "  -: exec Files.WriteToFileOrDriverAt(0,1,2,3)\n"
     "  -: exec Files.WriteToFileOrDriverAtEnd(0,1,2,3)\n"
     "end statement\n"},
    {"read from file \"f\" at 2 for 3",
     "begin statement\n"
     "  0: push bool(false)\n"
     "  1: push value(f)\n"
     "  2: push double(2.000000)\n"
     "  3: push double(3.000000)\n"
     "  4: push uint(2)\n"
     "  5: push nil\n"
     "  6: push uint(232)\n"
     "  -: exec Files.ReadFromFileOrDriverAtFor(0,1,2,3,4,5,6)\n"
     "  -: exec Files.ReadFromFileOrDriverAtEndForLegacy(0,1,2,3,4,5,6)\n"
     "end statement\n"},
    // A cookie traces its seven operands, nil for those not written.
    {"put cookie \"c\" \"v\"",
     "begin statement\n"
     "  0: push value(c)\n"
     "  1: push value(v)\n"
     "  2: push nil\n"
     "  3: push nil\n"
     "  4: push nil\n"
     "  5: push bool(false)\n"
     "  6: push bool(false)\n"
     "  -: exec Server.PutCookie(0,1,2,3,4,5,6)\n"
     "end statement\n"},
    // The objects of an object list are traced one by one, then listed.
    {"group button 1 and button 2",
     "begin statement\n"
     "  begin expression\n"
     "    0: eval unimplemented\n"
     "  end expression\n"
     "  begin expression\n"
     "    1: eval unimplemented\n"
     "  end expression\n"
     "  2: push list(0,1)\n"
     "  -: exec Interface.GroupControls(0,1)\n"
     "end statement\n"},
    // The parameters of a list function are traced at their own positions, then listed.
    {"return sum(1, 2, 3)",
     "begin statement\n"
     "  begin expression\n"
     "    begin expression\n"
     "      1: eval unimplemented\n"
     "    end expression\n"
     "    begin expression\n"
     "      2: eval unimplemented\n"
     "    end expression\n"
     "    begin expression\n"
     "      3: eval unimplemented\n"
     "    end expression\n"
     "    4: push list(1,2,3)\n"
     "    0: eval Math.Sum(1)\n"
     "  end expression\n"
     "  -: exec Engine.ReturnValue(0)\n"
     "end statement\n"},
};

TEST_F(CompileTraceTest, ClassesWithRulesOfTheirOwn)
{
    // Each call of TraceBody replaces the handler list, so the rows do not affect each other, and
    // a failed one does not stop the rest.
    for (const ListingCase &row : kOwnRules)
        EXPECT_EQ(TraceBody(row.body), row.listing) << row.body;
}

// Every entry that opens closes again: the indentation ends where it began.
TEST_F(CompileTraceTest, CompilingLeavesTheIndentationAsItFoundIt)
{
    // The script combines nested expressions with an if structure, whose inner statement the trace
    // leaves out. Only the indentation left behind matters here, so the listing is not kept.
    Trace("on test\n  put 1 + 2 into tX\n  if tX > 1 then\n    put tX\n  end if\nend test\n");
    // Trace sets the indentation to 0 just before compiling, so 0 afterwards means that as many
    // levels were closed as were opened.
    EXPECT_EQ(ZVSyntaxTraceIndent, 0);
}

} // namespace
