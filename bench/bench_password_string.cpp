// 100,000 short texts stored as passwords (new salt, enciphered, written as hexadecimal) and
// read back, against the same cipher calls made directly on the bytes with a fixed key and IV.
// Both run in the same process; the ratios are printed after the runs.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "admin/PasswordCipherSettings.h"
#include "admin/PasswordString.h"

using namespace Morv;

namespace {

constexpr int textCount = 100000;
// Mean seconds per pass over all texts, by short name. timed fills it and main reads it after the
// runs.
std::map<std::string, double> seconds;

// 32 characters for the AES-256 key and, below, 16 for the CBC block, each with one more place for
// the literal's closing zero.
const unsigned char fixedKey[33] = "bench-key-0123456789abcdefghijkl";
const unsigned char fixedIv[17] = "bench-iv-0123456";

// Gives "pw-0" to "pw-99999", 4 to 8 characters, so each text fits in a single 16-byte cipher
// block.
std::vector<Q7String> texts() {
    std::vector<Q7String> result;
    result.reserve(textCount);
    for (int i = 0; i < textCount; ++i) result.push_back(Q7String(("pw-" + std::to_string(i)).c_str()));
    return result;
}

// Both password benchmarks call this themselves before their first set, since a filter on the
// command line may run either one alone.
void useBenchSecrets() {
    PasswordCipherSecrets secrets;
    secrets.kindKey[0] = Q7String("Bench!Key#0123456789abcdefghijkl");
    secrets.kindKey[1] = Q7String("0123456789ABCDEF0123456789ABCDEF");
    secrets.defaultIv = "BenchIv012345678";
    setPasswordCipherSecrets(secrets);
}

// Returns the number of bytes written to out, which needs room for the input and up to one more
// block. The context is made and freed in each call, so that cost is part of the baseline.
int directCipher(bool encrypt, const unsigned char* in, int length, unsigned char* out) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX_reset(context);
    int n = 0, last = 0;
    if (encrypt) {
        EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, fixedKey, fixedIv);
        // With padding on, the 4 bytes of "pw-0" give nothing in the update and 16 bytes in the
        // final step, so the result is 16.
        EVP_CIPHER_CTX_set_padding(context, 1);
        EVP_EncryptUpdate(context, out, &n, in, length);
        EVP_EncryptFinal_ex(context, out + n, &last);
    } else {
        EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, fixedKey, fixedIv);
        // With padding off, the padding bytes stay in the output: the block of "pw-0" comes back
        // as 16 bytes, not 4. The input must be a whole number of blocks.
        EVP_CIPHER_CTX_set_padding(context, 0);
        EVP_DecryptUpdate(context, out, &n, in, length);
        EVP_DecryptFinal_ex(context, out + n, &last);
    }
    EVP_CIPHER_CTX_free(context);
    return n + last;
}

// Runs body once per iteration and times it by the steady clock, beside the library's own timing.
// One call of body must handle all textCount texts, as the item count assumes, and name must be a
// key that main looks up.
template <typename Body>
void timed(benchmark::State& state, const char* name, Body body) {
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    seconds[name] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * textCount);
}

void passwordSet(benchmark::State& state) {
    useBenchSecrets();
    const std::vector<Q7String> all = texts();
    // The same objects serve all passes, so from the second pass on set replaces a password
    // already there.
    std::vector<PasswordString> passwords(textCount);
    timed(state, "set", [&] {
        for (int i = 0; i < textCount; ++i) benchmark::DoNotOptimize(passwords[i].set(all[i]));
    });
}

void directEncrypt(benchmark::State& state) {
    const std::vector<Q7String> all = texts();
    std::vector<std::string> bytes;
    // Converted before the timing, so the loop holds nothing but cipher calls.
    for (const Q7String& text : all) bytes.push_back(text.toStdString());
    unsigned char out[64];
    timed(state, "encrypt", [&] {
        for (const std::string& b : bytes)
            benchmark::DoNotOptimize(
                directCipher(true, reinterpret_cast<const unsigned char*>(b.data()), static_cast<int>(b.size()), out));
    });
}

void passwordGet(benchmark::State& state) {
    useBenchSecrets();
    const std::vector<Q7String> all = texts();
    std::vector<PasswordString> passwords(textCount);
    // Filled before the timing, so only get is measured.
    for (int i = 0; i < textCount; ++i) passwords[i].set(all[i]);
    timed(state, "get", [&] {
        for (const PasswordString& password : passwords) benchmark::DoNotOptimize(password.get());
    });
}

void directDecrypt(benchmark::State& state) {
    std::vector<std::vector<unsigned char>> ciphers;
    unsigned char out[64];
    for (const Q7String& text : texts()) {
        const std::string b = text.toStdString();
        const int n = directCipher(true, reinterpret_cast<const unsigned char*>(b.data()), static_cast<int>(b.size()), out);
        // Copies just the n bytes produced, because out is overwritten by the next text.
        ciphers.emplace_back(out, out + n);
    }
    timed(state, "decrypt", [&] {
        for (const auto& c : ciphers)
            benchmark::DoNotOptimize(directCipher(false, c.data(), static_cast<int>(c.size()), out));
    });
}

}  // namespace

// Three passes of 100,000 texts each; the fixed count keeps the library from choosing its own.
BENCHMARK(directEncrypt)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(passwordSet)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(directDecrypt)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(passwordGet)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both names are checked first, because a filter may have left one out, and [] would then
    // insert a 0 and spoil the ratio.
    if (seconds.count("set") && seconds.count("encrypt"))
        std::printf("PasswordString::set / direct EVP encryption time: %.2f\n", seconds["set"] / seconds["encrypt"]);
    if (seconds.count("get") && seconds.count("decrypt"))
        std::printf("PasswordString::get / direct EVP decryption time: %.2f\n", seconds["get"] / seconds["decrypt"]);
    return 0;
}
