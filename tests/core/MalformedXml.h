#pragma once

#include <string>
#include <vector>

// Documents that are not well-formed XML 1.0, each a small change to one that is. Every
// reader must refuse them rather than read what it can.
struct MalformedXml {
    const char* name;
    std::string content;
};

// A document every reader understands: settings (any root name), the Set Communication
// keys (any root name) and so the image compiler's ParGen.xml.
inline std::string wellFormedKeys(const std::string& fault = {}, const std::string& after = {}) {
    return "<Root><lastproj><projectname>P</projectname></lastproj><BACnet_PORT>1234</BACnet_PORT>\n" + fault +
           "</Root>" + after;
}

inline std::vector<MalformedXml> malformedXml() {
    return {
        {"two root elements", wellFormedKeys({}, "\n<Root/>")},
        {"text after the root", wellFormedKeys({}, "\nx")},
        {"text before the root", "x\n" + wellFormedKeys()},
        {"declaration not at the start", "\n<?xml version=\"1.0\"?>" + wellFormedKeys()},
        {"declaration inside the root", wellFormedKeys("<?xml version=\"1.0\"?>")},
        {"undefined entity", wellFormedKeys("<BACnet_NAME_STA>&foo;</BACnet_NAME_STA>")},
        {"bare ampersand", wellFormedKeys("<BACnet_NAME_STA>a & b</BACnet_NAME_STA>")},
        {"duplicate attribute", wellFormedKeys("<X a=\"1\" a=\"2\"/>")},
        {"control character U+0001", wellFormedKeys("<BACnet_NAME_STA>a\x01</BACnet_NAME_STA>")},
        {"character reference to NUL", wellFormedKeys("<BACnet_NAME_STA>&#0;</BACnet_NAME_STA>")},
        {"entity declared in the document", "<!DOCTYPE Root [\n<!ENTITY foo \"bar\">]>" + wellFormedKeys()},
        {"unclosed element", wellFormedKeys("<BACnet_NAME_STA>")},
        {"mismatched end tag", wellFormedKeys("<BACnet_NAME_STA></BACnet_Name_STA>")},
        {"byte that is not UTF-8", wellFormedKeys("<BACnet_NAME_STA>caf\xE9</BACnet_NAME_STA>")},
        {"NUL byte", wellFormedKeys(std::string("<BACnet_NAME_STA>a\0b</BACnet_NAME_STA>", 38))},
    };
}
