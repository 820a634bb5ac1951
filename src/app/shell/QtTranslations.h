#pragma once

class QCoreApplication;

namespace qinglan::app {

// Qt's own texts (file dialogs, the buttons of standard message boxes, the text menus of line
// edits) in Simplified Chinese, like every text of the program. Reads Qt's translations from
// where Qt was installed; without them Qt's texts stay English. Returns whether they were found.
bool InstallQtTranslations(QCoreApplication& application);

} // namespace qinglan::app
