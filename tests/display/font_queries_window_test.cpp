// fontStyles and fontSizes from scripts in the built engine on the virtual X server, judged by
// fontconfig's fc-list: every installed family lists the styles it has faces for and "0" for its
// outlines; a face that is not installed lists the four styles and no size.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "display/xvfb.h"
#include "e2e/process.h"

namespace
{
// The output of a shell command.
std::string Command(const char *command)
{
    std::string text;
    FILE *pipe = popen(command, "r");
    if (pipe == nullptr)
        return text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    pclose(pipe);
    return text;
}

// Each family fc-list knows (its first name), with the style names of the faces it has, in the
// order the engine lists them, joined by commas, and its sizes ("0" when any face is an outline).
struct Judged
{
    bool faces[4] = {};
    bool scalable = false;
};

std::map<std::string, Judged> JudgeFamilies()
{
    std::map<std::string, Judged> families;
    std::string text = Command("fc-list --format '%{family[0]}|%{weight}|%{slant}|%{scalable}\\n'");
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        size_t a = line.find('|'), b = line.find('|', a + 1), c = line.find('|', b + 1);
        if (a == std::string::npos || b == std::string::npos || c == std::string::npos)
            continue;
        // fontconfig's bold is weight 200; any slant but roman (0) is slanted.
        bool bold = std::stod(line.substr(a + 1, b - a - 1)) >= 200;
        bool slanted = std::stoi(line.substr(b + 1, c - b - 1)) != 0;
        Judged &judged = families[line.substr(0, a)];
        judged.faces[(slanted ? 2 : 0) + (bold ? 1 : 0)] = true;
        judged.scalable |= line.substr(c + 1) == "True";
    }
    return families;
}

std::string Styles(const Judged &judged)
{
    const char *const names[] = {"plain", "bold", "italic", "bold-italic"};
    std::string styles;
    for (int i = 0; i < 4; i++)
        if (judged.faces[i])
            styles += (styles.empty() ? "" : ",") + std::string(names[i]);
    return styles;
}

TEST(FontQueriesWindowTest, StylesAndSizesAreTheFontSystems)
{
    ASSERT_TRUE(xvfb::Start()) << "Xvfb could not be started";
    char name[] = "/tmp/zv-font-queries-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    std::string folder = name;
    std::map<std::string, Judged> families = JudgeFamilies();
    ASSERT_GE(families.size(), 4u);
    // The families, and faces no system has; "Arial" stands in with Liberation Sans, and a suffix
    // after a comma is no part of the face.
    std::string asked, expected;
    for (const auto &[family, judged] : families)
    {
        asked += family + "\n";
        expected += family + ":" + Styles(judged) + ":" + (judged.scalable ? "0" : "") + "\n";
    }
    ASSERT_NE(families.count("Liberation Sans"), 0u);
    ASSERT_NE(families.count("DejaVu Sans"), 0u);
    const std::string all = "plain,bold,italic,bold-italic";
    asked += "No Such Face\nArial\nDejaVu Sans,unicode";
    expected += "No Such Face:" + all + ":\n";
    expected += "Arial:" + Styles(families["Liberation Sans"]) + ":0\n";
    expected += "DejaVu Sans,unicode:" + Styles(families["DejaVu Sans"]) + ":0\n";
    ASSERT_TRUE(WriteFile(folder + "/asked.txt", asked));
    // A family with fewer faces than four keeps the list honest: the judge must see one.
    bool fewer = false;
    for (const auto &entry : families)
        fewer |= Styles(entry.second) != all;
    EXPECT_TRUE(fewer);

    std::string script = "on openStack\n"
                         "  put url (\"file:" + folder + "/asked.txt\") into tAsked\n"
                         "  repeat for each line tFace in tAsked\n"
                         "    put fontStyles(tFace, 12) into tStyles\n"
                         "    replace lf with \",\" in tStyles\n"
                         "    put tFace & \":\" & tStyles & \":\" & fontSizes(tFace) & lf after tOut\n"
                         "  end repeat\n"
                         "  put tOut into url (\"file:" + folder + "/answers.txt\")\n"
                         "  quit\n"
                         "end openStack\n";
    Outcome outcome = RunProgram(PackScriptProject(folder, script, ""), {}, folder, {.seconds = 120});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::string answers;
    ASSERT_TRUE(ReadFile(folder + "/answers.txt", answers));
    EXPECT_EQ(answers, expected);
    RemoveTree(folder);
}
} // namespace
