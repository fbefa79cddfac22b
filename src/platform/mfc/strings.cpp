// Run-time class records, CString and CFileFind.
#include <algorithm>
#include <vector>

#include "afx.h"
#include "corecrt_wstdio.h"

CRuntimeClass* CObject::GetThisClass() {
    // One record exists per class and its address is the class's identity, so it has to be a
    // static object. The null base function marks the end of the chain that IsDerivedFrom walks.
    static CRuntimeClass record = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
    return &record;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return GetThisClass(); }

// Compares addresses of records, not names. A class counts as derived from itself, and a null base
// is never matched.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pfnGetBaseClass != nullptr ? c->m_pfnGetBaseClass() : nullptr)
        if (c == base) return TRUE;
    return FALSE;
}

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const { return GetRuntimeClass()->IsDerivedFrom(runtimeClass); }

namespace {

// Only the letters A to Z are changed, here and in upperUnit; accented and other letters stay as
// they are, so CompareNoCase tells É from é.
WCHAR lowerUnit(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; }
WCHAR upperUnit(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c; }
bool isSpace(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

}  // namespace

CString::CString(const char* text) {
    if (text == nullptr) return;
    // The length includes the terminator: "abc" gives 4. So 1 is an empty text and 0 a failed
    // conversion, and both leave the string empty.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1) return;
    text_.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, text, -1, text_.data(), n);
    // The conversion wrote its own terminator into the string; it is cut off so that it does not
    // count as a character.
    text_.resize(static_cast<size_t>(n - 1));
}

// Compares UTF-16 units by value, without regard to language, and takes null as an empty string.
// The result is brought to -1, 0 or 1.
int CString::Compare(LPCWSTR other) const {
    std::u16string_view b = other != nullptr ? other : u"";
    const int r = std::u16string_view(text_).compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Both sides are folded to lower case, which also affects the order: "_" comes before "A" here but
// after it in Compare.
int CString::CompareNoCase(LPCWSTR other) const {
    std::u16string a = text_, b = other != nullptr ? other : u"";
    std::transform(a.begin(), a.end(), a.begin(), lowerUnit);
    std::transform(b.begin(), b.end(), b.begin(), lowerUnit);
    const int r = a.compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

void CString::FormatV(LPCWSTR format, va_list args) {
    va_list measure;
    // Measuring uses up an argument list, so it works on a copy and leaves args for the formatting
    // below.
    va_copy(measure, args);
    const int n = _vscwprintf(format, measure);
    va_end(measure);
    if (n < 0) {
        text_.clear();
        return;
    }
    // One unit more than the text for the terminator, cut off again afterwards. The text is built
    // apart from text_, so an argument may point into this very string.
    std::u16string out(static_cast<size_t>(n) + 1, u'\0');
    _vsnwprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    text_ = std::move(out);
}

void CString::Format(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCWSTR format, ...) {
    // Formatted on its own first, so an argument may point into this string, and a failed format,
    // which leaves more empty, appends nothing.
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    text_ += more.text_;
}

BOOL CString::LoadString(UINT) { return FALSE; }  // the system keeps its texts in its own table

CString CString::Left(int count) const { return CString(text_.substr(0, static_cast<size_t>(std::clamp(count, 0, GetLength())))); }
CString CString::Right(int count) const {
    // A count below 0 gives an empty string and one beyond the length the whole string.
    count = std::clamp(count, 0, GetLength());
    return CString(text_.substr(text_.size() - static_cast<size_t>(count)));
}
CString CString::Mid(int first) const { return Mid(first, GetLength()); }
CString CString::Mid(int first, int count) const {
    // The start is clamped first, so that the length left over cannot be negative. Mid(2, 10) of
    // "abcd" gives 2 units, "cd".
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(text_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}
int CString::Find(WCHAR ch, int start) const {
    // A start equal to the length is allowed and finds nothing.
    if (start < 0 || start > GetLength()) return -1;
    const size_t at = text_.find(ch, static_cast<size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}
int CString::Find(LPCWSTR sub, int start) const {
    // With an empty sub the search succeeds at start itself, even at the end of the string.
    if (sub == nullptr || start < 0 || start > GetLength()) return -1;
    const size_t at = text_.find(sub, static_cast<size_t>(start));
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}
int CString::ReverseFind(WCHAR ch) const {
    const size_t at = text_.rfind(ch);
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}
int CString::Replace(LPCWSTR old, LPCWSTR replacement) {
    // An empty search text would match at every position and the loop below would not end.
    if (old == nullptr || *old == 0) return 0;
    // Copies are taken because either pointer may point into text_, which changes in the loop.
    std::u16string from(old), to(replacement != nullptr ? replacement : u"");
    int count = 0;
    // The search goes on behind the inserted text, so a replacement that contains the old text
    // ends: "a" by "aa" in "aba" gives "aabaa" and a count of 2.
    for (size_t at = text_.find(from); at != std::u16string::npos; at = text_.find(from, at + to.size())) {
        text_.replace(at, from.size(), to);
        ++count;
    }
    return count;
}
int CString::Replace(WCHAR old, WCHAR replacement) {
    int count = 0;
    for (auto& c : text_)
        if (c == old) {
            c = replacement;
            ++count;
        }
    return count;
}
int CString::Remove(WCHAR ch) {
    const size_t before = text_.size();
    std::erase(text_, ch);
    return static_cast<int>(before - text_.size());
}
int CString::Insert(int index, LPCWSTR text) {
    // An index outside the string inserts at the nearer end; a null text inserts nothing. The
    // answer is the new length either way.
    index = std::clamp(index, 0, GetLength());
    if (text != nullptr) text_.insert(static_cast<size_t>(index), text);
    return GetLength();
}
int CString::Delete(int index, int count) {
    // An index outside the string deletes nothing, while a count past the end is cut: Delete(4,
    // 10) on "abcdef" leaves "abcd".
    if (index >= 0 && index < GetLength() && count > 0) text_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}
CString& CString::MakeLower() {
    std::transform(text_.begin(), text_.end(), text_.begin(), lowerUnit);
    return *this;
}
CString& CString::MakeUpper() {
    std::transform(text_.begin(), text_.end(), text_.begin(), upperUnit);
    return *this;
}
CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < text_.size() && isSpace(text_[i])) ++i;
    text_.erase(0, i);
    return *this;
}
CString& CString::TrimRight() {
    while (!text_.empty() && isSpace(text_.back())) text_.pop_back();
    return *this;
}
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::TrimLeft(WCHAR ch) {
    size_t i = 0;
    while (i < text_.size() && text_[i] == ch) ++i;
    text_.erase(0, i);
    return *this;
}
CString& CString::TrimRight(WCHAR ch) {
    while (!text_.empty() && text_.back() == ch) text_.pop_back();
    return *this;
}
CString& CString::Trim(WCHAR ch) { return TrimRight(ch).TrimLeft(ch); }
// Makes the string at least minLength long, filled with zeros, and never shortens it. The length
// then counts the filling until ReleaseBuffer is called, and the pointer holds only until the
// string next changes.
LPWSTR CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) text_.resize(static_cast<size_t>(minLength));
    return text_.data();
}
LPWSTR CString::GetBufferSetLength(int length) {
    text_.resize(static_cast<size_t>(std::max(0, length)));
    return text_.data();
}
void CString::ReleaseBuffer(int newLength) {
    // A negative length means that the text ends at its first zero: "abc" written into a buffer of
    // 260 is cut to 3. A given length is taken as it is, and zeros fill what it adds.
    if (newLength < 0) {
        const size_t end = text_.find(u'\0');
        if (end != std::u16string::npos) text_.resize(end);
    } else {
        text_.resize(static_cast<size_t>(newLength));
    }
}

// ---- CFileFind ----

CFileFind::~CFileFind() { Close(); }

// May be called repeatedly: the handle is reset after closing, so FindFile and the destructor can
// call it in any state.
void CFileFind::Close() {
    if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
    find_ = INVALID_HANDLE_VALUE;
    hasNext_ = hasCurrent_ = false;
}

BOOL CFileFind::FindFile(LPCWSTR name, DWORD) {
    Close();
    CString pattern = name != nullptr ? CString(name) : CString(u"*.*");
    const int slash = std::max(pattern.ReverseFind(u'\\'), pattern.ReverseFind(u'/'));
    // The folder is what stands before the last separator, as "C:\a" for "C:\a\*.txt". GetFilePath
    // puts it before each name, since the system answers bare names.
    root_ = slash >= 0 ? pattern.Left(slash) : CString();
    // The first entry goes into next_ only. The getters have nothing to answer until FindNextFile
    // has been called once.
    find_ = FindFirstFileW(pattern, &next_);
    hasNext_ = find_ != INVALID_HANDLE_VALUE;
    return hasNext_ ? TRUE : FALSE;
}

// Reads one entry ahead: it makes the waiting entry current and answers whether another follows.
// With two files the first call answers TRUE and the second FALSE, yet both entries are good, so a
// loop must handle the entry before it tests the answer.
BOOL CFileFind::FindNextFile() {
    if (!hasNext_) return FALSE;
    current_ = next_;
    hasCurrent_ = true;
    hasNext_ = FindNextFileW(find_, &next_) != FALSE;
    return hasNext_ ? TRUE : FALSE;
}

CString CFileFind::GetFileName() const { return hasCurrent_ ? CString(current_.cFileName) : CString(); }

CString CFileFind::GetFilePath() const {
    if (!hasCurrent_) return CString();
    return root_.IsEmpty() ? GetFileName() : root_ + u"\\" + GetFileName();
}

BOOL CFileFind::IsDots() const {
    const CString name = GetFileName();
    return hasCurrent_ && IsDirectory() && (name == u"." || name == u"..") ? TRUE : FALSE;
}

// One matching bit of the mask is enough. Without a current entry the answer is FALSE, which looks
// the same as an attribute that is not set.
BOOL CFileFind::MatchesMask(DWORD mask) const { return hasCurrent_ && (current_.dwFileAttributes & mask) != 0 ? TRUE : FALSE; }
BOOL CFileFind::IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
BOOL CFileFind::IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
ULONGLONG CFileFind::GetLength() const {
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return hasCurrent_ ? (static_cast<ULONGLONG>(current_.nFileSizeHigh) << 32) | current_.nFileSizeLow : 0;
}
