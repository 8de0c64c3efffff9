#pragma once

class RtvConfigObjectOutputItem;

// A new configuration object of the output's own class on a deep copy of its element, for
// an edit that swaps the copy into the project. Null for output classes that are not edited
// (anything but HTML5 and Flash outputs); the caller owns the copy.
RtvConfigObjectOutputItem *copyOutput(const RtvConfigObjectOutputItem *output);
