// The job title dialog's thumbnail: the job's frame of the preview image,
// scaled to fit a rectangle and centred in it, with light gray bands where
// the picture leaves room.
#pragma once
#include <windows.h>

#include "ScanSettings.h"

class JobWindowOwner;

// Draws into dc within target only; FALSE (nothing drawn) when there is no
// preview image of the settings' pixel type or the frame is empty.
BOOL DrawJobThumbnail(HDC dc, const RECT& target, JobWindowOwner& owner, const ScanSettings& settings);

// Where a frame of the size lands in target: the scale is the smaller of
// the two ratios, the drawn size truncated, the picture centred.
RECT ThumbnailPlace(const RECT& target, int frameWidth, int frameHeight);
