// The Windows environment of a process, kept apart from its host environment.
//
// Host libraries inside a program (the C library, the loader, the cryptography library, the
// database engine) read their settings from the host environment: a variable such as
// OPENSSL_CONF, GCONV_PATH or LOCPATH makes them load host files or host code. A Windows
// program's variables mean nothing to them, so the program's environment (what
// GetEnvironmentVariableW, SetEnvironmentVariableW and environment blocks see) is a table of
// the stand-in, and a started program gets it through one setting of the stand-in
// (WSI_ENVIRONMENT). Its host environment holds only what the host side needs, taken from
// the starter's own host environment, never from the program's block.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wsi {

// The value of a variable (names compared without regard to case, as Windows does).
std::optional<std::u16string> windowsVariable(std::u16string_view name);
// Sets or (no value) removes a variable. False when the name is empty or holds "=".
bool setWindowsVariable(std::u16string_view name, const std::optional<std::u16string>& value);
// Every variable as "NAME=value", in the order they were made.
std::vector<std::u16string> windowsEnvironment();

// The setting that carries a block ("NAME=value" entries) to a started program, and back.
std::string encodedEnvironment(const std::vector<std::string>& entries);
std::vector<std::string> decodedEnvironment(std::string_view encoded);

// Whether a host entry ("NAME=value") of the starter passes on to a started program's host
// environment: the host's search path, home, terminal, temporary folder and locale names, and
// the sanitizers' options.
bool passesToHost(std::string_view entry);

}  // namespace wsi
