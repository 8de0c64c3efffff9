#pragma once

class QWidget;
class WzObjectElementHotspot;
class WzObjectProject;

// A new top-level frame that sums a hotspot up (the picture of an image hotspot, its title,
// description, ids, link type and target), styled as a tool tip. The caller owns, shows and
// deletes it.
QWidget *createHotspotSummary(const WzObjectElementHotspot &hotspot, const WzObjectProject *project);
