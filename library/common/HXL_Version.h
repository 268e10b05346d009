/* The product's version and the names of what ships, in one place: the report header's version
   (HXL_Common.cpp), the version resources of every shipped image (HXL_VersionInfo.rc) and the
   packages (scripts/package.sh, through scripts/hxl-version.sh) all read them from here; the
   version resources' test checks the text against the numbers. Plain preprocessor definitions
   only, one per line: C, C++, the resource compiler and the shell scripts read this file. */
#ifndef HXL_VERSION_H
#define HXL_VERSION_H

#define HXL_VERSION_MAJOR 8
#define HXL_VERSION_MINOR 6
#define HXL_VERSION_RELEASE 2
/* Counts the builds released under one version; the fourth field of the version resources. */
#define HXL_VERSION_BUILD 1
/* "major.minor.release", the report header's version. */
#define HXL_VERSION_TEXT "8.6.2"

#define HXL_COMPANY_NAME "Qorvex Software"
#define HXL_PRODUCT_NAME "Hexlume"
/* The copyright sign is written as an escape (code 169) so that no source encoding changes it. */
#define HXL_COPYRIGHT "Copyright \251 Qorvex Software"

/* File names of the shipped images and the stem of the package names
   (dist/<package>-<version>-win32.zip, ...). */
#define HXL_LIBRARY_FILE "HXLC.DLL"
#define HXL_HOST_FILE "hxlreport.exe"
#define HXL_VIEWER_FILE "HXLXMLRV.exe"
#define HXL_PACKAGE_NAME "hexlume"

#endif
