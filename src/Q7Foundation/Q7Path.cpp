#include "Q7Foundation/Q7Path.h"

namespace Morv {

namespace {

constexpr char16_t separators[] = u"/\\";

bool isSeparator(char16_t unit) {
    return unit == u'/' || unit == u'\\';
}

}  // namespace

Q7String pathExtension(const Q7String& path) {
    const uint32_t dot = path.findLast(u".");
    if (dot == Q7String::npos || dot + 1 == path.length()) return Q7String();
    return path.substring(dot + 1);
}

Q7String pathBaseName(const Q7String& path) {
    const uint32_t len = path.length();
    const uint32_t separator = path.findLastOf(separators);
    const uint32_t start = separator == Q7String::npos ? 0 : separator + 1;
    const uint32_t dot = path.findLast(u".");
    const uint32_t end = dot == Q7String::npos ? len : dot;
    // Nothing after the last separator (a folder path, also one with a "." in an earlier
    // component) names no file: the whole path stands for itself.
    if (start == end || start == len) return path;
    // A "." before the start (in a folder name) gives a count that wraps, meaning "to the end".
    return path.substring(start, end - start);
}

Q7String pathLastComponent(const Q7String& path) {
    const uint32_t len = path.length();
    const uint32_t last = path.findLastOf(separators);
    if (last == Q7String::npos || len == 1) return path;
    if (last + 1 != len) return Q7String(path.str().substr(last + 1));
    const uint32_t previous = path.findLastOf(separators, len - 2);
    const uint32_t start = previous == Q7String::npos ? 0 : previous + 1;
    return Q7String(path.str().substr(start, last - start));
}

void pathStripTrailingSeparator(Q7String& path) {
    if (path.length() > 1 && isSeparator(path.str().back())) path.str().pop_back();
}

void pathRemoveLastComponent(Q7String& path) {
    pathStripTrailingSeparator(path);
    const Q7String component = pathLastComponent(path);
    if (component.length() == path.length()) return;
    path.str().resize(path.length() - component.length());
    pathStripTrailingSeparator(path);
}

}  // namespace Morv
