#include "XmlRtf.h"

#include <cstdio>
#include <cstring>

namespace hxl::viewer {

namespace {

// The colour table, in TXmlColour order from xcMarkup on (the editor's colours on the NT family).
const char* const kColourTable =
    "{\\colortbl;\\red0\\green0\\blue128;\\red0\\green0\\blue128;\\red128\\green0\\blue0;\\red0\\green0\\blue255;"
    "\\red128\\green128\\blue128;\\red0\\green128\\blue128;\\red128\\green0\\blue128;}";

class TRtfWriter {
 public:
  explicit TRtfWriter(std::string& out) : out_(out) {}
  void Colour(TXmlColour c) {
    if (c == current_) return;
    char code[16];
    std::snprintf(code, sizeof code, "\\cf%d ", static_cast<int>(c));
    out_ += code;
    current_ = c;
  }
  void Char(unsigned char c) {
    if (c == '\\' || c == '{' || c == '}') {
      out_ += '\\';
      out_ += static_cast<char>(c);
    } else if (c == '\t') {
      out_ += "\\tab ";
    } else if (c >= 0x80 || c < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out_ += "\\'";
      out_ += hex[c >> 4];
      out_ += hex[c & 15];
    } else {
      out_ += static_cast<char>(c);
    }
  }
  void LineBreak() { out_ += "\\par\n"; }

 private:
  std::string& out_;
  TXmlColour current_ = xcText;
};

bool NameChar(unsigned char c) {
  return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '-' || c == '.';
}

// Which kind each byte is: a scan that knows markup, comments, declarations, attribute values
// and entity references; anything it does not understand stays text.
class TXmlColouring {
 public:
  explicit TXmlColouring(const std::string& t) : t_(t) {}
  TXmlColour KindAt(size_t i) {
    while (next_ <= i) Step();
    return kind_;
  }

 private:
  enum TState { sText, sComment, sDeclaration, sTagName, sInTag, sValue };
  void Step() {
    size_t i = next_++;
    unsigned char c = static_cast<unsigned char>(t_[i]);
    switch (state_) {
      case sText:
        if (c == '<') {
          if (t_.compare(i, 4, "<!--") == 0) {
            state_ = sComment;
            kind_ = xcComment;
          } else if (i + 1 < t_.size() && (t_[i + 1] == '?' || t_[i + 1] == '!')) {
            state_ = sDeclaration;
            kind_ = xcDeclaration;
          } else {
            state_ = sTagName;
            kind_ = xcMarkup;
          }
        } else if (c == '&') {
          kind_ = xcEntity;
          entity_ = true;
        } else if (entity_) {
          kind_ = xcEntity;
          if (c == ';' || (!NameChar(c) && c != '#')) {
            entity_ = false;
            if (c != ';') kind_ = xcText;
          }
        } else {
          kind_ = xcText;
        }
        break;
      case sComment:
        kind_ = xcComment;
        if (c == '>' && i >= 2 && t_.compare(i - 2, 3, "-->") == 0) state_ = sText;
        break;
      case sDeclaration:
        kind_ = xcDeclaration;
        if (c == '>') state_ = sText;
        break;
      case sTagName:
        if (c == '/' || c == '?') {
          kind_ = xcMarkup;
        } else if (NameChar(c)) {
          kind_ = xcName;
        } else {
          state_ = sInTag;
          Tag(c);
        }
        break;
      case sInTag:
        Tag(c);
        break;
      case sValue:
        kind_ = xcValue;
        if (c == quote_) state_ = sInTag;
        break;
    }
  }
  void Tag(unsigned char c) {
    if (c == '"' || c == '\'') {
      quote_ = static_cast<char>(c);
      state_ = sValue;
      kind_ = xcValue;
    } else if (c == '>') {
      state_ = sText;
      kind_ = xcMarkup;
    } else if (NameChar(c)) {
      kind_ = xcAttribute;
    } else {
      kind_ = xcMarkup;
    }
  }

  const std::string& t_;
  size_t next_ = 0;
  TState state_ = sText;
  TXmlColour kind_ = xcText;
  char quote_ = '"';
  bool entity_ = false;
};

}  // namespace

std::string XmlToRtf(const std::string& text, unsigned codePage, const std::string& face, int halfPoints, bool colour) {
  std::string out;
  out.reserve(text.size() + text.size() / 4 + 256);
  char head[160];
  std::snprintf(head, sizeof head, "{\\rtf1\\ansi\\ansicpg%u\\deff0{\\fonttbl{\\f0\\fmodern ", codePage);
  out += head;
  TRtfWriter w(out);
  for (char c : face) w.Char(static_cast<unsigned char>(c));
  out += ";}}";
  if (colour) out += kColourTable;
  std::snprintf(head, sizeof head, "\\f0\\fs%d ", halfPoints);
  out += head;
  TXmlColouring colouring(text);
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (colour) {
      TXmlColour kind = colouring.KindAt(i);
      if (c != '\r' && c != '\n' && c != ' ') w.Colour(kind);
    }
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        if (colour) colouring.KindAt(i + 1);
        ++i;
      }
      w.LineBreak();
    } else if (c == '\n') {
      w.LineBreak();
    } else {
      w.Char(c);
    }
  }
  // The control takes the last paragraph mark for its own: a text that ends with a line break
  // gets one more, so that its empty last line is there as in the file.
  if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) w.LineBreak();
  out += "}";
  return out;
}

}  // namespace hxl::viewer
