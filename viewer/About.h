// The About dialog (TdlgAbout): product, version and legal notice from the program's version
// resource, and the processor, operating system and memory of the machine it runs on.
#pragma once
#include <windows.h>

#include <string>

// Shows the dialog modally, centred over `owner`; returns when it is closed.
void ShowAboutDialog(HWND owner, HICON icon);

// The dialog's text lines, exposed for tests.
struct TAboutTexts {
  std::string Caption;      // "About..."
  std::string Product;      // product name
  std::string Description;  // "company description", empty when it would repeat the product
  std::string Version;      // "Version 8.6 [Build: 1]" with " - comments" when there are any
  std::string Copyright;    // legal notice
  std::string Processor;    // "CPU: ... - N Mhz"
  std::string System;       // "OS: ..."
  std::string Memory;       // "Memory: N KB"
  std::string Comment;      // one-line comment of the string table
};
TAboutTexts CollectAboutTexts();
