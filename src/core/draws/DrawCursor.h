#pragma once

#include "HistoryDraw.h"

namespace qinglan {

// Stored draws handed over one at a time, in the order its maker states, so that a pass over the
// whole history holds one draw instead of all of them.
class DrawCursor
{
public:
    virtual ~DrawCursor() = default;
    // The next draw into `draw` (its strings reused); false when none is left.
    virtual bool next(HistoryDraw& draw) = 0;
};

} // namespace qinglan
