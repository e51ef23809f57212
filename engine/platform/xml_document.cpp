/*
 * Parses XML text with pugixml and finds elements in it by an XPath expression. parse fills the
 * one document, select searches it, and the XmlNode handles it returns point into that document's
 * own memory, so they hold until the next parse or the document's end.
 */
#include "engine/platform/xml_document.h"

#include <pugixml.hpp>

#include <fmt/format.h>

namespace cs {

std::string XmlNode::name() const { return node_ ? pugi::xml_node(node_).name() : std::string(); }

std::optional<std::string> XmlNode::attribute(std::string_view name) const {
    if (!node_) return std::nullopt;
    pugi::xml_attribute a = pugi::xml_node(node_).attribute(std::string(name).c_str());
    if (!a) return std::nullopt;
    return std::string(a.value());
}

std::optional<std::string> XmlNode::child_text(std::string_view name) const {
    if (!node_) return std::nullopt;
    pugi::xml_node c = pugi::xml_node(node_).child(std::string(name).c_str());
    if (!c) return std::nullopt;
    return std::string(c.text().get());
}

XmlDocument::XmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {}
XmlDocument::~XmlDocument() = default;

bool XmlDocument::parse(std::string_view text, std::string& error) {
    // Plain elements, attributes, text and CDATA; character and the predefined entities only.
    const unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute;
    pugi::xml_parse_result r = doc_->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!r) {
        error = fmt::format("{} at byte {}", r.description(), r.offset);
        // A failed load can leave the elements read before the error in the tree; the reset drops
        // them.
        doc_->reset();
        return false;
    }
    return true;
}

std::vector<XmlNode> XmlDocument::select(const std::string& path, std::string& error) const {
    std::vector<XmlNode> out;
    try {
        pugi::xpath_node_set set = doc_->select_nodes(path.c_str());
        // An XPath result has no promised order until it is sorted into document order.
        set.sort();
        // A path such as "games/@count" matches attributes, whose node() is null, so they are left
        // out.
        for (const pugi::xpath_node& n : set)
            if (n.node()) out.emplace_back(n.node().internal_object());
    } catch (const pugi::xpath_exception& e) {
        error = fmt::format("bad path \"{}\": {}", path, e.what());
        out.clear();
    }
    return out;
}

}  // namespace cs
