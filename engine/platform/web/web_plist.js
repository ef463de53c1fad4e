// The browser's XML parser for property lists (an emscripten --js-library).
// It only parses: what a property list may hold is decided in C++
// (engine/core/property_list.h), the same rules as on the desktop.
// Dependencies: web_page.js (heapString), DOMParser.

mergeInto(LibraryManager.library, {
  // Parses the UTF-8 text at textPtr as XML and hands the document to C++ in
  // document order: e and t an element (by name) and a text or CDATA section
  // (each: length in UTF-8 bytes, ':', bytes), ')' the end of an element.
  // Comments, processing instructions and the document type are left out.
  // Returns '!' and the parser's reason when the text is not well-formed.
  nz_web_xml_tree__deps: ['$nzWeb'],
  nz_web_xml_tree: function(textPtr) {
    var doc = new DOMParser().parseFromString(UTF8ToString(textPtr), 'application/xml');
    var error = doc.getElementsByTagName('parsererror');
    if (error.length) {
      // Chromium frames the parser's words with headings of its own.
      var words = error[0].getElementsByTagName('div')[0] || error[0];
      return nzWeb.heapString('!' + words.textContent.replace(/\s+/g, ' ').trim());
    }
    var out = [];
    var counted = function(tag, text) { out.push(tag + lengthBytesUTF8(text) + ':' + text); };
    // Walked without recursion: the rules, not the script's stack, set how
    // deep a file may nest.
    var node = doc.firstChild;
    while (node) {
      if (node.nodeType === 1) {
        counted('e', node.nodeName);
        if (node.firstChild) {
          node = node.firstChild;
          continue;
        }
        out.push(')');
      } else if (node.nodeType === 3 || node.nodeType === 4) {
        counted('t', node.nodeValue);
      }
      while (!node.nextSibling && node.parentNode !== doc) {
        node = node.parentNode;
        out.push(')');
      }
      node = node.nextSibling;
    }
    return nzWeb.heapString(out.join(''));
  },
});
