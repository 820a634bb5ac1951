/*
 * Keeps two maps: each watched box to its settings key, and each key to the refill entry of its
 * last extraction. A box's own textChanged erases its entry, and fill adds the entry back after
 * writing. A destroyed box leaves the key map.
 */
#include "RefillRecorder.h"

#include "MakerWidgets.h"

#include <QPlainTextEdit>
#include <algorithm>

namespace qinglan::app {

RefillRecorder::RefillRecorder(QObject* parent) : QObject(parent) {}

void RefillRecorder::watch(QPlainTextEdit* box, std::string key)
{
    m_keys[box] = std::move(key);
    connect(box, &QPlainTextEdit::textChanged, this, [this, box] { edited(box); });
    connect(box, &QObject::destroyed, this, [this, box] { m_keys.erase(box); });
}

void RefillRecorder::fill(QPlainTextEdit* box, const std::string& text, makers::RefillEntry entry)
{
    // Writing the text drops the box's old entry like any change; the new one is recorded after.
    SetBoxText(box, text);
    const auto key = m_keys.find(box);
    if (key == m_keys.end())
        return;
    // A negative count becomes 0, and a count above kMostRefillPeriods becomes kMostRefillPeriods.
    entry.periods = std::clamp(entry.periods, 0, makers::kMostRefillPeriods);
    m_entries[key->second] = std::move(entry);
}

void RefillRecorder::restore(const makers::Refill& entries)
{
    // Old entries go first, so a key missing from the loaded settings ends with no entry; a loaded
    // entry is kept only when a watched box has its key.
    m_entries.clear();
    for (const auto& [box, key] : m_keys) {
        if (const auto found = entries.find(key); found != entries.end())
            m_entries[key] = found->second;
    }
}

void RefillRecorder::edited(QPlainTextEdit* box)
{
    if (const auto key = m_keys.find(box); key != m_keys.end())
        m_entries.erase(key->second);
}

} // namespace qinglan::app
