// The platform's font metrics judged by fontTools reading the same font file:
// the ascent and descent, and the ideal widths of known strings (advances plus
// pair kerning), for the metric-compatible stand-ins and the DejaVu faces; a
// wrong judge value is rejected.
#include "gfx_support.h"

#include "platform/text.h"
#include "support/python_judge.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadJudge(const char *name) {
  std::ifstream file(std::string(ZV_TEST_SOURCE_DIR) + "/tests/graphics/" +
                     name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string FontFileOf(const char *family) {
  std::string command = std::string("fc-match -f '%{file}' '") + family + "'";
  std::string path;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return path;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr)
    path += buffer;
  pclose(pipe);
  return path;
}

double Measure(ZVPlatformTextFont *font, const std::string &ascii) {
  std::vector<uint16_t> units(ascii.begin(), ascii.end());
  double width = -1;
  EXPECT_TRUE(ZVPlatformTextMeasure(font, units.data(), uint32_t(units.size()),
                                    1, 1, false, width));
  return width;
}

const char *const kTexts[] = {"Hello", "Wave To AV", "minimum", "0123456789",
                              "Typography, kerning: LT"};

TEST_F(GfxTest, FontMetricsAndWidthsAreTheFontFilesOwn) {
  struct Case {
    const char *face, *family;
  };
  static const Case kCases[] = {
      {"Arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"DejaVu Sans", "DejaVu Sans"},
      {"DejaVu Serif", "DejaVu Serif"},
  };
  const double em = 100;
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.face);
    ZVPlatformTextFont *font = nullptr;
    ASSERT_TRUE(ZVPlatformTextFontCreate(c.face, em, 400,
                                         kZVPlatformTextSlantNone, font));
    ASSERT_STREQ(ZVPlatformTextFontGetFamily(font), c.family);
    std::string file = FontFileOf(c.family);
    ASSERT_FALSE(file.empty());
    std::vector<std::string> args = {file, std::to_string(em)};
    args.insert(args.end(), std::begin(kTexts), std::end(kTexts));
    std::vector<std::string> judged =
        RunPython(ReadJudge("font_metrics.py"), args);
    ASSERT_EQ(judged.size(), 1 + std::size(kTexts))
        << "fontTools could not read " << file;

    double ascent = 0, descent = 0, want_ascent = 0, want_descent = 0;
    ASSERT_TRUE(ZVPlatformTextFontGetMetrics(font, ascent, descent));
    ASSERT_EQ(sscanf(judged[0].c_str(), "%lf %lf", &want_ascent, &want_descent),
              2);
    // Metrics come in 1/1024 of a pixel.
    EXPECT_NEAR(ascent, want_ascent, 0.01);
    EXPECT_NEAR(descent, want_descent, 0.01);
    for (size_t i = 0; i < std::size(kTexts); i++)
      EXPECT_NEAR(Measure(font, kTexts[i]), std::stod(judged[1 + i]), 0.05)
          << kTexts[i];
    ZVPlatformTextFontRelease(font);
  }
}

// The judge is not a restatement: a face answered by another family, or the
// advances alone without the font's kerning, give other values that the same
// bounds reject.
TEST_F(GfxTest, FontMetricsJudgeRejectsAnotherFontAndUnkernedWidths) {
  ZVPlatformTextFont *font = nullptr;
  ASSERT_TRUE(ZVPlatformTextFontCreate("Arial", 100, 400,
                                       kZVPlatformTextSlantNone, font));
  std::vector<std::string> other =
      RunPython(ReadJudge("font_metrics.py"),
                {FontFileOf("DejaVu Sans"), "100", "Wave To AV"});
  ASSERT_EQ(other.size(), 2u);
  double ascent = 0, descent = 0, other_ascent = 0, other_descent = 0;
  ASSERT_TRUE(ZVPlatformTextFontGetMetrics(font, ascent, descent));
  ASSERT_EQ(sscanf(other[0].c_str(), "%lf %lf", &other_ascent, &other_descent),
            2);
  EXPECT_GT(std::fabs(ascent - other_ascent), 0.01);
  EXPECT_GT(std::fabs(Measure(font, "Wave To AV") - std::stod(other[1])), 0.05);

  // "AV" and "Wa" are kerned pairs: the sum of the bare advances is off by more
  // than the bound.
  std::vector<std::string> bare =
      RunPython("import sys\nfrom fontTools.ttLib import TTFont\nf = "
                "TTFont(sys.argv[1])\n"
                "c = f.getBestCmap()\nprint('%.4f' % "
                "(sum(f['hmtx'][c[ord(x)]][0] for x in sys.argv[2]) * 100 / "
                "f['head'].unitsPerEm))\n",
                {FontFileOf("Liberation Sans"), "Wave To AV"});
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_GT(std::fabs(Measure(font, "Wave To AV") - std::stod(bare[0])), 0.05);
  ZVPlatformTextFontRelease(font);
}

} // namespace
