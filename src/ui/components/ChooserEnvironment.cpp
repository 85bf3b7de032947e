// GLib's headers go first: Qt's keyword macros clash with them.
#include <gio/gio.h>
#include <libintl.h>

#include "ui/components/ChooserEnvironment.h"

#include <QtGlobal>

namespace {

const char *const gtkChooserSchema = "org.gtk.Settings.FileChooser";
const char *const showHiddenKey = "show-hidden";

// gettext keeps the translations it looked up; naming the text domain again tells it that the
// environment changed.
void forgetTranslations()
{
    textdomain(textdomain(nullptr));
}

} // namespace

ChooserEnvironment::ChooserEnvironment()
{
    if (qEnvironmentVariableIsSet("LANGUAGE"))
        m_language = qgetenv("LANGUAGE");
    qputenv("LANGUAGE", "zh_CN");
    forgetTranslations();
}

ChooserEnvironment::~ChooserEnvironment()
{
    if (m_gtkSettings) {
        g_settings_set_boolean(m_gtkSettings, showHiddenKey, m_hiddenShown);
        g_settings_sync();
        g_object_unref(m_gtkSettings);
    }
    if (m_language)
        qputenv("LANGUAGE", *m_language);
    else
        qunsetenv("LANGUAGE");
    forgetTranslations();
}

void ChooserEnvironment::showHiddenFiles()
{
    if (m_gtkSettings)
        return;
    // Without GTK's schema there is no GTK chooser, and GSettings would abort on the lookup.
    GSettingsSchemaSource *schemas = g_settings_schema_source_get_default();
    GSettingsSchema *schema =
        schemas ? g_settings_schema_source_lookup(schemas, gtkChooserSchema, TRUE) : nullptr;
    if (!schema)
        return;
    g_settings_schema_unref(schema);
    m_gtkSettings = g_settings_new(gtkChooserSchema);
    m_hiddenShown = g_settings_get_boolean(m_gtkSettings, showHiddenKey);
    g_settings_set_boolean(m_gtkSettings, showHiddenKey, TRUE);
    // The portal's chooser reads the setting in another process.
    g_settings_sync();
}
