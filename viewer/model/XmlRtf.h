// XML text as rich text: the source page of the 8-bit kind of window shows a report in the
// system's rich edit control, coloured by this small pass (markup, element names, attribute
// names, attribute values, comments, declarations and entity references), or plain above a size.
#pragma once
#include <cstddef>
#include <string>

namespace hxl::viewer {

// Colours of the source page (RGB), one per kind of text: an index into the rich text's colour
// table (0 stays the default colour).
enum TXmlColour { xcText = 0, xcMarkup, xcName, xcAttribute, xcValue, xcComment, xcDeclaration, xcEntity };

// Rich text of `text` (8-bit, of code page `codePage`): the same characters, one paragraph per
// line (CR LF, LF and CR end a line), each stretch in its kind's colour, in the fixed-pitch font
// `face` at `halfPoints` / 2 points. With `colour` false the text stays uncoloured.
std::string XmlToRtf(const std::string& text, unsigned codePage, const std::string& face, int halfPoints, bool colour);

}  // namespace hxl::viewer
