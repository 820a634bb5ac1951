/*
 * Keeps appended text in one heap buffer and searches it. Append checks the 32-bit size limit, has
 * SetCapacity move the text into a larger buffer when needed, then copies the new bytes after
 * m_used; every reader sees only the first m_used bytes.
 */
#include "StringBulider.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace qinglan {
namespace {

bool SameChar(char a, char b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

} // namespace

void StringBulider::SetCapacity(std::int32_t n)
{
    // Requests at or below the current room change nothing; only the m_used bytes in use are
    // copied.
    if (n <= 0 || n <= m_capacity)
        return;
    auto grown = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(n));
    if (m_used != 0)
        std::memcpy(grown.get(), m_buffer.get(), static_cast<std::size_t>(m_used));
    m_buffer = std::move(grown);
    m_capacity = n;
}

void StringBulider::Append(std::string_view text)
{
    const std::int64_t needed = static_cast<std::int64_t>(m_used) + static_cast<std::int64_t>(text.size());
    // Checked in 64 bits with the headroom included, so the int32 casts below cannot overflow.
    if (needed + kHeadroom > std::numeric_limits<std::int32_t>::max())
        throw std::length_error("StringBulider: text too long");
    // Growth happens even when the text would just fit: with 0 used and room 0, appending 5 bytes
    // gives room 133.
    if (needed >= m_capacity)
        SetCapacity(static_cast<std::int32_t>(needed) + kHeadroom);
    if (!text.empty())
        std::memcpy(m_buffer.get() + m_used, text.data(), text.size());
    m_used = static_cast<std::int32_t>(needed);
}

std::string StringBulider::ToString() const
{
    return std::string(View());
}

std::int32_t StringBulider::IndexOf(std::string_view text, bool ignoreCase) const
{
    const auto view = View();
    const auto it = std::search(view.begin(), view.end(), text.begin(), text.end(),
                                [ignoreCase](char a, char b) { return SameChar(a, b, ignoreCase); });
    // An empty needle matches at the start, giving 1.
    if (it == view.end() && !text.empty())
        return -1;
    return static_cast<std::int32_t>(it - view.begin()) + 1;
}

std::int32_t StringBulider::LastIndexOf(std::string_view text, bool ignoreCase) const
{
    const auto view = View();
    const auto it = std::find_end(view.begin(), view.end(), text.begin(), text.end(),
                                  [ignoreCase](char a, char b) { return SameChar(a, b, ignoreCase); });
    if (it == view.end())
        return text.empty() ? static_cast<std::int32_t>(view.size()) + 1 : -1;
    return static_cast<std::int32_t>(it - view.begin()) + 1;
}

} // namespace qinglan
