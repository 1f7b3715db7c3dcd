/*
 * Defines the single transfer state, which starts from its header's default values.
 */
#include "TransferState.h"

TransferState transferState;
