/*
 * Derives the colour schemes by overwriting roles in a palette passed by value, so the caller's
 * own palette is untouched and roles not set here keep the colours it came with. The dark and
 * light schemes first give a role its colour in every group, then replace it for particular
 * groups; that order matters, since a later write wins. One link colour serves all three schemes.
 */
#include "app/wzthemepalettes.h"

namespace {

// The dark scheme uses it for selections as well, so a change here shows in more than links.
const QColor linkColor(84, 140, 217);

} // namespace

QPalette darkThemePalette(QPalette palette)
{
    const QColor window(53, 53, 53);
    const QColor white(255, 255, 255);
    const QColor disabled(90, 90, 90);
    // Without a group argument setBrush writes the Active, Inactive and Disabled groups together.
    palette.setBrush(QPalette::Window, window);
    palette.setBrush(QPalette::Button, window);
    palette.setBrush(QPalette::Base, QColor(100, 100, 100));
    palette.setBrush(QPalette::Text, white);
    palette.setBrush(QPalette::Highlight, linkColor);
    palette.setBrush(QPalette::ButtonText, white);
    palette.setBrush(QPalette::WindowText, white);
    palette.setBrush(QPalette::Link, linkColor);
    // These must follow the calls above, which would otherwise overwrite them: disabled Text is
    // first white, then 90, 90, 90.
    palette.setBrush(QPalette::Disabled, QPalette::Text, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::Highlight, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, disabled);
    palette.setBrush(QPalette::Disabled, QPalette::Base, QColor(60, 60, 60));
    return palette;
}

QPalette lightThemePalette(QPalette palette)
{
    // The colours shared by all three groups. Link is not in the table because it comes from
    // linkColor.
    static const struct
    {
        QPalette::ColorRole role;
        const char *color;
    } roles[] = {
        {QPalette::Window, "#f0f0f0"},
        {QPalette::WindowText, "#000000"},
        {QPalette::Base, "#ffffff"},
        {QPalette::AlternateBase, "#e9e7e3"},
        {QPalette::ToolTipBase, "#ffffdc"},
        {QPalette::ToolTipText, "#000000"},
        {QPalette::PlaceholderText, "#000000"},
        {QPalette::Text, "#000000"},
        {QPalette::Button, "#f0f0f0"},
        {QPalette::ButtonText, "#000000"},
        {QPalette::BrightText, "#ffffff"},
        {QPalette::Light, "#ffffff"},
        {QPalette::Midlight, "#e3e3e3"},
        {QPalette::Dark, "#a0a0a0"},
        {QPalette::Mid, "#a0a0a0"},
        {QPalette::Shadow, "#696969"},
        {QPalette::Highlight, "#0078d7"},
        {QPalette::HighlightedText, "#ffffff"},
        {QPalette::LinkVisited, "#ff00ff"},
    };
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled, QPalette::Inactive}) {
        for (const auto &entry : roles)
            palette.setBrush(group, entry.role, QColor(QLatin1String(entry.color)));
        palette.setBrush(group, QPalette::Link, linkColor);
    }
    // Exceptions to the table above, applied last. In an inactive window, for instance, Highlight
    // goes from #0078d7 to #f0f0f0 and HighlightedText from #ffffff to #000000, so the two have to
    // change together to keep selected text readable.
    static const struct
    {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        const char *color;
    } overrides[] = {
        {QPalette::Disabled, QPalette::WindowText, "#787878"},
        {QPalette::Disabled, QPalette::Base, "#f0f0f0"},
        {QPalette::Disabled, QPalette::AlternateBase, "#f7f7f7"},
        {QPalette::Disabled, QPalette::Text, "#787878"},
        {QPalette::Disabled, QPalette::ButtonText, "#787878"},
        {QPalette::Disabled, QPalette::Midlight, "#f7f7f7"},
        {QPalette::Disabled, QPalette::Shadow, "#000000"},
        {QPalette::Inactive, QPalette::Highlight, "#f0f0f0"},
        {QPalette::Inactive, QPalette::HighlightedText, "#000000"},
    };
    for (const auto &entry : overrides)
        palette.setBrush(entry.group, entry.role, QColor(QLatin1String(entry.color)));
    return palette;
}

QPalette systemThemePalette(QPalette palette)
{
    palette.setBrush(QPalette::Link, linkColor);
    return palette;
}
