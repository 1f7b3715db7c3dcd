// Resource ids of faxing.
#pragma once

#define IDP_FAX_FAILED 120
#define IDP_FAX_FIRST_TIME 121
