// Resource identifiers of the viewer program (HXLXMLRV.rc).
#pragma once

// String table: the first language set from 1, a second one from 101 (the program uses the first).
#define IDS_ABOUT 1
#define IDS_VERSION 2
#define IDS_BUILD 3
#define IDS_MEMORY 4
#define IDS_COMMENT 5
#define IDS_SECOND_SET 100

// The application icon (a report page; 16, 32 and 48 pixels).
#define IDI_MAINICON 1
