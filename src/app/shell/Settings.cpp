/*
 * Opens the given path as an INI-format QSettings owned by Settings.
 */
#include "Settings.h"

namespace qinglan::app {

Settings::Settings(const QString& iniPath) : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

} // namespace qinglan::app
