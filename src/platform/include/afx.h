// The framework's core: objects with run-time class records, the wide string CString, and
// the file finder CFileFind. Written over the Win32 surface only.
#pragma once

#include <cstdarg>
#include <string>

#include "windows.h"

// Gives objects run-time class records, and supplies a UTF-16 string and a folder finder. The
// class macros build one static record for a class and link it to the record of its base through a
// function pointer, so the chain of bases can be climbed at run time. CString holds its text in a
// std::u16string and converts to a plain pointer for Win32 calls.
typedef const WCHAR* LPCTSTR;
typedef WCHAR* LPTSTR;
typedef WCHAR TCHAR;
#define _T(x) u##x
#define afx_msg
#ifndef PASCAL
#define PASCAL
#endif

class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    // Null in a class that has no dynamic creation, and CreateObject then answers null. Otherwise
    // the object comes from new and belongs to the caller.
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();
    CObject* CreateObject() const { return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr; }
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())
// Leaves the class body in public access, so members that follow need their own access label.
#define DECLARE_DYNAMIC(class_name)                 \
public:                                             \
    static CRuntimeClass* GetThisClass();           \
    CRuntimeClass* GetRuntimeClass() const override;
#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();
// The record is a static inside the getter, so repeated calls give the same address and the
// address can stand for the class.
#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, creator)                                       \
    CRuntimeClass* class_name::GetThisClass() {                                                             \
        static CRuntimeClass record = {#class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, creator, \
                                       &base_class_name::GetThisClass};                                    \
        return &record;                                                                                     \
    }                                                                                                       \
    CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); }
#define IMPLEMENT_DYNAMIC(class_name, base_class_name) IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)
// The class needs a default constructor, because CreateObject calls new without arguments.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                \
    CObject* class_name::CreateObject() { return new class_name; }       \
    IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, &class_name::CreateObject)
// Relies on C++ type information and not on the class records, so it also works for a class
// without a record. A mismatch or a null object gives null.
#define DYNAMIC_DOWNCAST(class_name, object) (dynamic_cast<class_name*>(object))

class CObject {
public:
    // Virtual, so that an object made through a class record can be deleted through a CObject
    // pointer.
    virtual ~CObject() = default;
    static CRuntimeClass* GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;

protected:
    CObject() = default;
};

// The expression is dropped without being evaluated, so it must not do needed work. VERIFY still
// evaluates its expression.
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(p) ((void)0)
#define TRACE(...) ((void)0)

// A wide string with the framework's operations.
class CString {
public:
    CString() = default;
    // A pointer value that fits in 16 bits is a resource number, not an address, and reading
    // through it would fault. Such a string starts empty and LoadString is then called with the
    // number. Null also passes the IS_INTRESOURCE test, hence the separate null check, and gives
    // an empty string.
    CString(const WCHAR* text) : text_(text != nullptr && !IS_INTRESOURCE(text) ? text : u"") {
        if (text != nullptr && IS_INTRESOURCE(text)) LoadString(static_cast<UINT>(reinterpret_cast<uintptr_t>(text)));
    }
    // Takes exactly length units, embedded zeros included. The text must hold that many, and
    // length must not be negative because it becomes a size_t.
    CString(const WCHAR* text, int length) : text_(text, static_cast<size_t>(length)) {}
    CString(WCHAR ch, int repeat = 1) : text_(static_cast<size_t>(repeat), ch) {}
    CString(const std::u16string& text) : text_(text) {}
    CString(const char* text);

    int GetLength() const { return static_cast<int>(text_.size()); }
    BOOL IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    // Bounds are checked by at(), so an index equal to the length throws std::out_of_range instead
    // of giving the closing zero.
    WCHAR GetAt(int index) const { return text_.at(static_cast<size_t>(index)); }
    void SetAt(int index, WCHAR ch) { text_.at(static_cast<size_t>(index)) = ch; }
    WCHAR operator[](int index) const { return GetAt(index); }
    // The pointer belongs to the string and is good until the string is changed or destroyed.
    // Variable arguments, as in Format, get no such conversion, so pass GetString() there.
    operator LPCWSTR() const { return text_.c_str(); }
    LPCWSTR GetString() const { return text_.c_str(); }
    const std::u16string& str() const { return text_; }

    CString& operator=(const WCHAR* text) {
        // Unlike the constructor, assignment takes a small pointer value as an address. Load a
        // resource string through the constructor or LoadString.
        text_ = text != nullptr ? text : u"";
        return *this;
    }
    CString& operator=(WCHAR ch) {
        text_.assign(1, ch);
        return *this;
    }
    CString& operator+=(const CString& other) {
        text_ += other.text_;
        return *this;
    }
    CString& operator+=(const WCHAR* text) {
        if (text != nullptr) text_ += text;
        return *this;
    }
    CString& operator+=(WCHAR ch) {
        text_ += ch;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.text_ + b.text_); }
    friend CString operator+(const CString& a, const WCHAR* b) { return CString(a.text_ + (b != nullptr ? b : u"")); }
    friend CString operator+(const WCHAR* a, const CString& b) { return CString((a != nullptr ? a : u"") + b.text_); }
    friend CString operator+(const CString& a, WCHAR b) { return CString(a.text_ + b); }
    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    // Null counts as empty text, so a null pointer equals an empty CString.
    friend bool operator==(const CString& a, const WCHAR* b) { return a.text_ == (b != nullptr ? b : u""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    // Orders by UTF-16 code unit, without regard to locale or case, so "Z" comes before "a".
    friend bool operator<(const CString& a, const CString& b) { return a.text_ < b.text_; }

    int Compare(LPCWSTR other) const;
    int CompareNoCase(LPCWSTR other) const;
    // Formats with the run time's wide printf letters.
    void Format(LPCWSTR format, ...);
    void FormatV(LPCWSTR format, va_list args);
    void AppendFormat(LPCWSTR format, ...);
    BOOL LoadString(UINT id);

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    int Find(WCHAR ch, int start = 0) const;
    int Find(LPCWSTR sub, int start = 0) const;
    int ReverseFind(WCHAR ch) const;
    int Replace(LPCWSTR old, LPCWSTR replacement);
    int Replace(WCHAR old, WCHAR replacement);
    int Remove(WCHAR ch);
    int Insert(int index, LPCWSTR text);
    int Delete(int index, int count = 1);
    CString& MakeLower();
    CString& MakeUpper();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(WCHAR ch);
    CString& TrimLeft(WCHAR ch);
    CString& TrimRight(WCHAR ch);
    LPWSTR GetBuffer(int minLength = 0);
    LPWSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    std::u16string text_;
};

// Walks a folder with FindFirstFileW/FindNextFileW.
class CFileFind : public CObject {
public:
    CFileFind() = default;
    ~CFileFind() override;
    // A copy would hold the same search handle as the original, with no rule for which of them
    // closes it.
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    BOOL FindFile(LPCWSTR name = nullptr, DWORD flags = 0);
    BOOL FindNextFile();
    void Close();
    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetRoot() const { return root_; }
    BOOL IsDots() const;
    BOOL IsDirectory() const;
    BOOL IsReadOnly() const;
    BOOL MatchesMask(DWORD mask) const;
    ULONGLONG GetLength() const;

private:
    // FindFirstFileW reports failure with this value and not with null, so it also serves as the
    // mark for no open search.
    HANDLE find_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW current_{};
    WIN32_FIND_DATAW next_{};
    bool hasNext_ = false;
    bool hasCurrent_ = false;
    CString root_;
};
