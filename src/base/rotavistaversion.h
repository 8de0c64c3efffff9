#pragma once

// The program's version text, as the application reports it and as the built-in content that
// the build writes records it.
inline constexpr char RotavistaVersion[] = "4.0beta";
