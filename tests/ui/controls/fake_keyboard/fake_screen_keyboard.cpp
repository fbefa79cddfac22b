// A stand-in for the suite's on-screen keyboard library: begin opens a window that closes
// itself at once; end writes back a text that tells what the keyboard was given
// ("<field text>|<password flag>|<oem>,<type>,<language>"), or 600 units of 'x' when the
// field held "long". Its window functions come from the test program that loads it.
#include <afxwin.h>

#include <string>

namespace {

std::u16string given;
bool password = false;
int32_t identity[3] = {-1, -1, -1};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void q7_screen_keyboard_init(int32_t oemCode, int32_t productType,
                                                                    int32_t languageIndex) {
    identity[0] = oemCode;
    identity[1] = productType;
    identity[2] = languageIndex;
}

__attribute__((visibility("default"))) CWnd* q7_screen_keyboard_begin(HWND, const char16_t* text, int32_t,
                                                                     BOOL passwordEntry) {
    given = text != nullptr ? text : u"";
    password = passwordEntry != FALSE;
    auto* keyboard = new CWnd;
    keyboard->CreateEx(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr);
    keyboard->PostMessage(WM_CLOSE);
    return keyboard;
}

__attribute__((visibility("default"))) void q7_screen_keyboard_end(CWnd* keyboard, char16_t* buffer, int32_t) {
    std::u16string answer;
    if (given == u"long") {
        answer.assign(600, u'x');
        for (size_t i = 0; i < 516; ++i) buffer[i] = u'x';
    } else {
        auto number = [](int32_t n) {
            std::string s = std::to_string(n);
            return std::u16string(s.begin(), s.end());
        };
        answer = given + u"|" + (password ? u"1" : u"0") + u"|" + number(identity[0]) + u"," + number(identity[1]) +
                 u"," + number(identity[2]);
        answer.copy(buffer, answer.size());
        buffer[answer.size()] = 0;
    }
    delete keyboard;
}

}  // extern "C"
