// Splits a text into the pieces between separator characters and hands them out one by one.
#pragma once

#include <boost/tokenizer.hpp>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7StringTokenizer : public Q7Object {
public:
    // Walks the caller's text in place: it must stay alive and unchanged while the tokenizer is
    // used. Every character of separators (a NUL-terminated text; null or empty: none, so the
    // whole text is one token) ends a token and belongs to none. With dropEmpty, runs of
    // separators and separators at either end give no empty tokens; without it they do. An
    // empty text gives no token either way.
    Q7StringTokenizer(const Q7String& text, const char16_t* separators, bool dropEmpty);
    Q7StringTokenizer(const Q7StringTokenizer&) = delete;
    Q7StringTokenizer& operator=(const Q7StringTokenizer&) = delete;
    ~Q7StringTokenizer() override;

    // Stores the next token and moves on; false at the end, leaving token as it was.
    bool nextToken(Q7String& token);

private:
    using Separator = boost::char_separator<char16_t>;
    using Iterator = boost::token_iterator<Separator, const char16_t*, std::u16string>;

    const char16_t* m_begin;
    const char16_t* m_end;
    Separator m_separator;
    // The token ahead: looked up at construction and after each call.
    Iterator m_next;
    Iterator m_last;
};

}  // namespace Morv
