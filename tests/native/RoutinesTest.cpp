// Version classification, library-load globals and the text helpers of the system routines.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <string>

#include "HXL_Areas.h"
#include "Qorvex_Native.h"
#include "Qorvex_Routines.h"

using namespace hxl;

namespace {

// Short names for the two platform identifiers keep each case row on one line. Any other platform
// value, such as the 0 in the last row, matches neither.
constexpr uint32_t NT = VER_PLATFORM_WIN32_NT_ID, W9X = VER_PLATFORM_WIN32_WINDOWS_ID;

TEST(WindowsVersion, Classification) {
  // Each row gives a raw version record, the hotfix callback's answer, and the expected kind,
  // family name, full name and service text. csdOut is null where the service text should come
  // back exactly as given.
  const struct {
    uint32_t platform, major, minor, build;
    const char* csd;
    bool hotfix;
    TWindowsVersion kind;
    const char* family;
    const char* name;
    const char* csdOut;
  } cases[] = {
      {NT, 3, 51, 1057, "Service Pack 5", false, wvWinNT3, "Windows NT", "Windows NT 3.x Service Pack 5", nullptr},
      {NT, 4, 0, 1381, "Service Pack 6", true, wvWinNT4, "Windows NT", "Windows NT 4.x Service Pack 6a",
       "Service Pack 6a"},
      {NT, 4, 0, 1381, "Service Pack 6", false, wvWinNT4, "Windows NT", "Windows NT 4.x Service Pack 6", nullptr},
      {NT, 4, 0, 1381, "Service Pack 5", true, wvWinNT4, "Windows NT", "Windows NT 4.x Service Pack 5", nullptr},
      {NT, 5, 0, 2195, "Service Pack 4", false, wvWin2000, "Windows 2000", "Windows 2000 Service Pack 4", nullptr},
      {NT, 5, 1, 2600, "", false, wvWinXP, "Windows XP", "Windows XP ", nullptr},  // trailing blank
      {NT, 5, 1, 2600, "Service Pack 2", false, wvWinXP, "Windows XP", "Windows XP Service Pack 2", nullptr},
      {NT, 5, 2, 3790, "Service Pack 2", false, wvWin2003, "Windows 2003 Server",
       "Windows Server 2003 Service Pack 2", nullptr},
      {NT, 5, 3, 0, "", false, wvWin2000, "Windows 2000", "Windows 2000 ", nullptr},  // other 5.x minors stay 2000
      {NT, 6, 0, 6000, "", false, wvUnknown, "", "", nullptr},
      {W9X, 4, 0, 0x040003B6, "", false, wvWin95, "Windows 95", "Windows 95", nullptr},
      {W9X, 4, 0, 0x04000457, " A ", false, wvWin95OSR1, "Windows 95", "Windows 95 OSR 1", nullptr},
      {W9X, 4, 0, 0x0400045F, "B", false, wvWin95OSR2, "Windows 95", "Windows 95 OSR 2", nullptr},
      {W9X, 4, 0, 0x04000457, " C", false, wvWin95OSR25, "Windows 95", "Windows 95 OSR 2.5", nullptr},
      {W9X, 4, 0, 0, "D", false, wvWin95, "Windows 95", "Windows 95", nullptr},
      {W9X, 4, 10, 0x040A07CE, " A ", false, wvWin98, "Windows 98", "Windows 98", nullptr},
      {W9X, 4, 10, 0x040A08AE, " A ", false, wvWin98SE, "Windows 98", "Windows 98 Second Edition", nullptr},
      {W9X, 4, 90, 0x045A0BB8, " ", false, wvWinME, "Windows Millenium Edition", "Windows Millenium Edition",
       nullptr},
      {W9X, 4, 20, 0, "", false, wvUnknown, "", "", nullptr},
      {0, 3, 10, 0, "", false, wvUnknown, "", "", nullptr},  // Win32s
  };
  for (const auto& c : cases) {
    TVersionRecord rec;
    rec.platform = c.platform;
    rec.major = c.major;
    rec.minor = c.minor;
    rec.build = c.build;
    rec.csdVersion = c.csd;
    bool asked = false;
    std::string csd;
    // The classifier learns about the hotfix only through this callback. The callback records that
    // it was called so the check below can tell when the classifier asks. NT 4.0 with "Service
    // Pack 6" and a true answer becomes "Service Pack 6a", and the name ends with it. The same
    // text with a false answer, or "Service Pack 5" with a true one, stays as given.
    const TWindowsVersion kind = ClassifyWindowsVersion(rec, csd, [&] {
      asked = true;
      return c.hotfix;
    });
    // The expected name and the raw service text label each row in a failure message.
    SCOPED_TRACE(std::string(c.name) + "/" + c.csd);
    // For the 95 family, the letter in the service text picks the release, with blanks around it
    // allowed. " A " gives OSR 1, "B" gives OSR 2 and " C" gives OSR 2.5, while "D" leaves plain
    // 95. For 98 both rows carry " A ", so only the build separates the Second Edition. NT 6.0,
    // 4.20 on the 95 family and platform 0 all come out unknown with empty names.
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(OSFamilyNameOf(kind), c.family);
    // On NT the name is the product name, a blank and the service text, so an empty text leaves a
    // trailing blank. The 95, 98 and Millennium names never include the service text.
    EXPECT_EQ(OSNameOf(kind, csd), c.name);
    // Apart from the 6a row, the service text comes back as given, so the 95 family's surrounding
    // blanks are kept, not trimmed.
    EXPECT_EQ(csd, c.csdOut ? c.csdOut : c.csd);
    // The hotfix key is looked at only for NT with exactly "Service Pack 6".
    EXPECT_EQ(asked, c.platform == NT && std::strcmp(c.csd, "Service Pack 6") == 0);
  }
}

TEST(WindowsVersion, ServiceTextStopsAtZeroAndAt128) {
  TVersionRecord rec;
  rec.platform = NT;
  rec.major = 5;
  rec.minor = 1;
  // The length argument keeps the embedded zero, so the record holds all 22 bytes. The classifier
  // must stop copying at the zero.
  rec.csdVersion = std::string("Service Pack 3\0garbage", 22);
  std::string csd;
  // A null callback is enough here because an XP record is never asked about the hotfix.
  ClassifyWindowsVersion(rec, csd, nullptr);
  EXPECT_EQ(csd, "Service Pack 3");
  // With 200 bytes and no zero, the copy is cut to 128 characters.
  rec.csdVersion = std::string(200, 'x');
  ClassifyWindowsVersion(rec, csd, nullptr);
  EXPECT_EQ(csd.size(), 128u);
}

TEST(WindowsVersion, Globals) {
  const struct {
    uint32_t platform, major, minor, build;
    bool nt, nt4, nt5, w2k, xp, w2k3;
  } cases[] = {
      {NT, 4, 0, 1381, true, true, false, false, false, false},
      {NT, 5, 0, 2195, true, false, true, true, false, false},
      {NT, 5, 1, 2600, true, false, true, false, true, false},
      {NT, 5, 2, 3790, true, false, true, false, false, true},
      {NT, 3, 51, 1057, true, false, false, false, false, false},
      {NT, 6, 0, 6000, false, false, false, false, false, false},  // unknown is not NT
      {W9X, 4, 10, 0x040A08AE, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    TVersionRecord rec;
    rec.platform = c.platform;
    rec.major = c.major;
    rec.minor = c.minor;
    rec.build = c.build;
    // SetVersionGlobals writes shared globals that every later reader sees. The machine name comes
    // back upper-cased with the "&1" kept as it is.
    SetVersionGlobals(rec, "office-pc&1", nullptr);
    SCOPED_TRACE(c.build);
    // NT 3.51 counts as NT but as neither NT4 nor NT5. Each 5.x row sets IsNT5 together with
    // exactly one of the 2000, XP and 2003 flags.
    EXPECT_EQ(IsNT, c.nt);
    EXPECT_EQ(IsNT4, c.nt4);
    EXPECT_EQ(IsNT5, c.nt5);
    EXPECT_EQ(Is2K, c.w2k);
    EXPECT_EQ(IsXP, c.xp);
    EXPECT_EQ(Is2K3, c.w2k3);
    EXPECT_EQ(OSBuildNumber, c.build);  // the full double word, high word included on the 95 family
    EXPECT_EQ(MachineName, "OFFICE-PC&1");
    // The class key follows IsNT: Control\Class on NT, Services\Class otherwise. The unknown 6.0
    // row therefore also gets the Services path.
    EXPECT_EQ(ClassKey, c.nt ? "SYSTEM\\CurrentControlSet\\Control\\Class" : "SYSTEM\\CurrentControlSet\\Services\\Class");
  }
  // Clearing at the end keeps the last row's values out of other tests that read the same globals.
  // Afterwards the OS name is empty and IsNT is false.
  ClearVersionGlobals();
  EXPECT_TRUE(OSName.empty());
  EXPECT_FALSE(IsNT);
}

// The quote comes off only when the text has at least two characters and both its first and last
// equal the given quote character. Anything else, such as a lone quote, an unclosed quote or a
// different quote character, returns unchanged.
TEST(TextHelpers, Dequote) {
  EXPECT_EQ(Dequote("\"C:\\a b\\x.exe\"", '"'), "C:\\a b\\x.exe");
  EXPECT_EQ(Dequote("\"\"", '"'), "");
  EXPECT_EQ(Dequote("\"", '"'), "\"");  // one character is not quoted
  EXPECT_EQ(Dequote("\"open", '"'), "\"open");
  EXPECT_EQ(Dequote("'x'", '"'), "'x'");
  EXPECT_EQ(Dequote("'x'", '\''), "x");
}

TEST(TextHelpers, ExpandEnvVars) {
  // Entries are "name=value" strings in the form of a process environment block.
  TStringList env;
  env.Add("=C:=C:\\work");  // hidden drive variables have an empty name and are skipped
  env.Add("SystemRoot=C:\\WINNT");
  env.Add("windir=C:\\WINNT");
  env.Add("ProgramFiles=C:\\Program Files");
  env.Add("EMPTY=");
  // A leading "\SystemRoot" is replaced by the SystemRoot entry's value, not only the %name% form.
  EXPECT_EQ(ExpandEnvVarsIn("\\SystemRoot\\System32\\drivers", env), "C:\\WINNT\\System32\\drivers");
  EXPECT_EQ(ExpandEnvVarsIn("%ProgramFiles%\\App\\app.exe /x", env), "C:\\Program Files\\App\\app.exe /x");
  EXPECT_EQ(ExpandEnvVarsIn("%SYSTEMROOT%\\x", env), "%SYSTEMROOT%\\x");  // names are case-sensitive
  EXPECT_EQ(ExpandEnvVarsIn("%windir%;%windir%", env), "C:\\WINNT;%windir%");  // the first occurrence only
  // An empty value removes the reference entirely, so "a%EMPTY%b" becomes "ab".
  EXPECT_EQ(ExpandEnvVarsIn("a%EMPTY%b", env), "ab");
  EXPECT_EQ(ExpandEnvVarsIn("", env), "");
  // Long text after the reference is kept whole.
  const std::string tail(3000, 'z');
  EXPECT_EQ(ExpandEnvVarsIn("%windir%" + tail, env), "C:\\WINNT" + tail);
}

TEST(TextHelpers, MultiSzToLines) {
  const struct {
    std::string data;
    std::vector<std::string> lines;
  } cases[] = {
      {std::string("a\0b\0\0", 5), {"a", "b"}},
      {std::string("\0\0", 2), {""}},
      {std::string("\0", 1), {""}},
      {std::string("", 0), {""}},
      {std::string("one\0", 4), {"one"}},
      {std::string("no terminator", 13), {"no terminator"}},
      {std::string("x\0y", 3), {"x", "y"}},  // the last string runs to the data's end
      {std::string("a\0\0b\0\0", 6), {"a"}},  // an empty string ends the list
  };
  for (const auto& c : cases) {
    TStringList out;
    // The pre-filled "stale" line must be gone after the call, so the helper replaces the list's
    // contents rather than appending.
    out.Add("stale");
    // The data is split at each zero byte, and the list ends at the first empty string or at the
    // data's end. Empty data, or data starting with a zero, yields one empty line, not none. The
    // size lets a last string without a terminator stop at the end of the data.
    MultiSzToLines(c.data.data(), c.data.size(), out);
    // ASSERT stops at the first failing row, and the data size in the message identifies which row
    // it was.
    ASSERT_EQ(out.Lines(), c.lines) << c.data.size();
  }
}

TEST(TextHelpers, RegistryDataToText) {
  // The bytes are passed as a std::string so rows with embedded zeros keep their full length.
  auto text = [](uint32_t type, std::string bytes, bool textMode = false) {
    return RegistryDataToText(type, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), textMode);
  };
  // Type 1 text stops at the first zero byte, or at the end of the data when there is none.
  EXPECT_EQ(text(1, std::string("hello\0", 6)), "hello");
  EXPECT_EQ(text(1, "unterminated"), "unterminated");
  // Type 4 reads four little-endian bytes as a signed number: 2A 00 00 00 gives 42 and FF FF FF FF
  // gives -1.
  EXPECT_EQ(text(4, std::string("\x2A\0\0\0", 4)), "42");
  EXPECT_EQ(text(4, "\xFF\xFF\xFF\xFF"), "-1");
  EXPECT_EQ(text(4, "\x01"), "");  // too short for a double word
  EXPECT_EQ(text(5, std::string("\0\0\0\x2A", 4)), "42");  // big-endian double word
  // Type 7 puts a CRLF after each string up to the empty string that ends the list. A lone zero
  // byte therefore gives just one CRLF.
  EXPECT_EQ(text(7, std::string("a\0b\0\0", 5)), "a\r\nb\r\n");
  EXPECT_EQ(text(7, std::string("\0", 1)), "\r\n");
  // Types 3 and 11 print each byte as two upper-case hex digits, separated by blanks, with no
  // trailing blank. Empty data gives empty text.
  EXPECT_EQ(text(3, "\x01\xA0\xFF"), "01 A0 FF");
  EXPECT_EQ(text(3, ""), "");
  EXPECT_EQ(text(11, std::string("\x01\0\0\0\0\0\0\0", 8)), "01 00 00 00 00 00 00 00");
  // Text mode (the DVD region): a short binary value reads as its little-endian number.
  EXPECT_EQ(text(3, std::string("\x02\0\0\0", 4), true), "2");
  // In text mode one byte 05 reads as 5. The nine-byte row still prints as hex, and type 1 data
  // reads as ordinary text.
  EXPECT_EQ(text(3, "\x05", true), "5");
  EXPECT_EQ(text(3, "", true), "");
  EXPECT_EQ(text(3, "123456789", true), "31 32 33 34 35 36 37 38 39");
  EXPECT_EQ(text(1, std::string("region 2\0", 9), true), "region 2");
}

TEST(TextHelpers, FillVersionInfo) {
  // A fixed-info block (file version 5.1.2600.2180) and a translation 0409/04E4.
  unsigned char fixed[52] = {0};
  // The four version words are read high then low from ms and then ls, giving 5.1.2600.2180. Build
  // is the last word, 2180, not 2600.
  const uint32_t ms = 5u << 16 | 1, ls = 2600u << 16 | 2180;
  // Offsets 8 and 12 of the fixed block hold the two file version double words the reader takes.
  // The rest of the 52 bytes stays zero.
  std::memcpy(fixed + 8, &ms, 4);
  std::memcpy(fixed + 12, &ls, 4);
  // The string keys below show the reader writes the translation's low word first (0409) and then
  // its high word (04E4), giving "040904E4".
  const uint32_t translation = 0x04E40409;
  std::map<std::string, std::string> strings = {{"\\StringFileInfo\\040904E4\\FileDescription", "Kernel"},
                                                {"\\StringFileInfo\\040904E4\\CompanyName", "Maker"}};
  bool withStrings = true;
  // The fake query answers "\" with the fixed block and answers the translation only while
  // withStrings holds. String lookups come from the map, and each size counts the terminating
  // zero.
  auto query = [&](const std::string& sub, const void*& data, unsigned& size) {
    if (sub == "\\") {
      data = fixed;
      size = sizeof fixed;
      return true;
    }
    if (sub == "\\VarFileInfo\\Translation" && withStrings) {
      data = &translation;
      size = 4;
      return true;
    }
    auto it = strings.find(sub);
    if (!withStrings || it == strings.end()) return false;
    data = it->second.c_str();
    size = static_cast<unsigned>(it->second.size() + 1);
    return true;
  };
  TVersionInfo info;
  // The map has no Comments entry, so a failed string lookup must leave that field as it was.
  info.Comments = "untouched";
  FillVersionInfo(query, info);
  EXPECT_EQ(info.Version, "5.1.2600.2180");
  EXPECT_EQ(info.Major, 5);
  EXPECT_EQ(info.Build, 2180);
  EXPECT_EQ(info.Description, "Kernel");
  EXPECT_EQ(info.CompanyName, "Maker");
  EXPECT_EQ(info.Comments, "untouched");

  // No string table: the version is filled and the texts stay as they were.
  withStrings = false;
  TVersionInfo bare;
  bare.ProductName = "keep";
  // With no translation, the reader still takes the version from the fixed block but sets no text
  // field.
  FillVersionInfo(query, bare);
  EXPECT_EQ(bare.Version, "5.1.2600.2180");
  EXPECT_EQ(bare.ProductName, "keep");
}

TEST(ObjectTypes, NamesAndFallback) {
  // Index 26 is the highest one that has a name here. Both 27 and a negative index fall back to
  // "Unknown".
  EXPECT_STREQ(ObjectTypeName(5), "Process");
  EXPECT_STREQ(ObjectTypeName(25), "I/O Completion");
  EXPECT_STREQ(ObjectTypeName(26), "File");
  EXPECT_STREQ(ObjectTypeName(27), "Unknown");
  EXPECT_STREQ(ObjectTypeName(-1), "Unknown");
}

TEST(InfoSet, FromFlags) {
  const struct {
    uint32_t flags;
    TInfoSet set;
  } cases[] = {
      {0, 0},
      {0x1, 1u << iaCPU},
      {0x2, 1u << iaMachine},
      {0x8, 1u << iaDisplay},
      {0x10, 1u << iaNetwork},
      {0x40, 1u << iaMemory},
      {0x1000, 1u << iaOS},
      {0x10000, 1u << iaProcesses},
      {0x20000, 1u << iaMonitor},
      {0x3FFFF, 0x3FFFF},
      {0xFFFC0000u, 0},  // bits 18-31 are ignored
      {0xFFFFFFFFu, 0x3FFFF},
  };
  // Only the low 18 flag bits count, so 0xFFFFFFFF gives the same set as 0x3FFFF.
  for (const auto& c : cases) EXPECT_EQ(InfoSetFromFlags(c.flags), c.set) << std::hex << c.flags;
  // Each flag bit from bit 4 to bit 16 moves up one place in the set; for example 0x10 becomes bit
  // 5. Flag positions and set positions therefore differ past bit 3.
  for (int bit = 4; bit <= 16; ++bit) EXPECT_EQ(InfoSetFromFlags(1u << bit), 1u << (bit + 1)) << bit;
}

// A special folder's path named from the disk's own names, as the shell's walk names it, or
// nothing where the shell must be asked.
TEST(SpecialFolder, PathAsTheDiskNamesIt) {
  // The disk: lower-case keys of the paths that exist, to the name the disk holds for the last part.
  const std::map<std::wstring, std::wstring> disk = {
      {L"c:\\documents and settings", L"Documents and Settings"},
      {L"c:\\docume~1", L"Documents and Settings"},
      {L"c:\\documents and settings\\ann", L"Ann"},
      {L"c:\\documents and settings\\ann\\my documents", L"My Documents"},
      {L"c:\\documents and settings\\ann\\mydocu~1", L"My Documents"},
      {L"d:\\data", L"Data"},
  };
  // Only A to Z are lower-cased, so keys match the map's lower-case paths. An unknown path gives
  // an empty name, which counts as not found.
  const TNameOnDisk nameOnDisk = [&disk](const std::wstring& path) {
    std::wstring key = path;
    for (wchar_t& c : key)
      if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    const auto found = disk.find(key);
    return found == disk.end() ? std::wstring() : found->second;
  };
  const struct {
    const wchar_t* path;
    const wchar_t* named;
  } cases[] = {
      {L"C:\\Documents and Settings\\Ann\\My Documents", L"C:\\Documents and Settings\\Ann\\My Documents"},
      {L"c:\\DOCUME~1\\ann\\MYDOCU~1", L"C:\\Documents and Settings\\Ann\\My Documents"},  // short names, case
      {L"d:\\data\\", L"D:\\Data"},  // no closing backslash below the root
      {L"D:\\", L"D:\\"},
      {L"C:\\Documents and Settings\\Bob", L""},              // not on the disk
      {L"C:\\Documents and Settings\\A*", L""},               // a pattern would find another folder
      {L"C:\\Documents and Settings\\Ann\\..\\Ann", L""},  // a step
      {L"C:\\Documents and Settings\\\\Ann", L""},           // an empty part
      {L"\\\\server\\share\\Ann", L""},                     // the network's names are the shell's to give
      {L"C:Ann", L""},
      {L"", L""},
  };
  // The drive letter comes out upper-case, and each part takes the disk's own spelling, even when
  // it was given as a short name. A root keeps its backslash, while a deeper path loses a trailing
  // one. A wildcard, "..", an empty part, a network path, a drive-relative path or empty text all
  // give empty text.
  for (const auto& c : cases)
    EXPECT_EQ(PathAsTheDiskNamesIt(c.path, nameOnDisk), c.named) << std::string(c.path, c.path + wcslen(c.path));
  // Without a lookup nothing can be named, so the result is empty.
  EXPECT_EQ(PathAsTheDiskNamesIt(L"C:\\Documents and Settings", nullptr), L"");
  // A lookup that answers with more than a name is not trusted.
  EXPECT_EQ(PathAsTheDiskNamesIt(L"D:\\Data", [](const std::wstring&) { return std::wstring(L"a\\b"); }), L"");
}

}  // namespace
