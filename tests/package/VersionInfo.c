/* Prints the version resource of each named image as an installer reads it, through the Windows
   version API (GetFileVersionInfoA, VerQueryValueA): the fixed numbers, the file type, the
   language block named by the translation table and the strings of that block, one
   "name=value" line each. Exit status 1 when a file has no version resource.
     hxl_versioninfo <image>...                                 (tests/package/version-resources.sh) */
#include <windows.h>

#include <stdio.h>

static const char* const kStrings[] = {"CompanyName",      "FileDescription", "FileVersion", "InternalName",
                                       "LegalCopyright",   "OriginalFilename", "ProductName", "ProductVersion",
                                       "Comments"};

static int PrintOne(const char* file) {
  DWORD ignored = 0, size = GetFileVersionInfoSizeA(file, &ignored);
  void* data;
  VS_FIXEDFILEINFO* fixed = NULL;
  WORD* translation = NULL;
  UINT length = 0;
  size_t i;
  printf("file=%s\n", file);
  if (!size) {
    printf("error=no version resource (%lu)\n", (unsigned long)GetLastError());
    return 1;
  }
  data = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
  if (!data || !GetFileVersionInfoA(file, 0, size, data)) {
    printf("error=version resource not read (%lu)\n", (unsigned long)GetLastError());
    if (data) HeapFree(GetProcessHeap(), 0, data);
    return 1;
  }
  if (VerQueryValueA(data, "\\", (void**)&fixed, &length) && fixed && length >= sizeof *fixed) {
    printf("signature=%08lX\n", (unsigned long)fixed->dwSignature);
    printf("fixed.FileVersion=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
           HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    printf("fixed.ProductVersion=%u.%u.%u.%u\n", HIWORD(fixed->dwProductVersionMS),
           LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
    printf("fixed.FileType=%s\n", fixed->dwFileType == VFT_DLL ? "dll" : fixed->dwFileType == VFT_APP ? "app" : "other");
    printf("fixed.FileOS=%08lX\n", (unsigned long)fixed->dwFileOS);
  }
  if (VerQueryValueA(data, "\\VarFileInfo\\Translation", (void**)&translation, &length) && translation &&
      length >= 4) {
    char block[64];
    printf("translation=%04X%04X\n", translation[0], translation[1]);
    for (i = 0; i < sizeof kStrings / sizeof kStrings[0]; ++i) {
      char* value = NULL;
      UINT chars = 0;
      snprintf(block, sizeof block, "\\StringFileInfo\\%04X%04X\\%s", translation[0], translation[1], kStrings[i]);
      if (VerQueryValueA(data, block, (void**)&value, &chars) && value) printf("%s=%s\n", kStrings[i], value);
    }
  }
  HeapFree(GetProcessHeap(), 0, data);
  return 0;
}

int main(int argc, char** argv) {
  int i, status = 0;
  for (i = 1; i < argc; ++i) status |= PrintOne(argv[i]);
  return status;
}
