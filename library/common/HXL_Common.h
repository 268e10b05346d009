// Report writer and the types every collector shares.
//
// The report's frame (header and footer), the XMLEncode escaping and Format, the printf-like
// formatter; an area's elements, sections and values go through the typed writer built on them
// (HXL_ReportWriter.h). Text is 8-bit ANSI in std::string; nothing here includes windows.h.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace hxl {

// ---------------------------------------------------------------------------------------------
// String list: ordered 8-bit text lines; a report is built in one and saved with CRLF line ends.
class TStringList {
 public:
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int i) const { return lines_[static_cast<size_t>(i)]; }
  std::string& operator[](int i) { return lines_[static_cast<size_t>(i)]; }
  const std::vector<std::string>& Lines() const { return lines_; }
  std::vector<std::string>::const_iterator begin() const { return lines_.begin(); }
  std::vector<std::string>::const_iterator end() const { return lines_.end(); }

  // Every line followed by CR LF, the last one included; no byte-order mark.
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

// Writes the list to `fileName` so that an existing file is replaced only by a complete new one:
// the text goes to a temporary file beside the target, which is then renamed over it. Returns
// false (and leaves any existing file untouched) when the name is empty or any step fails, with the
// reason as the thread's last error (ERROR_SUCCESS after a save).
// Implemented per platform.
bool SaveToFile(const TStringList& list, const std::string& fileName);

// ---------------------------------------------------------------------------------------------
// Exception modes: a stored option of every collector, passed on to sub-collectors.
enum TExceptionMode : uint8_t { emDefault = 0, emExceptionStack = 1, emJournal = 2 };
using TExceptionModes = uint8_t;  // bit set of TExceptionMode
constexpr TExceptionModes ModeSet(TExceptionMode m) { return static_cast<TExceptionModes>(1u << m); }

// The persistent base: the three virtual operations every published-property object carries.
class TPersistent {
 public:
  virtual ~TPersistent() = default;
  virtual void AssignTo(TPersistent* dest) const { (void)dest; }
  virtual void DefineProperties() {}
  virtual void Assign(const TPersistent* source) { (void)source; }
};

// The collector contract. A collector gathers its area in GetInfo (signature per class) and
// appends its report lines in Report; with Standalone the lines are framed by header and footer.
class TCollector : public TPersistent {
 public:
  TCollector() = default;
  TCollector(const TCollector&) = delete;
  TCollector& operator=(const TCollector&) = delete;

  virtual void Report(TStringList& report, bool Standalone = true) = 0;

  TExceptionModes ExceptionModes() const { return exceptionModes_; }
  // Stores the value and passes it on to every owned sub-collector.
  void SetExceptionModes(TExceptionModes modes);

 protected:
  // Derived constructors register the sub-collectors they own (in the order they pass modes on).
  void AddSubCollector(TCollector* sub) { subCollectors_.push_back(sub); }

 private:
  TExceptionModes exceptionModes_ = 0;
  std::vector<TCollector*> subCollectors_;
};

// ---------------------------------------------------------------------------------------------
// Formatting. Format follows printf templates with these rules: "%x" prints upper-case digits,
// "%f" uses the locale's decimal separator (DecimalSeparator), "%s" takes std::string or const
// char*, "%d" any integer, "%%" a percent sign. Flags, width and precision work as in printf
// ("%8.8x", "%2.2d", "%1.2f"). A missing or mistyped argument prints nothing for that
// conversion rather than reading past the arguments.
struct FormatArg {
  enum Kind { kInt, kUInt, kFloat, kText } kind;
  long long i = 0;
  unsigned long long u = 0;
  double f = 0;
  const char* s = nullptr;
  size_t sLen = 0;
  unsigned bits = 32;  // width of the original integer, for "%x" of negative values

  template <typename T, typename std::enable_if<std::is_integral<T>::value && std::is_signed<T>::value, int>::type = 0>
  FormatArg(T v) : kind(kInt), i(v), bits(sizeof(T) * 8) {}
  template <typename T, typename std::enable_if<std::is_integral<T>::value && !std::is_signed<T>::value, int>::type = 0>
  FormatArg(T v) : kind(kUInt), u(v), bits(sizeof(T) * 8) {}
  template <typename T, typename std::enable_if<std::is_enum<T>::value, int>::type = 0>
  FormatArg(T v) : kind(kInt), i(static_cast<long long>(v)) {}
  FormatArg(double v) : kind(kFloat), f(v) {}
  FormatArg(float v) : kind(kFloat), f(v) {}
  FormatArg(long double v) : kind(kFloat), f(static_cast<double>(v)) {}
  FormatArg(const std::string& v) : kind(kText), s(v.data()), sLen(v.size()) {}
  FormatArg(const char* v) : kind(kText), s(v ? v : ""), sLen(std::char_traits<char>::length(v ? v : "")) {}
};

std::string FormatArgs(const char* fmt, const FormatArg* args, size_t count);

template <typename... Args>
std::string Format(const char* fmt, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  return FormatArgs(fmt, list, sizeof...(Args));
}

// The locale's decimal separator used by "%f"; set once when the library loads ('.' until then).
extern char DecimalSeparator;
// Lead bytes of the system's double-byte ANSI code page (Shift_JIS, GBK, Big5, Korean), set once
// when the library loads; all false on single-byte code pages. XMLEncode never touches the byte
// that follows a lead byte when it is a trail byte (40h or above): it is the second half of one
// character.
extern bool LeadByte[256];

// ---------------------------------------------------------------------------------------------
// Report markup.
extern const char* const ComponentName;      // "Hexlume"
extern const char* const ComponentVersion;   // HXL_VERSION_TEXT of HXL_Version.h
extern const char* const ComponentCopyright; // holds the copyright sign (code 169)

// Encoding name the header declares for a system default language identifier.
const char* EncodingNameForLanguage(unsigned languageId);

// Appends the XML declaration and the opening root tag, with the library-load globals (OS name
// and numbers, machine name) and the system's default language. The OS name is written
// unencoded, with control characters as blanks (see XMLEncode).
void WriteXMLHeader(TStringList& report);
// The same with every input given: what WriteXMLHeader uses, spelled out for tests.
void WriteXMLHeaderWith(TStringList& report, unsigned languageId, const std::string& osName, uint32_t major,
                        uint32_t minor, uint32_t build, const std::string& machineName);
void WriteXMLFooter(TStringList& report);

// Escapes & " ' > < and the copyright (169) and micro (181) signs, in that order, each pass over
// the result of the previous one: an existing "&amp;" is escaped again. Control characters other
// than tab, line feed and carriage return, which XML 1.0 cannot carry even as references, are
// written as blanks. The second byte of a double-byte character (see LeadByte) passes unchanged.
std::string XMLEncode(const std::string& text);
// Text read from the machine (registry, processor, firmware) for a report: control characters,
// which cannot appear in an XML document even as references, become blanks; then XMLEncode.
std::string ReportText(const std::string& text);

}  // namespace hxl
