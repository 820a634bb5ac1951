#pragma once

namespace qinglan::app {

// Makes every combo box tell a screen reader its label as its name (its accessible name, else the
// text of the label it is the buddy of) and its current entry as its text, its value and the
// selected entry of its list, following every change. Qt's own interface for combo boxes gives
// the current entry as the name on Linux, so a screen reader heard "100期" and never which list
// that was; with the name alone, it never heard the entry. Safe to call more than once: the first
// call installs it.
void InstallComboBoxAccessibility();

} // namespace qinglan::app
