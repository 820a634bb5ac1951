#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qinglan {

// A growable text buffer for long result lists (up to 100000 numbers): appending copies only the
// new text. Sizes count UTF-8 code units; every caller collects ASCII digits and blanks, where a
// code unit is a character.
//
// Growth is deliberate: when an append fills the buffer (needed >= capacity) the room becomes the
// needed size plus 128 characters of headroom, never doubled. Callers that know the size of their
// result reserve it up front with setCapacity so that nothing is copied twice.
class StringBulider
{
public:
    StringBulider() = default;
    StringBulider(const StringBulider&) = delete;
    StringBulider& operator=(const StringBulider&) = delete;

    void Append(std::string_view text);
    void Append(char c) { Append(std::string_view(&c, 1)); }
    std::string ToString() const;
    std::string_view View() const { return {m_buffer.get(), static_cast<std::size_t>(m_used)}; }
    std::int32_t Length() const { return m_used; }
    std::int32_t Capacity() const { return m_capacity; }
    // Reserves room for n characters; never shrinks.
    void SetCapacity(std::int32_t n);
    // Forgets the collected text; the reserved room stays.
    void Clear() { m_used = 0; }

    // 1-based position of the first (last) occurrence, or -1.
    std::int32_t IndexOf(std::string_view text, bool ignoreCase = false) const;
    std::int32_t LastIndexOf(std::string_view text, bool ignoreCase = false) const;

    static constexpr std::int32_t kHeadroom = 128;

private:
    std::unique_ptr<char[]> m_buffer;
    std::int32_t m_capacity = 0;
    std::int32_t m_used = 0;
};

} // namespace qinglan
