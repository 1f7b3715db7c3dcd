/*
 * Holds the one shared table of window links, zeroed at program start.
 */
#include "ScanWindowLinks.h"

ScanWindowLinks scanWindowLinks = {};
