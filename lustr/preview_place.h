#pragma once
// Where the preview goes: the frame the configuration's PREVIEWRECT gives
// (or the design's place), kept on the desktop and off the main menu, and
// the picture at the largest whole scale that fits, centred in it.
#include <string>
#include <vector>

#include "common/types.h"
#include "shade/render_pass.h"

namespace lustr {

// The preview of a columns x rows scene. rect is the frame in screen pixels
// (PREVIEWRECT), null for the design's place: the frame from (7, 7) that
// holds the scene at scale 1, with the picture at (9, 9). The frame is cut
// to desktop and then kept clear of every rectangle in menu (keeping its
// top-left corner where it can). A scene larger
// than the area inside the frame at scale 1 is cut: its middle part shows
// in a given rectangle, its top-left part in the design's place.
shade::PreviewPlace PlacePreview(const common::Rect* rect, int columns, int rows, const common::Rect& desktop,
                                 const std::vector<common::Rect>& menu);

// The start-up line that tells of a cut preview; empty when it is whole.
std::string CutPreviewLine(const shade::PreviewPlace& place, int columns, int rows);

}  // namespace lustr
