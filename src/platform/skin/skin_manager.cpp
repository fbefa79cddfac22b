// The skin manager of the UI kit: INI and images from a module's resources, exclusions,
// metrics, fonts and the skinned-window list, with the machine's test hooks.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "gdiplus.h"
#include "uikit.h"
#include "wsi/machine.h"

namespace {

// Loads a skin's INI text from a module's resources into memory and answers lookups from it.
// LoadSkin first drops the old skin, then opens the module, parses the text into sections and
// entries, counts the images the values name and resets the metrics. GetIniValue and
// GetSkinnedWindows depend on what it left behind, and Record writes the resulting state out after
// each load or unload. GDI+ is started and stopped apart from this, by a counted pair of calls.
ULONG_PTR gdiplusToken = 0;
// Starts not yet matched by a stop; GDI+ runs while this is above zero.
int servicesStarted = 0;

// Maps a file name to its resource name: "logo.small.png" becomes "LOGO_SMALL_PNG". Only ASCII
// letters are raised.
std::u16string upperResourceName(std::u16string_view file) {
    std::u16string name(file);
    for (auto& c : name) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        if (c == u'.') c = u'_';
    }
    return name;
}

// The carriage return is stripped at the end only, which is what lines cut at the newline of a
// CRLF text need.
std::u16string trim(std::u16string s) {
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    return s.substr(i);
}

// Folds A to Z only; other letters must match exactly.
bool equalNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto l = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (l(a[i]) != l(b[i])) return false;
    }
    return true;
}

// INI text as a resource holds it: UTF-16 with a byte-order mark, or UTF-8.
std::u16string decodeText(const uint8_t* data, DWORD size) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        // An odd last byte is dropped: 9 bytes give (9 - 2) / 2 = 3 units.
        std::u16string out((size - 2) / 2, u'\0');
        std::memcpy(out.data(), data + 2, out.size() * 2);
        return out;
    }
    // The UTF-8 mark is skipped, or it would stick to the first line and hide its "[".
    size_t skip = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    return wsi::toUtf16(std::string_view(reinterpret_cast<const char*>(data) + skip, size - skip));
}

bool resourceExists(HMODULE module, const std::u16string& name, LPCWSTR type) {
    return FindResourceW(module, name.c_str(), type) != nullptr;
}

}  // namespace

BOOL XTPGlobalServicesStart(DWORD) {
    // Only the step from 0 to 1 starts GDI+; later calls just raise the count.
    if (servicesStarted++ == 0) {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr);
    }
    return TRUE;
}

void XTPGlobalServicesStop() {
    // A stop without a start is ignored, so the count cannot go negative; only the step from 1 to
    // 0 shuts GDI+ down.
    if (servicesStarted > 0 && --servicesStarted == 0) {
        Gdiplus::GdiplusShutdown(gdiplusToken);
        gdiplusToken = 0;
    }
}

CXTPSkinManager* XTPSkinManager() {
    // Created on first use and never deleted, so the pointer stays valid until the process ends.
    static CXTPSkinManager* manager = new CXTPSkinManager;
    return manager;
}

void CXTPSkinManager::ExcludeModule(LPCWSTR module) {
    if (module != nullptr && *module != 0) excluded_.emplace_back(module);
}

// A null or empty path or INI name means "unload", which returns FALSE although nothing went
// wrong. A failed load also returns FALSE and leaves no skin, since the old one is dropped before
// the new one is opened.
BOOL CXTPSkinManager::LoadSkin(LPCWSTR resourcePath, LPCWSTR iniName) {
    const bool unload = resourcePath == nullptr || *resourcePath == 0 || iniName == nullptr || *iniName == 0;
    const auto& machine = wsi::machine();
    const int64_t delay = machine.getInt("uikit", unload ? "unloadDelayMs" : "loadDelayMs");
    if (delay > 0) Sleep(static_cast<DWORD>(delay));  // a kit that takes its time (virtual clock)
    // Cleared before the unload test, so both ways start from nothing. Excluded modules and
    // metrics are not touched here; windows removed from skinning are forgotten.
    loaded_ = false;
    ini_.clear();
    images_ = missingImages_ = 0;
    removed_.clear();
    iniName_.clear();
    if (unload) {
        Record("unload");
        return FALSE;
    }
    iniName_ = iniName;
    HMODULE module = nullptr;
    WCHAR own[MAX_PATH]{};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    bool loadedLibrary = false;
    // The program's own module is already mapped and is only looked up, which adds no reference to
    // give back.
    if (equalNoCase(own, resourcePath)) {
        module = GetModuleHandleW(nullptr);
    } else {
        // Mapped as data, so the library's resources can be read without running its code.
        module = LoadLibraryExW(resourcePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        loadedLibrary = module != nullptr;
    }
    // The hook takes effect after the module is opened, so a forced failure still passes through
    // the FreeLibrary below.
    const bool failByHook = machine.getBool("uikit", "loadFails");
    if (module != nullptr && !failByHook) {
        const std::u16string name = upperResourceName(iniName);
        HRSRC res = FindResourceW(module, name.c_str(), u"TEXTFILE");
        HGLOBAL data = res != nullptr ? LoadResource(module, res) : nullptr;
        const auto* bytes = data != nullptr ? static_cast<const uint8_t*>(LockResource(data)) : nullptr;
        if (bytes != nullptr) {
            std::u16string text = decodeText(bytes, SizeofResource(module, res));
            size_t start = 0;
            while (start < text.size()) {
                size_t end = text.find(u'\n', start);
                // The last line may lack a newline; it then runs to the end of the text.
                if (end == std::u16string::npos) end = text.size();
                std::u16string line = trim(text.substr(start, end - start));
                // Moved on before any continue below, otherwise a skipped line would be read again
                // without end.
                start = end + 1;
                if (line.empty() || line[0] == u';') continue;
                if (line.front() == u'[' && line.back() == u']') {
                    // Opens a new section even if the name was seen before; the entries that
                    // follow go to the last section in the list.
                    ini_.push_back({trim(line.substr(1, line.size() - 2)), {}});
                    continue;
                }
                const size_t eq = line.find(u'=');
                // Lines without "=" and entries before the first section are dropped without an
                // error.
                if (eq == std::u16string::npos || ini_.empty()) continue;
                // Only the first "=" divides, so "a=b=c" gives the key "a" and the value "b=c".
                std::u16string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
                ini_.back().second.push_back({key, value});
                // Values naming image files are images of the skin, kept as resources.
                const size_t dot = value.rfind(u'.');
                const std::u16string ext = dot == std::u16string::npos ? u"" : value.substr(dot);
                if (equalNoCase(ext, u".png") || equalNoCase(ext, u".bmp")) {
                    const std::u16string image = upperResourceName(value);
                    // An image may be stored under any of three resource types. Counting is per
                    // entry, so an image named twice counts twice.
                    if (resourceExists(module, image, u"PNG") || resourceExists(module, image, RT_BITMAP) ||
                        resourceExists(module, image, RT_RCDATA))
                        ++images_;
                    else
                        ++missingImages_;
                }
            }
            // One section is enough to count as loaded, even without entries.
            loaded_ = !ini_.empty();
        }
    }
    // Text and names were copied into strings, so nothing points into the module any more. The
    // program's own module is not freed.
    if (loadedLibrary) FreeLibrary(module);
    if (loaded_) {
        // A fresh skin starts with the system's metrics; the program adjusts them.
        metrics_ = CXTPSkinManagerMetrics{};
        metrics_.m_cyCaption = metrics_.m_cyOsCaption = GetSystemMetrics(SM_CYCAPTION);
        metrics_.m_cySmallCaption = metrics_.m_cyOsSmallCaption = GetSystemMetrics(SM_CYSMCAPTION);
        metrics_.m_nBorderSize = metrics_.m_cxBorder = metrics_.m_cyBorder = GetSystemMetrics(SM_CXBORDER);
        metrics_.m_cxEdge = metrics_.m_cyEdge = GetSystemMetrics(SM_CXEDGE);
        metrics_.m_cxHScroll = metrics_.m_cyHScroll = metrics_.m_cxVScroll = metrics_.m_cyVScroll =
            metrics_.m_nScrollBarSize = GetSystemMetrics(SM_CXVSCROLL);
    }
    // Also written after a failed load; the loaded field in the record tells the two apart.
    Record("load");
    return loaded_ ? TRUE : FALSE;
}

// The first match wins. If a section appears twice, the later one is searched when the earlier
// lacks the key. A missing key and an empty value look the same to the caller.
std::u16string CXTPSkinManager::GetIniValue(LPCWSTR section, LPCWSTR key) const {
    for (const auto& [name, entries] : ini_) {
        if (!equalNoCase(name, section)) continue;
        for (const auto& [k, v] : entries)
            if (equalNoCase(k, key)) return v;
    }
    return {};
}

// Asks the system anew on each call: every top-level window with its descendants, minus the
// removed ones. With no skin loaded the list is empty.
std::vector<HWND> CXTPSkinManager::GetSkinnedWindows() const {
    std::vector<HWND> windows;
    if (!loaded_) return windows;
    struct Collect {
        static BOOL CALLBACK add(HWND window, LPARAM lParam) {
            reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(window);
            return TRUE;
        }
        static BOOL CALLBACK top(HWND window, LPARAM lParam) {
            add(window, lParam);
            // EnumChildWindows visits deeper descendants by itself, so the plain add is enough and
            // no recursion is needed.
            EnumChildWindows(window, add, lParam);
            return TRUE;
        }
    };
    EnumWindows(Collect::top, reinterpret_cast<LPARAM>(&windows));
    std::erase_if(windows, [this](HWND w) { return std::find(removed_.begin(), removed_.end(), w) != removed_.end(); });
    return windows;
}

// Holds until the next LoadSkin, which clears the list; the same window may be in it twice without
// effect.
void CXTPSkinManager::RemoveSkinnedWindow(HWND window) { removed_.push_back(window); }

// Describes the state at the moment of the call, so LoadSkin calls it after its fields are
// settled. Every event goes to the same skin.ini.
void CXTPSkinManager::Record(const char* event) const {
    std::ostringstream out;
    out << "[skin]\nevent=" << event << "\nloaded=" << (loaded_ ? 1 : 0) << "\nini=" << wsi::toUtf8(iniName_)
        << "\napplyOptions=" << applyOptions_ << "\nexcludedModules=" << excluded_.size()
        << "\nsections=" << ini_.size() << "\nimages=" << images_ << "\nmissingImages=" << missingImages_
        << "\ncachedCaption=" << cached_.cyCaption << "\ncachedBorder=" << cached_.cyBorder
        << "\ncachedFrame=" << cached_.cyFrame << "\n";
    wsi::writeFileAtomically(wsi::machine().store("ui") / "skin.ini", out.str());
}
