// XML text to plain objects, for turntable scripts that talk to controllers answering in XML.
// An element with child elements becomes an object with one property per child tag (repeated
// tags become arrays) and its attributes as "@name" properties; an element without child
// elements becomes its text, or an object with "#text" when it has attributes.

function decodeEntities(text) {
    return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|lt|gt|amp|quot|apos);/g, function (match, entity) {
        switch (entity) {
        case "lt": return "<";
        case "gt": return ">";
        case "amp": return "&";
        case "quot": return "\"";
        case "apos": return "'";
        }
        return String.fromCharCode(entity.charAt(1) === "x" ? parseInt(entity.substring(2), 16)
                                                            : parseInt(entity.substring(1), 10));
    });
}

function addChild(node, name, value) {
    if (!(name in node.children))
        node.children[name] = value;
    else if (Array.isArray(node.children[name]))
        node.children[name].push(value);
    else
        node.children[name] = [node.children[name], value];
    node.hasChildren = true;
}

function finish(node) {
    var attributes = Object.keys(node.attributes);
    if (!node.hasChildren && attributes.length === 0)
        return node.text;
    var result = node.hasChildren ? node.children : { "#text": node.text };
    attributes.forEach(function (name) { result["@" + name] = node.attributes[name]; });
    return result;
}

export function xml2json(xml) {
    var tag = /<!--[\s\S]*?-->|<\?[\s\S]*?\?>|<!\[CDATA\[([\s\S]*?)\]\]>|<!DOCTYPE[^>]*>|<(\/?)([^\s\/>]+)([^>]*?)(\/?)>|([^<]+)/g;
    var attribute = /([^\s=]+)\s*=\s*("([^"]*)"|'([^']*)')/g;
    var root = { name: "", attributes: {}, children: {}, text: "", hasChildren: false };
    var stack = [root];
    var match;
    while ((match = tag.exec(xml)) !== null) {
        var top = stack[stack.length - 1];
        if (match[1] !== undefined) {
            top.text += match[1];
        } else if (match[6] !== undefined) {
            if (stack.length > 1)
                top.text += decodeEntities(match[6]).trim();
        } else if (match[3] !== undefined) {
            if (match[2] === "/") {
                if (stack.length > 1 && top.name === match[3]) {
                    stack.pop();
                    addChild(stack[stack.length - 1], top.name, finish(top));
                }
                continue;
            }
            var node = { name: match[3], attributes: {}, children: {}, text: "", hasChildren: false };
            var found;
            while ((found = attribute.exec(match[4])) !== null)
                node.attributes[found[1]] = decodeEntities(found[3] !== undefined ? found[3] : found[4]);
            if (match[5] === "/")
                addChild(top, node.name, finish(node));
            else
                stack.push(node);
        }
    }
    return root.children;
}
