// Startup entries from registry values, initialisation-file lines and shortcut answers, and the
// startup report element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HXL_StartupData.h"
#include "ReportXml.h"

using namespace hxl;

namespace {

// Copies each char into an unsigned byte, so embedded zero bytes and the bytes after them reach
// the reader exactly as a registry value holds them.
std::vector<unsigned char> Bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

// Flattens entries to "Name=Command" strings, so one vector comparison checks both fields and
// their order at once.
std::vector<std::string> Commands(const TStartupEntries& entries) {
  std::vector<std::string> r;
  for (const TStartupEntry& e : entries) r.push_back(e.Name + "=" + e.Command);
  return r;
}

}  // namespace

// Only string and expandable-string data yield a command. The text stops at the first zero byte
// ("first\0hidden" gives "first"), and data without a terminator is read to its end.
TEST(StartupValues, RunKeyValueTextByType) {
  struct Case {
    uint32_t type;
    std::string data;
    std::string command;
    bool isText;
  } cases[] = {
      {kRegSz, std::string("C:\\Tools\\agent.exe /min\0", 24), "C:\\Tools\\agent.exe /min", true},
      {kRegExpandSz, std::string("%ProgramFiles%\\a.exe\0", 21), "%ProgramFiles%\\a.exe", true},
      {kRegSz, "no terminator", "no terminator", true},
      {kRegSz, std::string("first\0hidden", 12), "first", true},
      {kRegSz, "", "", true},
      // Data of another type is no command: an entry without one, and the walk goes on.
      {kRegDword, std::string("\x01\0\0\0", 4), "", false},
      {kRegBinary, "C:\\x.exe", "", false},
      {kRegMultiSz, std::string("a.exe\0b.exe\0\0", 13), "", false},
      {0, "", "", false},
  };
  for (const Case& c : cases) {
    const std::vector<unsigned char> d = Bytes(c.data);
    // The flag starts as the opposite of the expected answer, so the check below fails unless the
    // reader itself writes it.
    bool isText = !c.isText;
    EXPECT_EQ(StartupValueText(c.type, d.data(), d.size(), &isText), c.command) << c.data;
    EXPECT_EQ(isText, c.isText) << c.data;
  }
  // No data and a size of zero give an empty command, and the flag argument can be left out.
  EXPECT_EQ(StartupValueText(kRegSz, nullptr, 0), "");
}

// A 100000-byte value with no terminator runs into the cap in every reader. The registry text, the
// single boot command it makes, a program-list item and a shortcut target all come back exactly
// kMaxStartupCommand long.
TEST(StartupValues, OverLongCommandsAreCut) {
  const std::string huge(100000, 'x');
  const std::vector<unsigned char> d = Bytes(huge);
  EXPECT_EQ(StartupValueText(kRegSz, d.data(), d.size()).size(), kMaxStartupCommand);
  const std::vector<std::string> boot = BootExecuteCommands(kRegMultiSz, d.data(), d.size());
  ASSERT_EQ(boot.size(), 1u);
  EXPECT_EQ(boot[0].size(), kMaxStartupCommand);
  EXPECT_EQ(SplitProgramList(huge)[0].size(), kMaxStartupCommand);
  EXPECT_EQ(ShortcutEntry("a.lnk", true, huge, "").Command.size(), kMaxStartupCommand);
}

// The name must equal "Depend" in any mix of case. A prefix, a longer name, a leading blank or a
// numeric prefix is not the dependency key.
TEST(StartupValues, RunOnceExDependencyListInAnyCase) {
  for (const char* name : {"Depend", "depend", "DEPEND", "dEpEnD"}) EXPECT_TRUE(IsRunOnceExDependKey(name)) << name;
  for (const char* name : {"", "000", "Depends", "Depen", " Depend", "100Depend"})
    EXPECT_FALSE(IsRunOnceExDependKey(name)) << name;
}

// As the cases show, a doubled bar is dropped and the single bar after it turns into a blank,
// while any later bar stays. So "a||b|c" becomes "ab|c" and then "ab c", and "|||" leaves one
// blank.
TEST(StartupValues, RunOnceExCommandForms) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"||C:\\WINDOWS\\system32\\setupapi.dll|InstallHinfSection|DefaultInstall 128 x.inf",
       "C:\\WINDOWS\\system32\\setupapi.dll InstallHinfSection|DefaultInstall 128 x.inf"},
      {"C:\\a.dll|Func", "C:\\a.dll Func"},
      {"notepad.exe", "notepad.exe"},
      {"||", ""},
      {"|||", " "},
      {"a||b|c", "ab c"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RunOnceExCommand(c.in), c.out) << c.in;
}

// Multi-string data is split at zero bytes and read until an empty string. Other text types give
// at most their first string, and blank-only strings are skipped rather than kept.
TEST(StartupValues, BootExecuteCommands) {
  const struct {
    uint32_t type;
    std::string data;
    std::vector<std::string> commands;
  } cases[] = {
      {kRegMultiSz, std::string("autocheck autochk *\0\0", 21), {"autocheck autochk *"}},
      // Later strings are programs the session manager starts too.
      {kRegMultiSz, std::string("autocheck autochk *\0scanner.exe /boot\0\0", 39),
       {"autocheck autochk *", "scanner.exe /boot"}},
      // An empty first string ends the list: nothing after it is started.
      {kRegMultiSz, std::string("\0autocheck autochk *\0\0", 22), {}},
      // A first string of blanks is no command; the ones after it are.
      {kRegMultiSz, std::string("   \0autocheck autochk *\0\0", 25), {"autocheck autochk *"}},
      {kRegMultiSz, "cut without terminator", {"cut without terminator"}},
      {kRegMultiSz, "", {}},
      {kRegSz, std::string("autocheck autochk *\0", 20), {"autocheck autochk *"}},
      {kRegSz, "   ", {}},
      {kRegBinary, std::string("autocheck\0more\0", 15), {"autocheck"}},
      {kRegDword, std::string("\x01\0\0\0", 4), {}},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> d = Bytes(c.data);
    EXPECT_EQ(BootExecuteCommands(c.type, d.data(), d.size()), c.commands) << c.type << " " << c.data;
  }
  // Null data gives no commands even with a nonzero size.
  EXPECT_TRUE(BootExecuteCommands(kRegMultiSz, nullptr, 5).empty());
}

// Each line is split at its first "=", with blanks trimmed from key and value ("load= b.exe "
// gives load and b.exe). A fragment without "=" at the cut end is dropped.
TEST(StartupIni, ProfileSectionLines) {
  using Lines = std::vector<std::pair<std::string, std::string>>;
  const struct {
    std::string buffer;
    Lines lines;
  } cases[] = {
      {std::string("run=a.exe\0load= b.exe \0\0", 25), {{"run", "a.exe"}, {"load", "b.exe"}}},
      // The last terminators missing (a buffer cut by its size).
      {std::string("Run=a.exe\0Loa", 13), {{"Run", "a.exe"}}},
      {"run=a.exe", {{"run", "a.exe"}}},
      // Comments and other lines without "=" are no key lines; an empty key is none either.
      {std::string("; note\0=x\0 NullPort = None \0\0", 29), {{"NullPort", "None"}}},
      // Binary bytes stay in the value; an empty line ends the section.
      {std::string("run=x\x01\xff\x7f.exe\0\0load=late\0", 25), {{"run", std::string("x\x01\xff\x7f.exe")}}},
      {"", {}},
      {std::string("\0\0", 2), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseProfileSection(c.buffer.data(), c.buffer.size()), c.lines) << c.buffer;
  // A null buffer with a nonzero size yields no lines.
  EXPECT_TRUE(ParseProfileSection(nullptr, 10).empty());
}

// As the cases show, blanks, tabs and commas separate programs. A blank joins two words only while
// the word after it carries the path on with a backslash: "Acme Tools\a.exe b.exe" keeps "Acme
// Tools" together and splits off "b.exe".
TEST(StartupIni, ProgramLists) {
  const struct {
    const char* value;
    std::vector<std::string> programs;
  } cases[] = {
      {"C:\\WINDOWS\\SYSTEM\\agent.exe", {"C:\\WINDOWS\\SYSTEM\\agent.exe"}},
      // A long file name keeps its blanks, written with or without quotes.
      {"C:\\Program Files\\Acme\\a.exe", {"C:\\Program Files\\Acme\\a.exe"}},
      {"\"C:\\Program Files\\Acme\\a.exe\"", {"\"C:\\Program Files\\Acme\\a.exe\""}},
      {"C:\\Program Files\\Acme Tools\\a.exe b.exe", {"C:\\Program Files\\Acme Tools\\a.exe", "b.exe"}},
      // A list of programs stays a list.
      {"a.exe b.exe", {"a.exe", "b.exe"}},
      {"hpfsched  calc\tnotepad", {"hpfsched", "calc", "notepad"}},
      {"a.exe,b.exe, c.exe", {"a.exe", "b.exe", "c.exe"}},
      {"C:\\WINDOWS\\notepad calc", {"C:\\WINDOWS\\notepad", "calc"}},
      // A comma separates even where blanks would have joined.
      {"C:\\Program, Files\\a.exe", {"C:\\Program", "Files\\a.exe"}},
      {"\"C:\\open quote\\a.exe", {"\"C:\\open quote\\a.exe"}},
      {"a.exe \x1b b\x01.exe", {"a.exe", "b\x01.exe"}},
      {"   ", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitProgramList(c.value), c.programs) << c.value;
}

// Keys are matched in any case but whole, so "runx" is not "run". Each program of a run or load
// value becomes its own entry under the key as written, and a value of blanks adds nothing.
TEST(StartupIni, EntriesOfRunLoadAndShellLines) {
  const std::vector<std::pair<std::string, std::string>> winIni = {
      {"RUN", "C:\\Program Files\\Acme\\a.exe b.exe"}, {"load", "   "}, {"Load", "c.exe"},
      {"device", "x.exe"},                            {"runx", "y.exe"}};
  TStartupEntries entries;
  AddProfileEntries(winIni, {"run", "load"}, {}, entries);
  EXPECT_EQ(Commands(entries),
            (std::vector<std::string>{"RUN=C:\\Program Files\\Acme\\a.exe", "RUN=b.exe", "Load=c.exe"}));

  // A key in the third list, here shell, keeps its whole value with its arguments as one command
  // instead of being split. A blank shell value is skipped.
  const std::vector<std::pair<std::string, std::string>> systemIni = {
      {"shell", "C:\\Program Files\\Shell\\shell.exe /x"}, {"Shell", " "}, {"drivers", "mmsystem.dll"}};
  TStartupEntries sys;
  AddProfileEntries(systemIni, {"run", "load"}, {"shell"}, sys);
  EXPECT_EQ(Commands(sys), (std::vector<std::string>{"shell=C:\\Program Files\\Shell\\shell.exe /x"}));
}

// The name is the file name without ".lnk". The command is the target, a blank and the arguments,
// so even empty arguments leave a trailing blank, and an unresolved shortcut drops its target and
// leaves only " ".
TEST(StartupShortcuts, EntryNamesAndCommands) {
  const struct {
    const char* file;
    bool resolved;
    const char* target;
    const char* args;
    TStartupEntry entry;
  } cases[] = {
      {"Agent.lnk", true, "C:\\Tools\\agent.exe", "/min", {"Agent", "C:\\Tools\\agent.exe /min"}},
      {"Agent.lnk", true, "C:\\Tools\\agent.exe", "", {"Agent", "C:\\Tools\\agent.exe "}},
      {"Broken.lnk", false, "", "", {"Broken", " "}},
      {"Broken.lnk", false, "C:\\stale.exe", "", {"Broken", " "}},
      {".lnk", true, "a", "", {"", "a "}},
  };
  for (const auto& c : cases) {
    const TStartupEntry e = ShortcutEntry(c.file, c.resolved, c.target, c.args);
    EXPECT_EQ(e.Name, c.entry.Name) << c.file;
    EXPECT_EQ(e.Command, c.entry.Command) << c.file;
  }
}

// Every section is written in a fixed order whether or not it has entries, each with a Count line.
// Names and commands are escaped for XML, and a control byte is written as a blank ("a\x01b" reads
// back as "a b").
TEST(StartupReport, SectionsInReportOrderWithCountsAndEncodedEntries) {
  TStartupEntries lists[kStartupSourceCount];
  lists[ssHKCURun].push_back({"Tool & Co", "\"C:\\Program Files\\t.exe\" <x>"});
  lists[ssHKLMWinLogon].push_back({"UserInit", ""});
  lists[ssUserStartup].push_back({"Ctl", std::string("a\x01") + "b"});
  TStringList report;
  WriteStartupReport(lists, report);
  pugi::xml_document doc;
  hxltest::ExpectWellFormed(report, doc);
  const pugi::xml_node startup = doc.document_element().child("Startup");
  ASSERT_TRUE(startup);
  EXPECT_STREQ(startup.attribute("classname").value(), "TStartup");
  std::vector<std::string> sections;
  for (pugi::xml_node s : startup.children("section")) sections.push_back(s.attribute("name").value());
  EXPECT_EQ(sections, (std::vector<std::string>{
                          "UserStartup", "CommonStartup", "HKLM_Run", "HKLM_Once", "HKLM_OnceEx", "HKLM_Services",
                          "HKLM_ServicesOnce", "HKLM_SessionManager", "HKLM_WinLogon", "HKCU_Run", "HKCU_Once",
                          "HKCU_OnceEx", "HKCU_Services", "HKCU_ServicesOnce", "HKCU_Load", "WIN_INI", "SYSTEM_INI"}));
  const pugi::xml_node run = startup.find_child_by_attribute("section", "name", "HKCU_Run");
  EXPECT_STREQ(run.find_child_by_attribute("data", "name", "Count").text().get(), "1");
  EXPECT_STREQ(run.find_child_by_attribute("data", "name", "Tool & Co").text().get(), "\"C:\\Program Files\\t.exe\" <x>");
  const pugi::xml_node logon = startup.find_child_by_attribute("section", "name", "HKLM_WinLogon");
  EXPECT_TRUE(logon.find_child_by_attribute("data", "name", "UserInit"));
  // An entry with an empty command is still written, as an empty data element.
  EXPECT_STREQ(logon.find_child_by_attribute("data", "name", "UserInit").text().get(), "");
  EXPECT_STREQ(startup.find_child_by_attribute("section", "name", "UserStartup")
                   .find_child_by_attribute("data", "name", "Ctl").text().get(), "a b");
  // Exact lines where the readers of the report rely on them.
  EXPECT_EQ(report[0], "<Startup classname=\"TStartup\">");
  EXPECT_EQ(report[1], "<section name=\"UserStartup\">");
  EXPECT_EQ(report[2], "<data name=\"Count\" type=\"integer\">1</data>");
  EXPECT_EQ(report[report.Count() - 1], "</Startup>");
  // Indexes outside the source range, above or below it, name no section.
  EXPECT_STREQ(StartupSectionName(kStartupSourceCount), "");
  EXPECT_STREQ(StartupSectionName(-1), "");
}

namespace {

// A shortcut file as the shell writes one: header, an item-identifier list of two items, location
// information with a volume and a local path, the counted arguments, an extra-data block and the
// terminal block.
std::string ShellLinkBytes() {
  // Little-endian writers: le16 keeps the low two bytes of v and le32 the low four, low byte
  // first, in the field layout the checker reads.
  auto le16 = [](uint32_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
  auto le32 = [&](uint32_t v) { return le16(v) + le16(v >> 16); };
  // The first field is the header length, 0x4C, and the header is padded with zeros to that length
  // after the flags. The 16 bytes after the length are the ones the forged cases alter at offset
  // 4.
  std::string b = le32(0x4C) + std::string("\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46", 16);
  b += le32(0x01 | 0x02 | 0x20);  // identifier list, location information, arguments
  b += std::string(0x4C - b.size(), '\0');
  // Two items of 6 and 5 bytes, each size counting its own two-byte field, then a zero size that
  // ends the list. With the two-byte list size in front, this part takes 15 bytes, which is where
  // the forged offsets 0x4C + 2 + 13 come from.
  const std::string items = le16(6) + "abcd" + le16(5) + "xyz" + le16(0);
  b += le16(static_cast<uint32_t>(items.size())) + items;
  // A 16-byte volume block whose own first field says 0x10.
  const std::string volume = le32(0x10) + le32(3) + le32(0) + le32(0x10);
  const std::string path = std::string("C:\\a.exe") + '\0';
  // A location header of 0x1C bytes: a size placeholder, the header size, one flag, the volume at
  // 0x1C, the local path at 0x1C + 0x10, a zero field, and a last offset just past the path, where
  // the single zero byte appended next lies.
  std::string info = le32(0) + le32(0x1C) + le32(1) + le32(0x1C) + le32(0x1C + 0x10) + le32(0) +
                     le32(0x1C + 0x10 + static_cast<uint32_t>(path.size()));
  info += volume + path + std::string(1, '\0');
  // The size field is patched once the block is complete: 0x1C + 0x10 + 9 + 1 gives 54 bytes.
  info.replace(0, 4, le32(static_cast<uint32_t>(info.size())));
  b += info;
  // The arguments: a two-byte character count of 4, then the four characters.
  b += le16(4) + "/min";
  b += le32(12) + le32(0xA0000003) + le32(0);  // an extra-data block
  b += le32(0);                                 // the terminal block
  return b;
}

// Lets the cases pass byte strings straight to the checker.
bool WellFormed(const std::string& b) {
  return IsWellFormedShellLink(reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

}  // namespace

TEST(StartupShortcuts, ShellLinkLayoutIsCheckedBeforeTheShellReadsIt) {
  const std::string link = ShellLinkBytes();
  ASSERT_TRUE(WellFormed(link));
  // Cut anywhere: never a shortcut.
  for (size_t n = 0; n < link.size(); ++n) EXPECT_FALSE(WellFormed(link.substr(0, n))) << n;
  EXPECT_FALSE(IsWellFormedShellLink(nullptr, 0));
  EXPECT_FALSE(WellFormed("this is not a shortcut\r\n"));
  // Zero bytes fail because the first field, the header length, is 0 instead of 0x4C.
  EXPECT_FALSE(WellFormed(std::string(0x60, '\0')));

  const struct {
    const char* what;
    size_t at;
    std::string bytes;
  } forged[] = {
      {"header size", 0, "\x4D"},
      {"class identifier", 4, "\x02"},
      {"list longer than the file", 0x4C, "\xFF\x7F"},
      {"item past the list", 0x4E, "\x40"},
      {"item shorter than its size field", 0x4E, "\x01"},
      {"location size past the file", 0x4C + 2 + 13, "\xFF\xFF"},
      {"local path offset past the location", 0x4C + 2 + 13 + 0x10, "\xF0"},
      {"arguments longer than the file", 0x4C + 2 + 13 + 0x1C + 0x10 + 10, "\xFF\x7F"},
      {"extra block past the file", 0x4C + 2 + 13 + 0x1C + 0x10 + 10 + 6, "\xFF"},
  };
  // Each forgery patches a fresh copy of the good link, so every case breaks exactly one field.
  // The arguments sit after the 15-byte list and the 54-byte location block, and the extra block
  // sits 6 bytes further, past the 2-byte count and "/min".
  for (const auto& f : forged) {
    std::string b = link;
    b.replace(f.at, f.bytes.size(), f.bytes);
    EXPECT_FALSE(WellFormed(b)) << f.what;
  }
  // Without the optional parts it is still a shortcut.
  std::string bare = link.substr(0, 0x4C) + std::string(4, '\0');
  // Byte 0x14 is the low byte of the flags, after the 4-byte header length and the 16 bytes that
  // follow it. Clearing it removes all three optional parts, and the four zero bytes appended are
  // the terminal block alone.
  bare[0x14] = 0;
  EXPECT_TRUE(WellFormed(bare));
}
