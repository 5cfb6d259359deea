// The Files module's folders, paths and system queries from scripts, in the built engine: the
// current folder's listings in their short and long forms, the there-is operators, creating,
// renaming and deleting, aliases, special folders, the long and short forms of a path, the
// temporary name and the system's lists.
#include <gtest/gtest.h>

#include <string>

#include "e2e/process.h"

namespace
{
// Packs a script into a program, runs it in the engine and compares everything it prints with one
// exact string. Each test gets a fresh temporary folder that holds the program, and its subfolder
// work keeps the scripts' own files apart, so listings taken there don't show the program. The
// whole tree is removed after each test.
class FilesFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the X's in place, so this has to be a writable
        // array, not a pointer to a literal.
        char name[] = "/tmp/zv-folders-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
        ASSERT_EQ(mkdir((folder_ + "/work").c_str(), 0755), 0);
    }

    void TearDown() override { RemoveTree(folder_); }

    std::string folder_;
};

TEST_F(FilesFoldersTest, ScriptsReachFoldersPathsAndTheSystem)
{
    std::string work = folder_ + "/work";
    // The order of the steps matters, since each works on what earlier ones left: a.txt is listed
    // before it is renamed, and b.txt must exist before the alias to it. The result is read
    // straight after the command it reports on, before another can replace it. After the three
    // deletes it speaks for the folder alone; the count of files shows that the others went too.
    std::string script = "on openStack\n"
                         "  put the defaultFolder\n"
                         "  put \"x\" into url \"file:a.txt\"\n"
                         "  create folder \"sub\"\n"
                         "  create folder \"sub\"\n"
                         "  put the result\n"
                         "  put the files\n"
                         "  put the folders\n"
                         "  put item 1 to 2 of the long files && item 10 of the long files\n"
                         "  put (there is a file \"a.txt\") && (there is a folder \"sub\") && (there is not a file \"sub\") "
                         "&& (there is a folder \"\")\n"
                         "  rename \"a.txt\" to \"b.txt\"\n"
                         "  put (the result is empty) && (there is a file \"b.txt\") && (there is no file \"a.txt\")\n"
                         "  create alias \"link.txt\" to file \"b.txt\"\n"
                         "  put (the result is empty) && aliasReference(\"link.txt\")\n"
                         "  put \"[\" & aliasReference(\"b.txt\") & \"]\"\n"
                         "  put \"[\" & specialFolderPath(\"resources\") & \"]\" && the result\n"
                         "  put \"[\" & specialFolderPath(\"nonsense\") & \"]\" && the result\n"
                         "  put specialFolderPath(\"support\") = specialFolderPath(26)\n"
                         "  put specialFolderPath(\"engine\") = \"" + folder_ + "\"\n"
                         "  put (the engine folder = specialFolderPath(\"engine\")) "
                         "&& (the temporary folder = specialFolderPath(\"temporary\")) "
                         "&& (the home folder = specialFolderPath(\"home\"))\n"
                         "  put longFilePath(\"" + work + "/b.txt\") && (the result is empty)\n"
                         "  put \"[\" & shortFilePath(\"nothere.txt\") & \"]\" && the result\n"
                         "  set the defaultFolder to \"" + folder_ + "/nowhere\"\n"
                         "  put the result && the defaultFolder\n"
                         "  delete file \"link.txt\"\n"
                         "  delete file \"b.txt\"\n"
                         "  delete folder \"sub\"\n"
                         "  put (the result is empty) && the number of lines of the files && (there is no folder \"sub\")\n"
                         "  delete file \"b.txt\"\n"
                         "  put the result\n"
                         "  put (tempName() begins with specialFolderPath(\"temporary\")) && (diskSpace() > 0) "
                         "&& the drives\n"
                         "  quit\n"
                         "end openStack\n";
    // The third argument takes effect before openStack runs: the script's first output is already
    // work, so its relative names resolve there.
    std::string program = PackScriptProject(folder_, script, "set the defaultFolder to \"" + work + "\"\n");
    Outcome outcome = RunProgram(program, {"-ui"}, folder_, {.seconds = 20});
    EXPECT_EQ(outcome.err, "");
    // The second "create folder" gives the first error. In "a.txt,1 644" the size is 1 for the
    // single "x" written, and 644 holds under a umask of 022. An alias made with a relative name
    // reads back as a full path, and a plain file gives an empty reference. After the failed
    // change to nowhere, the defaultFolder is still work.
    EXPECT_EQ(outcome.out, work + "\ncan't create that directory\na.txt\nsub\n..\na.txt,1 644\ntrue true true false\n"
                                  "true true true\ntrue " + work + "/b.txt\n[]\n[] folder not found\n"
                                  "[] folder not found\ntrue\ntrue\ntrue true true\n" + work + "/b.txt true\n[] can't get\n"
                                  "can't open directory " + work + "\ntrue 0 true\ncan't delete that file\n"
                                  "true true /\n");
}
// Started by a relative name through a link, the engine's folder is the real folder of the
// program, and stays so when the script changes the current folder.
TEST_F(FilesFoldersTest, TheEngineFolderIsThatOfTheRealProgram)
{
    std::string script = "on openStack\n"
                         "  put specialFolderPath(\"engine\")\n"
                         "  set the defaultFolder to \"/\"\n"
                         "  put specialFolderPath(\"engine\")\n"
                         "  quit\n"
                         "end openStack\n";
    PackScriptProject(folder_, script, "");
    // A relative link target is resolved from the link's own folder, so work/../road is the
    // program packed into folder_, which must therefore be named road.
    ASSERT_EQ(symlink("../road", (folder_ + "/work/started").c_str()), 0);
    // The temporary path may itself pass through a link, so the expected value is resolved too.
    // With a null buffer realpath allocates the string, which the caller frees.
    char *real = realpath(folder_.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    std::string expected = real;
    free(real);
    // The relative name is found from working_folder. An engine that didn't follow the link would
    // report the work subfolder instead.
    Outcome outcome = RunProgram("work/started", {"-ui"}, folder_, {.seconds = 20, .working_folder = folder_});
    EXPECT_EQ(outcome.err, "");
    // The second line is printed with "/" as the current folder, where work/started would no
    // longer lead to the program.
    EXPECT_EQ(outcome.out, expected + "\n" + expected + "\n");
}
} // namespace
