// Property lists through the browser's XML parser (an emscripten
// --js-library), under the desktop reader's strict rules.
// Dependencies: web_page.js (heapString), the preloaded files (FS), DOMParser.

mergeInto(LibraryManager.library, {
  // Reads an XML property list from the asset folder with the browser's XML
  // parser and hands it to C++ as a token stream: { } a dictionary, [ ] an
  // array, k and s a key and a string (length in UTF-8 bytes, ':', bytes),
  // i and r an integer and a real (text up to ';'), t and f the booleans.
  // The rules are those of the desktop reader: strict, a fault makes the
  // whole file unreadable. Returns '!' and the reason on a fault.
  nz_web_plist_tokens__deps: ['$nzWeb', '$FS'],
  nz_web_plist_tokens: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    var out = [];
    var fail = function(node, what) { throw {plist: (node && node.nodeName ? '<' + node.nodeName + '>: ' : '') + what}; };
    var isText = function(n) { return n.nodeType === 3 || n.nodeType === 4; };
    var leaf = function(node) {
      var text = '';
      for (var n = node.firstChild; n; n = n.nextSibling) {
        if (isText(n)) text += n.nodeValue;
        else if (n.nodeType === 1) fail(n, 'inside <' + node.nodeName + '>');
      }
      return text;
    };
    var str = function(tag, text) { out.push(tag + lengthBytesUTF8(text) + ':' + text); };
    var value = function(node) {
      var name = node.nodeName;
      if (name === 'dict') return dict(node);
      if (name === 'array') {
        out.push('[');
        for (var n = node.firstChild; n; n = n.nextSibling) {
          if (n.nodeType === 1) value(n);
          else if (isText(n) && n.nodeValue.trim()) fail(n, 'text between the items of <array>');
        }
        out.push(']');
        return;
      }
      if (name === 'string' || name === 'date') return str('s', leaf(node));
      if (name === 'data') return str('s', leaf(node).replace(/[ \t\r\n]/g, ''));
      if (name === 'integer') {
        var t = leaf(node).trim();
        if (!/^[+-]?[0-9]+$/.test(t)) fail(node, 'integer "' + t + '" is not written in digits');
        var big = BigInt(t);
        if (big > BigInt('9223372036854775807') || big < BigInt('-9223372036854775808')) fail(node, 'integer "' + t + '" is out of range');
        out.push('i' + big.toString() + ';');
        return;
      }
      if (name === 'real') {
        var x = leaf(node).trim();
        // What C's strtod reads whole: decimal or hexadecimal numbers, inf and nan.
        if (!/^[+-]?((\d+\.?\d*|\.\d+)([eE][+-]?\d+)?|0[xX][0-9a-fA-F.]+([pP][+-]?\d+)?|inf(inity)?|nan)$/i.test(x))
          fail(node, 'real "' + x + '" is not a number');
        out.push('r' + x + ';');
        return;
      }
      if (name === 'true' || name === 'false') {
        if (node.firstChild) fail(node, '<' + name + '/> has content');
        out.push(name === 'true' ? 't' : 'f');
        return;
      }
      fail(node, 'unknown element <' + name + '>');
    };
    var dict = function(node) {
      out.push('{');
      var pending = null, seen = {};
      for (var n = node.firstChild; n; n = n.nextSibling) {
        if (isText(n)) {
          if (n.nodeValue.trim()) fail(n, 'text between the entries of <dict>');
          continue;
        }
        if (n.nodeType !== 1) continue;
        if (!pending) {
          if (n.nodeName !== 'key') fail(n, '<' + n.nodeName + '> where <dict> expects a <key>');
          pending = n;
          continue;
        }
        if (n.nodeName === 'key') fail(n, '<key> without a value');
        var key = leaf(pending);
        if (Object.prototype.hasOwnProperty.call(seen, key)) fail(pending, 'key "' + key + '" appears twice');
        seen[key] = true;
        str('k', key);
        value(n);
        pending = null;
      }
      if (pending) fail(pending, '<key> without a value');
      out.push('}');
    };
    try {
      var bytes;
      try { bytes = FS.readFile(path); } catch (e) { return nzWeb.heapString('!cannot be read'); }
      var doc = new DOMParser().parseFromString(new TextDecoder('utf-8').decode(bytes), 'application/xml');
      var error = doc.getElementsByTagName('parsererror');
      if (error.length) return nzWeb.heapString('!' + error[0].textContent.replace(/\s+/g, ' ').trim());
      var root = doc.documentElement;
      if (root.nodeName !== 'plist') fail(root, 'the top element is not <plist>');
      var top = null;
      for (var n = root.firstChild; n; n = n.nextSibling) {
        if (n.nodeType !== 1) continue;
        if (top) fail(n, 'more than one value at the top of <plist>');
        top = n;
      }
      if (!top) return nzWeb.heapString('{}');
      if (top.nodeName !== 'dict') fail(top, 'the top value is not a <dict>');
      dict(top);
      return nzWeb.heapString(out.join(''));
    } catch (e) {
      return nzWeb.heapString('!' + (e && e.plist ? e.plist : String(e)));
    }
  },
});
