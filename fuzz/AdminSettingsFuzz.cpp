// Reads arbitrary bytes as the administration extra settings, from a binary keyed archive, from
// XML text and from the stream form, and writes what was read into a new archive of the same
// kind; and as the administration and federation services' configuration files, loaded from a
// file of a simulated machine. Every failure of the settings must be an exception of the
// Q7Exception family; loading a file never fails at all. Anything else, a crash, a hang or a
// large allocation is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7XmlArchive.h"
#include "admin/AdminExtraSetup.h"
#include "admin/ConfigFile.h"
#include "admin/PasswordCipherSettings.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

const char16_t folder[] = u"C:\\Conf";

// One machine for the whole run, and keys of our own for the stored passwords.
wsi::testkit::TestMachine& machine() {
    static const std::unique_ptr<wsi::testkit::TestMachine> made = [] {
        PasswordCipherSecrets secrets;
        secrets.kindKey[0] = Q7String("FuzzKind0-Key!{printable}~012345");
        secrets.kindKey[1] = Q7String("00112233445566778899AABBCCDDEEFF");
        secrets.defaultIv = "FuzzDefaultIv012";
        setPasswordCipherSecrets(secrets);
        return wsi::testkit::MachineBuilder().folder(folder).build();
    }();
    return *made;
}

template <typename Archive>
void readAndRewrite(Q7MemoryStream& input) {
    AdminExtraSetup settings;
    try {
        Archive archive;
        archive.open(input, false);
        archive.readObject(1, settings);
        archive.close();
    } catch (const Q7Exception&) {
        return;
    }
    Q7MemoryStream output;
    output.init(256, true, 0, false, 0);
    Archive archive;
    archive.openWithOptions(output, Q7Archive::defaultOptions());
    archive.writeObject(1, settings);
    archive.close();
    AdminExtraSetup copy(settings);
    copy.assign(settings);
    (void)copy.equals(settings);
}

void readStream(Q7MemoryStream& input) {
    AdminExtraSetup settings;
    try {
        settings.read(input);
    } catch (const Q7Exception&) {
        return;
    }
    Q7MemoryStream output;
    output.init(256, true, 0, false, 0);
    settings.write(output);
}

void loadFile(bool federation, const uint8_t* data, size_t size) {
    const std::u16string name = federation ? u"FederationServiceConfig.conf" : u"AdministrationServiceConfig.conf";
    machine().writeFile(std::u16string(folder) + u"\\" + name, std::string(data, data + size));
    if (federation) FederationServiceConfig config{Q7String(name), Q7String(folder)};
    else AdministrationServiceConfig config{Q7String(name), Q7String(folder)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    machine();
    // The first byte chooses the form.
    const uint8_t form = data[0] % 5;
    Q7MemoryStream input;
    input.initWithBuffer(const_cast<uint8_t*>(data + 1), static_cast<uint32_t>(size - 1),
                         static_cast<uint32_t>(size - 1));
    switch (form) {
        case 0: readAndRewrite<Q7Archive>(input); break;
        case 1: readAndRewrite<Q7XmlArchive>(input); break;
        case 2: readStream(input); break;
        default: loadFile(form == 4, data + 1, size - 1); break;
    }
    return 0;
}
