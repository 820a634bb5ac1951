#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct GumboInternalNode;

namespace qinglan {

// An HTML page read with the HTML5 parser, safe for pages from the network: the parser keeps no
// list of parse errors (a broken page would otherwise cost memory with every error), its tree
// lives in one arena freed at once, and every walk over the tree is a loop with its own stack, so
// a page nested a hundred thousand levels deep cannot overflow the call stack. The parser's cost
// grows with the square of the nesting, so a page nested deeper than any real page is not parsed
// at all (tooDeep()); it reads as an empty document.
class HtmlDocument
{
public:
    using Node = const GumboInternalNode*;
    static constexpr int kMaxNesting = 4000;

    explicit HtmlDocument(std::string_view html);
    bool tooDeep() const;
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    Node root() const;
    // The first element in document order whose id attribute is id; null when there is none.
    Node findById(std::string_view id) const;

    // The elements below node with this tag name (lower case, e.g. "tr"), in document order.
    static std::vector<Node> descendantsByTag(Node node, std::string_view tagName);
    // The text of node and everything below it, in document order.
    static std::string innerText(Node node);
    // The value of an attribute of an element; empty when it has none.
    static std::string attribute(Node node, std::string_view name);

    // How deep the page's elements nest, counted from its tags without parsing: elements that
    // pages often leave open (p, li, td …) and void elements do not count.
    static int EstimateNesting(std::string_view html, int stopAbove);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qinglan
