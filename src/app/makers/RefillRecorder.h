#pragma once

#include "makers/Refill.h"

#include <QObject>
#include <map>
#include <string>

class QPlainTextEdit;

namespace qinglan::app {

// Remembers which boxes of a maker window hold what an extraction button read from the draw
// history, and how (the period count and the positions), so that the saved settings can fill them
// again for every period a back-test replays. Whatever else changes a watched box (the user types,
// pastes, clears it, or a picker writes into it) makes it a box typed by hand: its entry goes.
class RefillRecorder : public QObject
{
    Q_OBJECT

public:
    explicit RefillRecorder(QObject* parent);

    // key: the box's key in the settings' refill ("recent", "size" …).
    void watch(QPlainTextEdit* box, std::string key);
    // Writes an extraction's text into a watched box and records how it was read; a period count
    // past what a settings file holds is recorded as the most it holds.
    void fill(QPlainTextEdit* box, const std::string& text, makers::RefillEntry entry);

    const makers::Refill& entries() const { return m_entries; }
    // The entries of loaded settings, once their texts are in the boxes; keys of no watched box
    // are not this window's and are left out.
    void restore(const makers::Refill& entries);

private:
    void edited(QPlainTextEdit* box);

    std::map<const QPlainTextEdit*, std::string> m_keys;
    makers::Refill m_entries;
};

} // namespace qinglan::app
