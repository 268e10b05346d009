// Resource identifiers of the overview window's images in HXLC.DLL (a bitmap strip of the 16x16
// images in TOverviewImage order, and the window's icon), made from library/gui/images at build
// time by scripts/pixel-images.py.
#pragma once
#define HXL_IDB_OVERVIEW_IMAGES 300
#define HXL_IDI_OVERVIEW 301
