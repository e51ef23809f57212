#pragma once
// An XML document read from text, with nodes selected by path ("games/game"). Parsing
// expands no external entities and reads no document type definitions; a document that is
// not well-formed is refused with one line saying where.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace cs {

// An element of a document; valid while its document lives.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node_struct* node) : node_(node) {}

    explicit operator bool() const { return node_ != nullptr; }
    std::string name() const;
    // The value of the attribute `name` (exact name); nothing when there is no such attribute.
    std::optional<std::string> attribute(std::string_view name) const;
    // The text of the first child element called `name` (exact name); nothing when there is no
    // such child. An empty child gives an empty text.
    std::optional<std::string> child_text(std::string_view name) const;

private:
    pugi::xml_node_struct* node_ = nullptr;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Reads `text`; false with `error` set (what is wrong and at which byte) when it is not a
    // well-formed document. A failed parse leaves an empty document.
    bool parse(std::string_view text, std::string& error);
    // The elements at `path` from the document ("games/count": every "count" element under
    // the root element "games"), in document order. A bad path gives nothing, with `error` set.
    std::vector<XmlNode> select(const std::string& path, std::string& error) const;

private:
    std::unique_ptr<pugi::xml_document> doc_;
};

}  // namespace cs
