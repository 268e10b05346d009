// The stand-ins the images put in place of system functions that not every Windows version has:
// the lead bytes of double-byte code pages where IsDBCSLeadByteEx is missing (NT 3.51).
#include <gtest/gtest.h>
#include <windows.h>

#include "HXL_RuntimeImports.h"

namespace {

struct LeadByteCase {
  unsigned codePage;
  unsigned char byte;
  bool lead;
};

// Shift_JIS: 81-9F and E0-FC lead, the half-width katakana A1-DF stand alone; GBK, Korean and
// Big5 lead from 81 to FE; single-byte pages have no lead bytes.
const LeadByteCase kLeadByteCases[] = {
    {932, 0x80, false}, {932, 0x81, true},  {932, 0x9F, true},  {932, 0xA0, false}, {932, 0xA1, false},
    {932, 0xDF, false}, {932, 0xE0, true},  {932, 0xFC, true},  {932, 0xFD, false}, {932, 0x41, false},
    {936, 0x80, false}, {936, 0x81, true},  {936, 0xFE, true},  {936, 0xFF, false}, {949, 0x81, true},
    {949, 0xFE, true},  {950, 0x81, true},  {950, 0xFE, true},  {950, 0x80, false}, {1252, 0x81, false},
    {1252, 0xE0, false}, {437, 0x81, false}, {1250, 0xFE, false},
};

TEST(RuntimeImports, LeadBytesOfDoubleByteCodePagesAsTheCodePageDefinesThem) {
  for (const auto& c : kLeadByteCases)
    EXPECT_EQ(HXL_LeadByteOfCodePage(c.codePage, c.byte) != 0, c.lead)
        << "code page " << c.codePage << ", byte 0x" << std::hex << static_cast<int>(c.byte);
}

TEST(RuntimeImports, LeadBytesAgreeWithTheSystemForEveryByte) {
  for (unsigned codePage : {932u, 936u, 949u, 950u, 1252u, 1250u, 437u, 850u})
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(HXL_LeadByteOfCodePage(codePage, static_cast<unsigned char>(b)) != 0,
                IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b)) != 0)
          << "code page " << codePage << ", byte 0x" << std::hex << b;
}

TEST(RuntimeImports, AnUnknownCodePageHasNoLeadBytes) {
  EXPECT_EQ(HXL_LeadByteOfCodePage(12345, 0x81), 0);
}

}  // namespace
