// The frame's text logic: parameters, file names rebuilt from split parameters, the hand-over
// payload and the recent-files list.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "MainParams.h"

using namespace hxl::viewer;

namespace {

TFileExists Files(std::set<std::string> names) {
  return [names](const std::string& n) { return names.count(n) > 0; };
}

TEST(SplitCommandLine, BlanksSeparateAndQuotesGroup) {
  struct Case {
    const char* line;
    std::vector<std::string> params;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"prog.exe", {"prog.exe"}},
      {"\"C:\\Program Files\\HXLXMLRV.exe\" a.xml", {"C:\\Program Files\\HXLXMLRV.exe", "a.xml"}},
      {"prog C:\\My Report.xml", {"prog", "C:\\My", "Report.xml"}},
      {"prog \"C:\\My Report.xml\"  b.xml\t c", {"prog", "C:\\My Report.xml", "b.xml", "c"}},
      {"prog a\"b c\"d", {"prog", "ab cd"}},
      {"prog \"\"", {"prog", ""}},
      {"prog \"unterminated quote", {"prog", "unterminated quote"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.params) << c.line;
}

TEST(RebuildFileNames, JoinsPiecesUntilAnExistingFile) {
  struct Case {
    std::vector<std::string> params;
    std::vector<std::string> names;
  } cases[] = {
      // An unquoted path with a blank.
      {{"C:\\My", "Report.xml"}, {"C:\\My Report.xml"}},
      // Whole names one after the other.
      {{"a.xml", "C:\\My Report.xml"}, {"a.xml", "C:\\My Report.xml"}},
      {{"a.xml", "C:\\My", "Report.xml", "a.xml"}, {"a.xml", "C:\\My Report.xml", "a.xml"}},
      // A first parameter that is no part of a file name spoils every later one.
      {{"/nosplash", "a.xml", "C:\\My", "Report.xml"}, {}},
      // Nothing exists: nothing opens.
      {{"x.xml", "y.xml"}, {}},
      {{}, {}},
      // Surrounding blanks of a quoted parameter do not matter.
      {{"  a.xml  "}, {"a.xml"}},
  };
  auto exists = Files({"a.xml", "C:\\My Report.xml"});
  for (const auto& c : cases) EXPECT_EQ(RebuildFileNames(c.params, exists), c.names);
}

TEST(HandOver, RoundTripsAndCutsToTheLimits) {
  std::vector<std::string> params = {"C:\\My", "Report.xml", ""};
  std::string payload = EncodeHandOver("C:\\Work", params);
  std::string folder;
  std::vector<std::string> back;
  ASSERT_TRUE(DecodeHandOver(payload.data(), payload.size(), folder, back));
  EXPECT_EQ(folder, "C:\\Work");
  EXPECT_EQ(back, params);

  // Eleven parameters of 400 characters: ten arrive, each cut to 300.
  std::vector<std::string> many(11, std::string(400, 'x'));
  payload = EncodeHandOver(std::string(350, 'd'), many);
  ASSERT_TRUE(DecodeHandOver(payload.data(), payload.size(), folder, back));
  EXPECT_EQ(folder.size(), 300u);
  ASSERT_EQ(back.size(), 10u);
  for (const auto& p : back) EXPECT_EQ(p.size(), 300u);
  EXPECT_LE(payload.size(), kHandOverMaxBytes);
}

TEST(HandOver, RefusesPayloadsItDoesNotWrite) {
  std::string entry300(300, 'a'), entry301(301, 'a');
  struct Case {
    std::string bytes;
    bool ok;
  } cases[] = {
      {std::string(""), false},                          // not even the folder
      {std::string("C:\\", 3), false},                    // not terminated
      {std::string("C:\\\0a.xml", 9), false},            // last entry not terminated
      {std::string("C:\\\0a.xml\0", 10), true},
      {std::string("\0", 1), true},                       // empty folder, no parameters
      {entry300 + '\0' + entry300 + '\0', true},
      {entry301 + '\0', false},                           // too long
      {std::string("C:\\\0a\tb\0", 8), false},           // control character
      {std::string("C:\\\0a\rb\0", 8), false},
  };
  for (const auto& c : cases) {
    std::string folder = "unchanged";
    std::vector<std::string> params = {"unchanged"};
    EXPECT_EQ(DecodeHandOver(c.bytes.data(), c.bytes.size(), folder, params), c.ok) << c.bytes.size();
    if (!c.ok) {
      EXPECT_EQ(folder, "unchanged");
      EXPECT_EQ(params, std::vector<std::string>{"unchanged"});
    }
  }
  // Twelve entries (folder + 11 parameters) are one too many; eleven are fine.
  std::string eleven, twelve;
  for (int i = 0; i < 11; ++i) eleven += std::string("p") + '\0';
  twelve = eleven + std::string("p") + '\0';
  std::string folder;
  std::vector<std::string> params;
  EXPECT_TRUE(DecodeHandOver(eleven.data(), eleven.size(), folder, params));
  EXPECT_EQ(params.size(), 10u);
  EXPECT_FALSE(DecodeHandOver(twelve.data(), twelve.size(), folder, params));
  EXPECT_FALSE(DecodeHandOver(nullptr, 4, folder, params));
  std::string huge(kHandOverMaxBytes + 1, '\0');
  EXPECT_FALSE(DecodeHandOver(huge.data(), huge.size(), folder, params));
}

TEST(ResolveAgainst, RelativeNamesMeanTheSendersFolder) {
  struct Case {
    const char* folder;
    const char* path;
    const char* resolved;
  } cases[] = {
      {"C:\\Work", "a.xml", "C:\\Work\\a.xml"},
      {"C:\\Work\\", "sub\\a.xml", "C:\\Work\\sub\\a.xml"},
      {"C:\\Work", "..\\a.xml", "C:\\Work\\..\\a.xml"},
      {"C:\\Work", "D:\\x\\a.xml", "D:\\x\\a.xml"},
      {"C:\\Work", "D:a.xml", "D:a.xml"},
      {"C:\\Work", "\\\\server\\share\\a.xml", "\\\\server\\share\\a.xml"},
      {"C:\\Work", "\\x\\a.xml", "C:\\x\\a.xml"},
      {"\\\\server\\share", "\\x\\a.xml", "\\x\\a.xml"},
      {"", "a.xml", "a.xml"},
      {"C:\\Work", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveAgainst(c.folder, c.path), c.resolved) << c.folder << " " << c.path;
}

TEST(RecentList, NewestFirstWithoutRepeatsAndAtMostTen) {
  TRecentList list;
  for (int i = 1; i <= 11; ++i) list.Add("C:\\r" + std::to_string(i) + ".xml");
  ASSERT_EQ(list.Items().size(), 10u);
  EXPECT_EQ(list.Items().front(), "C:\\r11.xml");
  EXPECT_EQ(list.Items().back(), "C:\\r2.xml");  // r1 dropped

  // A listed path (any letter case) moves to the top and keeps the new spelling.
  list.Add("c:\\R5.XML");
  EXPECT_EQ(list.Items().size(), 10u);
  EXPECT_EQ(list.Items().front(), "c:\\R5.XML");
  EXPECT_EQ(list.IndexOf("C:\\r5.xml"), 0);
  EXPECT_EQ(list.Items()[1], "C:\\r11.xml");

  list.SetMax(3);
  EXPECT_EQ(list.Items().size(), 3u);
  list.SetMax(0);     // refused
  list.SetMax(1000);  // refused
  EXPECT_EQ(list.Max(), 3);
  list.Remove(7);  // out of range: ignored
  list.Remove(0);
  EXPECT_EQ(list.Items().size(), 2u);
  list.Add("");
  EXPECT_EQ(list.Items().size(), 2u);
}

TEST(RecentList, LoadsStoredValuesSafely) {
  std::map<std::string, std::string> values = {
      {"H0", "C:\\a.xml|3"}, {"H1", "C:\\b.xml"}, {"H2", "c:\\A.XML"}, {"H3", ""}, {"H5", "C:\\f.xml"},
  };
  auto read = [&](const std::string& name, std::string& value) {
    auto it = values.find(name);
    if (it == values.end()) return false;
    value = it->second;
    return true;
  };
  TRecentList list;
  list.LoadFrom(6, read);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"C:\\a.xml", "C:\\b.xml", "C:\\f.xml"}));
  list.LoadFrom(-5, read);
  EXPECT_TRUE(list.Items().empty());
  list.LoadFrom(1LL << 40, read);  // a damaged count reads at most the maximum
  EXPECT_EQ(list.Items().size(), 3u);
}

TEST(RecentCaption, NumbersWithAcceleratorsAndLiteralAmpersands) {
  EXPECT_EQ(RecentCaption(0, "C:\\a.xml"), "&1 C:\\a.xml");
  EXPECT_EQ(RecentCaption(8, "C:\\i.xml"), "&9 C:\\i.xml");
  EXPECT_EQ(RecentCaption(9, "C:\\j.xml"), "1&0 C:\\j.xml");
  EXPECT_EQ(RecentCaption(0, "C:\\R&D.xml"), "&1 C:\\R&&D.xml");
  EXPECT_EQ(StripEntrySuffix("C:\\a.xml|12"), "C:\\a.xml");
  EXPECT_EQ(StripEntrySuffix("C:\\a.xml"), "C:\\a.xml");
}

}  // namespace
