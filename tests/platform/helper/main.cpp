// A second program on the machine named by WSI_MACHINE, driven by the platform tests:
//   mutex <name>            creates the named mutex, prints "created" or "exists", then
//                           holds it until a line arrives on standard input
//   regset <key> <name> <v> writes a DWORD under HKLM (64-bit view) and exits
//   regdelete <key>         deletes HKLM\<key> (64-bit view) with everything below it
//   regdeletelater <key> <sub>  opens HKLM\<key> (64-bit view), prints "opened", and once a
//                           line arrives deletes <sub> through that handle and prints the answer
//   regread <key>           opens HKLM\<key> (64-bit view) for reading and exits with the
//                           answer (ERROR_ACCESS_DENIED is 5)
//   regloop <key>           writes values 0, 1, 2, ... under HKLM\<key> until killed
//   locale                  asks for the user's locale and prints "ok"
//   hold <path>             opens the file as the run time's log does (no delete sharing),
//                           prints "open", and keeps it open until a line arrives
//   trymutex <name>         joins the named mutex, tries to take it without waiting, prints
//                           "taken" or "busy", and exits
#include <cstdio>
#include <iostream>
#include <locale>
#include <string>

#include "shlwapi.h"
#include "windows.h"
#include "wsi/machine.h"

namespace {
std::u16string wide(const char* text) { return wsi::toUtf16(text); }
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string command = argv[1];
    if (command == "mutex" && argc == 3) {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, wide(argv[2]).c_str());
        std::printf("%s\n", GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "created");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        CloseHandle(mutex);
        return 0;
    }
    if (command == "trymutex" && argc == 3) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, wide(argv[2]).c_str());
        const DWORD result = mutex != nullptr ? WaitForSingleObject(mutex, 0) : WAIT_FAILED;
        const bool taken = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0;
        std::printf("%s\n", taken ? "taken" : "busy");
        std::fflush(stdout);
        if (taken) ReleaseMutex(mutex);
        if (mutex != nullptr) CloseHandle(mutex);
        return 0;
    }
    if (command == "regset" && argc == 5) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, wide(argv[2]).c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return 1;
        const DWORD value = static_cast<DWORD>(std::stoul(argv[4]));
        const LSTATUS rc = RegSetValueExW(key, wide(argv[3]).c_str(), 0, REG_DWORD,
                                          reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? 0 : 1;
    }
    if (command == "regdelete" && argc == 3) {
        const HKEY machineKey = HKEY_LOCAL_MACHINE;
        HKEY root = nullptr;
        if (RegOpenKeyExW(machineKey, u"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &root) != ERROR_SUCCESS) return 1;
        const std::string path = argv[2];
        const LSTATUS rc = SHDeleteKeyW(root, wide(path.substr(path.find('\\') + 1).c_str()).c_str());
        RegCloseKey(root);
        return static_cast<int>(rc);
    }
    if (command == "regdeletelater" && argc == 4) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(argv[2]).c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
            return 1;
        std::printf("opened\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        std::printf("%ld\n", static_cast<long>(RegDeleteKeyW(key, wide(argv[3]).c_str())));
        std::fflush(stdout);
        RegCloseKey(key);
        return 0;
    }
    if (command == "regread" && argc == 3) {
        HKEY key = nullptr;
        const LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(argv[2]).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key);
        if (rc == ERROR_SUCCESS) RegCloseKey(key);
        return static_cast<int>(rc);
    }
    if (command == "regloop" && argc == 3) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, wide(argv[2]).c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return 1;
        std::printf("writing\n");
        std::fflush(stdout);
        for (DWORD i = 0;; ++i) {
            const std::u16string name = u"v" + wide(std::to_string(i % 50).c_str());
            RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), sizeof i);
        }
    }
    if (command == "hold" && argc == 3) {
        FILE* file = _wfopen(wide(argv[2]).c_str(), u"a");
        std::printf("%s\n", file != nullptr ? "open" : "failed");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        if (file != nullptr) std::fclose(file);
        return 0;
    }
    if (command == "locale") {
        std::locale user("");
        (void)user;
        std::printf("ok\n");
        return 0;
    }
    return 2;
}
