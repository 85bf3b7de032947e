pragma Singleton
import QtQuick
import Tidewick

// The shared colours, sizes and the font helper. Colours resolve against the appearance of the
// windows (the setting, or the desktop's preference when it is "system").
QtObject {
    readonly property bool dark: Appearance.dark

    readonly property color accent: dark ? "#3ECFBF" : "#0F9F92"
    readonly property color production: dark ? "#FF6B5E" : "#E04A3D"
    readonly property color staging: dark ? "#FFB340" : "#D98709"
    readonly property color development: dark ? "#58A6FF" : "#2D7FDB"
    readonly property color infrastructure: dark ? "#A78BFA" : "#7C5CE0"
    readonly property color success: dark ? "#34C759" : "#248A3D"

    // The label colours of the desktop: black on light windows, white on dark ones. Text in the
    // secondary and tertiary labels is raised until it reaches 4.5:1 on the busiest background
    // below (the desktop's 0.50 and 0.26 reach 3.8:1 and 1.9:1); quaternary stays for symbols
    // and never carries text.
    readonly property color ink: dark ? "#FFFFFF" : "#000000"
    readonly property color primary: withAlpha(ink, 0.85)
    readonly property color secondary: withAlpha(ink, dark ? 0.62 : 0.60)
    readonly property color tertiary: withAlpha(ink, dark ? 0.60 : 0.58)
    readonly property color quaternary: withAlpha(ink, 0.10)
    readonly property color windowBackground: dark ? "#2B2B2B" : "#ECECEC"

    // The busiest background text is drawn on: a selected row's fill over the sidebar or a card.
    readonly property color busiestBackground: dark ? "#484848" : "#CCCCCC"
    // The design's tints where they carry text, darkened (light) or lightened (dark) as far as
    // 4.5:1 needs; fills, dots and bars keep the tints themselves.
    readonly property color accentText: Contrast.legible(accent, busiestBackground)
    readonly property color productionText: Contrast.legible(production, busiestBackground)
    readonly property color stagingText: Contrast.legible(staging, busiestBackground)
    readonly property color successText: Contrast.legible(success, busiestBackground)
    // The prominent button: its label, and the accent fill it needs to stay legible.
    readonly property color prominentForeground: dark ? "#10302C" : "#FFFFFF"
    readonly property color prominentFill: Contrast.legible(accent, prominentForeground)

    readonly property color hairline: withAlpha(ink, 0.09)
    readonly property color surface: withAlpha(ink, 0.045)
    readonly property color surfaceStrong: withAlpha(ink, 0.072)
    readonly property color sidebar: withAlpha(ink, 0.026)
    readonly property color backdrop: Qt.rgba(0, 0, 0, 0.16)

    readonly property string fontFamily: "Noto Sans CJK SC"
    readonly property string monospaceFamily: "DejaVu Sans Mono"

    // A colour at a fraction of its own opacity.
    function withAlpha(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, color.a * opacity)
    }

    // Design sizes are logical pixels at 96 dpi; point sizes keep fractions and follow the
    // desktop's text scaling.
    function font(size, weight, letterSpacing) {
        return Qt.font({ family: fontFamily, pointSize: size * 0.75,
                         weight: weight === undefined ? Font.Normal : weight,
                         letterSpacing: letterSpacing === undefined ? 0 : letterSpacing })
    }
    function monospaceFont(size, weight) {
        return Qt.font({ family: monospaceFamily, pointSize: size * 0.75, weight: weight === undefined ? Font.Normal : weight })
    }

    function environmentColor(environmentRaw) {
        switch (environmentRaw) {
        case "prod": return production
        case "stage": return staging
        case "infra": return infrastructure
        default: return development
        }
    }

    function environmentTextColor(environmentRaw) {
        // Read on the pill's own tint, which darkens (or lightens) the row behind it.
        const tint = environmentColor(environmentRaw)
        return Contrast.legible(tint, Qt.tint(busiestBackground, withAlpha(tint, 0.13)))
    }

    function stateColor(stateName) {
        switch (stateName) {
        case "online": return success
        case "warning": return staging
        case "offline": return withAlpha(secondary, 0.3)
        default: return withAlpha(secondary, 0.45)
        }
    }
}
