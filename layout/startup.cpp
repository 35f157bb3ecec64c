/*
 * Registers the layout element objects with the core, then installs the default-settings reader
 * only when the options ask for it.
 */
#include "layout/startup.h"

#include "core/qvf/ceqn_import_mgr.h"
#include "layout/element_table.h"

void qv_startup(const qv_startup_options& options) {
    qv_layout_register_elements();
    if (options.user_default_settings) ceqn_install_default_settings_reader();
}
