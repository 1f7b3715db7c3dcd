// Strings the print preview takes from the resource module when it holds
// them (a local-language library, say); without them it writes English.
#pragma once

#define IDS_PREVIEW_TITLE 0xF150
#define IDS_PREVIEW_PRINT 0xF151
#define IDS_PREVIEW_NEXT 0xF152
#define IDS_PREVIEW_PREVIOUS 0xF153
#define IDS_PREVIEW_CLOSE 0xF154
#define IDS_PREVIEW_PAGE 0xF155
