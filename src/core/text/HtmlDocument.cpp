/*
 * Parses an HTML page into a tree whose memory all comes from one Arena, and answers lookups on it
 * without recursion. The constructor first measures tag nesting from the raw text with
 * EstimateNesting; a page over kMaxNesting is parsed as empty text instead. The Arena is handed to
 * the parser as its allocator, with a release that does nothing, so the tree is freed only when
 * Impl goes. Every query runs through Walk, which keeps its own stack and visits nodes in document
 * order.
 */
#include "HtmlDocument.h"

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace qinglan {
namespace {

// Bump allocation in large blocks; nothing is freed until the document goes, which also spares
// the parser's own recursive teardown of the tree.
class Arena
{
public:
    void* allocate(std::size_t size)
    {
        // Rounds up to a multiple of kAlign so every returned pointer stays aligned, e.g. 10
        // becomes 16 when kAlign is 16.
        size = (size + kAlign - 1) / kAlign * kAlign;
        // Requests over a quarter of a block (256 KiB) get a block of their own, which leaves the
        // current block and its fill untouched.
        if (size > kBlockSize / 4) {
            m_blocks.emplace_back(new std::byte[size]);
            return m_blocks.back().get();
        }
        // A request that does not fit in the rest of the current block starts a fresh block; the
        // unused tail of the old one is wasted.
        if (m_used + size > kBlockSize || m_blocks.empty() || m_current == nullptr) {
            m_blocks.emplace_back(new std::byte[kBlockSize]);
            m_current = m_blocks.back().get();
            m_used = 0;
        }
        void* at = m_current + m_used;
        m_used += size;
        return at;
    }

private:
    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    static constexpr std::size_t kBlockSize = 1 << 20;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_current = nullptr;
    std::size_t m_used = 0;
};

void* ArenaAllocate(void* userdata, std::size_t size)
{
    return static_cast<Arena*>(userdata)->allocate(size);
}

// Frees nothing: the parser's releases are no-ops, and all memory goes with the Arena's blocks.
void ArenaRelease(void*, void*) {}

// Only elements, templates and the document have children; any other node yields an empty list.
std::vector<const GumboNode*> ChildrenOf(const GumboNode* node)
{
    const GumboVector* children = nullptr;
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE)
        children = &node->v.element.children;
    else if (node->type == GUMBO_NODE_DOCUMENT)
        children = &node->v.document.children;
    std::vector<const GumboNode*> out;
    if (children) {
        out.reserve(children->length);
        for (unsigned i = 0; i < children->length; ++i)
            out.push_back(static_cast<const GumboNode*>(children->data[i]));
    }
    return out;
}

// Visits node and everything below it in document order; visit returns false to stop.
template <class Visit>
void Walk(const GumboNode* node, Visit visit)
{
    std::vector<const GumboNode*> stack{node};
    while (!stack.empty()) {
        const GumboNode* current = stack.back();
        stack.pop_back();
        if (!visit(current))
            return;
        const auto children = ChildrenOf(current);
        // Children are pushed last to first, so the first child is popped next and the visit order
        // matches document order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(*it);
    }
}

bool IsElement(const GumboNode* node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Elements that close themselves or are commonly left open; they say nothing about nesting.
bool NestsUncounted(std::string_view name)
{
    static constexpr std::string_view kNames[] = {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
        "track", "wbr", "p", "li", "td", "th", "tr", "tbody", "thead", "tfoot", "option", "optgroup",
        "dt", "dd", "colgroup", "rb", "rt", "rp", "html", "head", "body"};
    for (const auto known : kNames) {
        // Compares case-insensitively: b | 0x20 lowers an ASCII capital and leaves digits as they
        // are, so "BR" matches "br".
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) { return a == (b | 0x20); }))
            return true;
    }
    return false;
}

} // namespace

int HtmlDocument::EstimateNesting(std::string_view html, int stopAbove)
{
    int depth = 0;
    int deepest = 0;
    // The scan ends as soon as deepest passes stopAbove, so a hostile page is not read to its end.
    for (std::size_t pos = html.find('<'); pos != std::string_view::npos && deepest <= stopAbove;
         pos = html.find('<', pos + 1)) {
        if (html.substr(pos, 4) == "<!--") {
            const auto end = html.find("-->", pos + 4);
            // An unclosed comment hides the rest of the page, so the scan ends there.
            if (end == std::string_view::npos)
                break;
            // With the next find starting at pos + 1, the scan resumes just after "-->".
            pos = end + 2;
            continue;
        }
        const bool closing = pos + 1 < html.size() && html[pos + 1] == '/';
        std::size_t start = pos + (closing ? 2 : 1);
        std::size_t end = start;
        while (end < html.size() && IsNameChar(html[end]))
            ++end;
        if (end == start || NestsUncounted(html.substr(start, end - start)))
            continue;
        if (closing) {
            // Stray closing tags never take depth below zero.
            depth = depth > 0 ? depth - 1 : 0;
            continue;
        }
        const auto close = html.find('>', end);
        // A "<br/>"-style tag that closes itself adds no depth.
        if (close != std::string_view::npos && html[close - 1] == '/')
            continue;
        // "<div><div></div><div>" counts 1, 2, back to 1, then 2: the result is 2.
        deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

struct HtmlDocument::Impl
{
    Arena arena;
    GumboOptions options = kGumboDefaultOptions;
    GumboOutput* output = nullptr;
    bool tooDeep = false;
};

HtmlDocument::HtmlDocument(std::string_view html) : m_impl(std::make_unique<Impl>())
{
    m_impl->options.allocator = &ArenaAllocate;
    m_impl->options.deallocator = &ArenaRelease;
    // Impl sits on the heap behind m_impl, so this pointer to the arena stays valid for the
    // parser's whole life.
    m_impl->options.userdata = &m_impl->arena;
    // Zero stops the parser from collecting parse errors.
    m_impl->options.max_errors = 0;
    if (EstimateNesting(html, kMaxNesting) > kMaxNesting) {
        m_impl->tooDeep = true;
        // An empty input still parses to a document node, so root() and the queries keep working
        // on a too-deep page.
        html = {};
    }
    m_impl->output = gumbo_parse_with_options(&m_impl->options, html.data(), html.size());
}

bool HtmlDocument::tooDeep() const
{
    return m_impl->tooDeep;
}

// The arena holds the whole tree; dropping it is the teardown.
HtmlDocument::~HtmlDocument() = default;

HtmlDocument::Node HtmlDocument::root() const
{
    return m_impl->output->document;
}

HtmlDocument::Node HtmlDocument::findById(std::string_view id) const
{
    const GumboNode* found = nullptr;
    Walk(m_impl->output->document, [&](const GumboNode* node) {
        if (!IsElement(node))
            return true;
        const GumboAttribute* attribute = gumbo_get_attribute(&node->v.element.attributes, "id");
        if (attribute && id == attribute->value) {
            found = node;
            // Returning false ends the whole walk at the first match.
            return false;
        }
        return true;
    });
    return found;
}

std::vector<HtmlDocument::Node> HtmlDocument::descendantsByTag(Node node, std::string_view tagName)
{
    std::vector<Node> out;
    if (!node)
        return out;
    const GumboTag tag = gumbo_tagn_enum(tagName.data(), static_cast<unsigned>(tagName.size()));
    Walk(node, [&](const GumboNode* current) {
        // The node itself is never included, even when its own tag matches.
        if (current != node && IsElement(current) && current->v.element.tag == tag)
            out.push_back(current);
        return true;
    });
    return out;
}

std::string HtmlDocument::innerText(Node node)
{
    std::string out;
    if (!node)
        return out;
    Walk(node, [&](const GumboNode* current) {
        // Only text, whitespace and CDATA nodes are joined; comments add nothing.
        if (current->type == GUMBO_NODE_TEXT || current->type == GUMBO_NODE_WHITESPACE ||
            current->type == GUMBO_NODE_CDATA)
            out += current->v.text.text;
        return true;
    });
    return out;
}

std::string HtmlDocument::attribute(Node node, std::string_view name)
{
    if (!node || !IsElement(node))
        return {};
    // Copies the name because the lookup needs a NUL-terminated key.
    const std::string key(name);
    const GumboAttribute* found = gumbo_get_attribute(&node->v.element.attributes, key.c_str());
    return found ? std::string(found->value) : std::string();
}

} // namespace qinglan
