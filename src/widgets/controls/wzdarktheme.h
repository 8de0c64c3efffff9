#pragma once

// Whether the program runs in its dark theme: the setting "darktheme" of the group "General",
// on until the user turns it off. Every widget that picks colours by theme asks here, so that
// all of them agree on a fresh start.
bool darkThemeEnabled();
