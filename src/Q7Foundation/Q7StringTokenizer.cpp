#include "Q7Foundation/Q7StringTokenizer.h"

namespace Morv {

namespace {
const char16_t* orNone(const char16_t* separators) {
    return separators ? separators : u"";
}
}  // namespace

// The separator is given its characters explicitly, so no character class of any locale takes
// part, and an empty set separates nothing.
Q7StringTokenizer::Q7StringTokenizer(const Q7String& text, const char16_t* separators, bool dropEmpty)
    : m_begin(text.c_str()),
      m_end(text.c_str() + text.length()),
      m_separator(orNone(separators), nullptr, dropEmpty ? boost::drop_empty_tokens : boost::keep_empty_tokens),
      m_next(m_separator, m_begin, m_end),
      m_last(m_separator, m_end, m_end) {}

Q7StringTokenizer::~Q7StringTokenizer() = default;

bool Q7StringTokenizer::nextToken(Q7String& token) {
    if (m_next == m_last) return false;
    token = Q7String(*m_next);
    ++m_next;
    return true;
}

}  // namespace Morv
