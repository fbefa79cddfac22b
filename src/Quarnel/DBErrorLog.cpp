/*
 * Hides secrets in SQL text and writes the latest failure as a single file entry. redactSecrets
 * splits a statement into words, symbols and literals, and asks secretFollows whether the tokens
 * before a value announce a secret. The hidden texts it collects are what scrubbed then looks for
 * in the engine's message, so the statement has to be redacted first. writeDBErrorLog formats
 * both, converts the line ends and saves the entry at the path that sideFilePath resolves.
 */
#include "Quarnel/DBErrorLog.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Path.h"
#include "Q7Foundation/Q7SafeSave.h"

namespace Morv {

namespace {

// Units above 0x7F count as word characters, so a name with accented letters stays one token.
// Whole words are compared later: MYKEY is not taken for KEY.
bool isWordUnit(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' ||
           c > 0x7F;
}

// Changes ASCII letters only, which is enough for comparing with the keywords in secretFollows.
std::u16string upper(std::u16string word) {
    for (char16_t& c : word) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return word;
}

// A Literal carries no text, so secret values are not copied into the token list.
struct Token {
    enum Kind { Word, Symbol, Literal } kind;
    std::u16string text;  // words in upper case
};

// Whether the value after these tokens is a secret, and whether a bare word there counts.
bool secretFollows(const std::vector<Token>& t, bool& wordsToo) {
    wordsToo = false;
    const size_t n = t.size();
    // Here back counts from the end, 1 being the latest token; the size test keeps n - back from
    // wrapping when few tokens exist.
    auto word = [&](size_t back, const char16_t* text) {
        return n >= back && t[n - back].kind == Token::Word && t[n - back].text == text;
    };
    auto symbol = [&](size_t back, const char16_t* text) {
        return n >= back && t[n - back].kind == Token::Symbol && t[n - back].text == text;
    };
    // ATTACH ... KEY '...'
    if (word(1, u"KEY")) return true;
    // PRAGMA [schema.]rekey '...': the engine refuses the form, and quotes the value back.
    for (const char16_t* pragma : {u"REKEY", u"HEXKEY", u"HEXREKEY"})
        if (word(1, pragma) && (word(2, u"PRAGMA") || (symbol(2, u".") && word(4, u"PRAGMA")))) return true;
    // PRAGMA [schema.]key = ... / PRAGMA key(...)
    if (symbol(1, u"=") || symbol(1, u"(")) {
        for (const char16_t* pragma : {u"KEY", u"REKEY", u"HEXKEY", u"HEXREKEY"}) {
            if (word(2, pragma) && (word(3, u"PRAGMA") || (symbol(3, u".") && word(5, u"PRAGMA")))) {
                // Bare words are hidden in this form alone. After PRIMARY KEY the function also
                // answers true, but wordsToo stays false and AUTOINCREMENT remains readable.
                wordsToo = true;
                return true;
            }
        }
        if (word(2, u"PASSWORD")) return true;
    }
    if (word(1, u"BY") && word(2, u"IDENTIFIED")) return true;
    return word(1, u"PASSWORD");
}

// The message with each secret (the longest first, so a literal goes whole before its body)
// written as "***".
Q7String scrubbed(const Q7String& message, std::vector<std::u16string>& secrets) {
    Q7String text = message;
    // Sorts the caller's vector in place.
    std::sort(secrets.begin(), secrets.end(),
              [](const std::u16string& a, const std::u16string& b) { return a.size() > b.size(); });
    for (const std::u16string& secret : secrets)
        if (!secret.empty()) text.replace(Q7String(secret), Q7String(u"***"), true);
    return text;
}

}  // namespace

Q7String redactSecrets(const Q7String& source, std::vector<std::u16string>* secrets) {
    const std::u16string& text = source.str();
    std::u16string out;
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        bool wordsToo = false;
        // The prefix of x'41' belongs to the literal. As a word of its own it would stand between
        // KEY and the value, and the value would no longer be recognised as a secret.
        const bool hex = (c == u'x' || c == u'X') && i + 1 < text.size() && text[i + 1] == u'\'' &&
                         (i == 0 || !isWordUnit(text[i - 1]));
        if (c == u'\'' || c == u'"' || hex) {
            const size_t start = i;
            // Moves i onto the quote while start stays on the prefix, so a copied literal keeps
            // its x.
            if (hex) ++i;
            const char16_t quote = text[i];
            size_t j = i + 1;
            for (; j < text.size(); ++j) {
                if (text[j] == quote) {
                    // A doubled quote is an escaped one and does not end the literal. If KEY
                    // 'a''b' were split there, the second half would follow a Literal instead of
                    // KEY and be written out.
                    if (j + 1 < text.size() && text[j + 1] == quote) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            // Without a closing quote the literal runs to the end of the text, so a cut-off secret
            // is hidden too.
            const size_t end = j < text.size() ? j + 1 : j;
            if (secretFollows(tokens, wordsToo)) {
                out += std::u16string(1, quote) + u"***" + std::u16string(1, quote);
                if (secrets) {
                    // Both forms are kept because a message may quote either: KEY x'41' adds x'41'
                    // and then 41.
                    secrets->push_back(text.substr(start, end - start));
                    const size_t inner = i + 1;
                    const size_t innerEnd = j < text.size() ? j : text.size();
                    if (innerEnd > inner) secrets->push_back(text.substr(inner, innerEnd - inner));
                }
            } else
                out.append(text, start, end - start);
            // Added for hidden literals too, so the next value is judged by what really precedes
            // it.
            tokens.push_back({Token::Literal, {}});
            i = end;
        } else if (isWordUnit(c)) {
            size_t j = i;
            while (j < text.size() && isWordUnit(text[j])) ++j;
            const std::u16string word = text.substr(i, j - i);
            // The call sets wordsToo, so it has to stand on the left of the test.
            if (secretFollows(tokens, wordsToo) && wordsToo) {
                out += u"***";
                if (secrets) secrets->push_back(word);
            } else
                out += word;
            tokens.push_back({Token::Word, upper(word)});
            i = j;
        } else {
            out += c;
            // White space makes no token, so the distances in secretFollows hold however the
            // statement is spaced or broken into lines.
            if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
                tokens.push_back({Token::Symbol, std::u16string(1, c)});
            ++i;
        }
    }
    return Q7String(std::move(out));
}

Q7String redactSecrets(const Q7String& text) {
    return redactSecrets(text, nullptr);
}

Q7String scrubbedMessage(const Q7String& message, const Q7String& statement) {
    std::vector<std::u16string> secrets;
    // Only the collected secrets matter here; the redacted statement is discarded.
    redactSecrets(statement, &secrets);
    return scrubbed(message, secrets);
}

namespace {

bool isAbsolutePath(const std::u16string& name) {
    return (name.size() >= 3 && name[1] == u':' && (name[2] == u'\\' || name[2] == u'/')) ||
           (!name.empty() && (name[0] == u'\\' || name[0] == u'/'));
}

}  // namespace

Q7String sideFilePath(const Q7String& file, const Q7String& folder) {
    const std::u16string& name = file.str();
    if (isAbsolutePath(name) || name.empty()) return file;
    size_t start = 0;
    // Strips each leading "./" or ".\": "./sqlite_last_error.txt" with the folder D:\data becomes
    // D:\data\sqlite_last_error.txt.
    while (name.size() >= start + 2 && name[start] == u'.' && (name[start + 1] == u'\\' || name[start + 1] == u'/'))
        start += 2;
    Q7String base = folder;
    // A relative folder is replaced by the program's folder, not joined to it.
    if (!isAbsolutePath(base.str())) {
        base = modulePath();
        pathRemoveLastComponent(base);
    }
    if (!base.isEmpty() && base.str().back() != u'\\') base.append(u"\\");
    return base + Q7String(name.substr(start));
}

void writeDBErrorLog(const Q7String& databasePath, const Q7String& code, const Q7String& message, const Query& query,
                     const Q7String& filePath) {
    const __time64_t now = _time64(nullptr);
    struct tm local = {};
    _localtime64_s(&local, &now);
    const std::string path = databasePath.toStdString();
    const std::string codeText = code.toStdString();
    // An engine's message may quote the statement's secret back (a syntax error near it).
    std::vector<std::u16string> secrets;
    const std::string statement = redactSecrets(query.text, &secrets).toStdString();
    const std::string messageText = scrubbed(message, secrets).toStdString();
    const char* const format =
        "time:[%d/%02d/%02d %02d:%02d:%02d]\nfile:[%s]\nthread:[%u]\ncode:[%s]\nmsg:[%s]\nquery:[%s]\n";
    const auto print = [&](char* out, size_t room) {
        return std::snprintf(out, room, format, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec, path.c_str(), static_cast<unsigned>(GetCurrentThreadId()),
                             codeText.c_str(), messageText.c_str(), statement.c_str());
    };
    // The first pass only measures. The time was taken before, so both passes print the same text;
    // the buffer has one extra place for the terminating zero, which the resize removes again.
    const int length = print(nullptr, 0);
    if (length < 0) return;
    std::string entry(static_cast<size_t>(length) + 1, '\0');
    print(entry.data(), entry.size());
    entry.resize(static_cast<size_t>(length));
    // The text form of the C run time: every line end on disk is CR LF.
    std::string bytes;
    // The format itself has six line ends, which the 8 spare bytes cover; further ones in the
    // statement or message make the string grow.
    bytes.reserve(entry.size() + 8);
    for (const char c : entry) {
        if (c == '\n') bytes.push_back('\r');
        bytes.push_back(c);
    }
    // A fresh file replaces the old one: a link or a second name of another file standing at
    // the name is replaced, never written through.
    Q7SafeSave::saveFile(sideFilePath(filePath, Q7String()), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void writeDBErrorLogCode(const Q7String& databasePath, int32_t code, const Q7String& message, const Query& query,
                         const Q7String& filePath) {
    writeDBErrorLog(databasePath, withFormat(u"%d", code), message, query, filePath);
}

}  // namespace Morv
