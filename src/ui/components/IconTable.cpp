/*
 * Maps symbol names to icons through a fixed table searched from the top. Each entry carries
 * either a freedesktop theme icon name or a file under the :/icons/ resource prefix. icon()
 * returns the resource file when there is one. Otherwise it looks the name up in the icon theme,
 * first making sure, once per process, that the theme search paths and the Adwaita fallback are in
 * place. knows() and symbolNames() read the same table, so a name reported by either can always be
 * passed to icon().
 */
#include "ui/components/IconTable.h"

#include <array>

namespace {

// In every table entry exactly one of themeName and ownFile is set; icon() checks ownFile first.
struct Entry {
    const char *symbolName;
    const char *themeName; // an icon of the freedesktop theme, or
    const char *ownFile;   // one of ours, under :/icons/
};

// Adwaita has no counterpart for a few symbols; those are drawn by us in the same 16-px style.
constexpr std::array<Entry, 34> entries{{
    {"checkmark", "object-select-symbolic", nullptr},
    {"checkmark.circle", nullptr, "checkmark.circle.svg"},
    {"chevron.up.chevron.down", nullptr, "chevron.up.chevron.down.svg"},
    {"chevron.left", "go-previous-symbolic", nullptr},
    {"clock", "document-open-recent-symbolic", nullptr},
    {"cylinder.split.1x2", nullptr, "cylinder.split.1x2.svg"},
    {"doc.on.doc", "edit-copy-symbolic", nullptr},
    {"doc.text", "text-x-generic-symbolic", nullptr},
    {"ellipsis.circle", nullptr, "ellipsis.circle.svg"},
    {"exclamationmark.triangle", nullptr, "exclamationmark.triangle.svg"},
    {"exclamationmark.triangle.fill", "dialog-warning-symbolic", nullptr},
    {"info.circle", "help-about-symbolic", nullptr},
    {"internaldrive", "drive-harddisk-symbolic", nullptr},
    {"line.3.horizontal.decrease.circle", nullptr, "line.3.horizontal.decrease.circle.svg"},
    {"macwindow.badge.plus", "window-new-symbolic", nullptr},
    {"magnifyingglass", "system-search-symbolic", nullptr},
    {"plus", "list-add-symbolic", nullptr},
    {"server.rack", nullptr, "server.rack.svg"},
    {"shield.lefthalf.filled", "security-high-symbolic", nullptr},
    {"sidebar.left", "sidebar-show-symbolic", nullptr},
    {"square.and.pencil", "document-edit-symbolic", nullptr},
    {"square.stack.3d.up", nullptr, "square.stack.3d.up.svg"},
    {"stop.circle", "process-stop-symbolic", nullptr},
    {"terminal", "utilities-terminal-symbolic", nullptr},
    {"terminal.fill", "utilities-terminal-symbolic", nullptr},
    {"trash", "user-trash-symbolic", nullptr},
    {"waveform.path.ecg", nullptr, "waveform.path.ecg.svg"},
    {"xmark", "window-close-symbolic", nullptr},
    {"xmark.circle.fill", nullptr, "xmark.circle.fill.svg"},
    // The title bar's own controls on Linux.
    {"open-menu", "open-menu-symbolic", nullptr},
    {"window-close", "window-close-symbolic", nullptr},
    {"window-minimize", "window-minimize-symbolic", nullptr},
    {"window-maximize", "window-maximize-symbolic", nullptr},
    {"window-restore", "window-restore-symbolic", nullptr},
}};

// Compares each entry's Latin-1 name in table order and returns the first match, or null for an
// unknown name.
const Entry *find(const QString &symbolName)
{
    for (const Entry &entry : entries) {
        if (symbolName == QLatin1String(entry.symbolName))
            return &entry;
    }
    return nullptr;
}

// Symbolic icons come from the desktop's theme; where it has none of them, from Adwaita. Some
// platform plugins (offscreen, minimal) know no icon folders: the freedesktop ones are added.
void ensureFallbackTheme()
{
    // The lambda initialises a function-local static, which C++ runs once even across threads, so
    // the paths and theme are set at most once per process however often icon() is called.
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        // XDG_DATA_DIRS is a colon-separated list with empty pieces dropped. When it is unset or
        // empty, the usual /usr/local/share and /usr/share are used.
        QStringList dataDirs = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
        if (dataDirs.isEmpty())
            dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
        for (const QString &dir : std::as_const(dataDirs)) {
            // Each data folder contributes its icons subfolder, for example /usr/share becomes
            // /usr/share/icons; folders already on the search path are not added twice.
            if (!paths.contains(dir + QStringLiteral("/icons")))
                paths.append(dir + QStringLiteral("/icons"));
        }
        QIcon::setThemeSearchPaths(paths);
        // A theme the desktop already chose is kept; only an empty theme name or hicolor is
        // replaced by Adwaita.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == u"hicolor")
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        // The fallback serves names the chosen theme lacks.
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

namespace IconTable {

QIcon icon(const QString &symbolName)
{
    const Entry *entry = find(symbolName);
    if (!entry)
        return {};
    // Resource files need none of the theme setup, so that step is skipped for them.
    if (entry->ownFile)
        return QIcon(QStringLiteral(":/icons/") + QLatin1String(entry->ownFile));
    ensureFallbackTheme();
    // The result can still be a null icon when no theme on the search path has the name.
    return QIcon::fromTheme(QLatin1String(entry->themeName));
}

bool knows(const QString &symbolName)
{
    // Uses the same lookup as icon() without building an icon.
    return find(symbolName) != nullptr;
}

QStringList symbolNames()
{
    QStringList names;
    // Names come out in table order.
    for (const Entry &entry : entries)
        names << QLatin1String(entry.symbolName);
    return names;
}

} // namespace IconTable
