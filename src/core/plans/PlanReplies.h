#pragma once

#include <string>
#include <string_view>

namespace qinglan {

// The payload of an HTML reply of the plan service: the text between "<body>" and "</body>"
// (to the end when "</body>" is missing); the whole reply when it has no "<body>".
std::string BodyPayload(std::string_view html);

// "<br>" becomes one line break (CR LF), "<p>" a paragraph break (two CR LF).
std::string BreaksToLines(std::string_view html);

// Whether a text contains a phrase; the replies are recognised by fixed phrases.
inline bool Contains(std::string_view text, std::string_view phrase)
{
    return text.find(phrase) != std::string_view::npos;
}

} // namespace qinglan
